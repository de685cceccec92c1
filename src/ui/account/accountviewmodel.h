// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "accountinfo.h"
#include "modes.h"
#include "playlistsource.h"
#include "refreshrunner.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <qcorotask.h>

namespace velmor {
class AppState;
class VodState;
} // namespace velmor

namespace velmor::ui {

// One label-value row of the subscription section; its value in green (Good), red (Bad) or plain.
struct InfoRow {
    QString label;
    QString value;
    Tone::Value tone = Tone::Plain;
    bool operator==(const InfoRow&) const = default;
};

// The "Hesap" tab: the provider account as rows, the refresh that runs once however often it is
// pressed, the preference rows' wording and the language choices. GUI thread only.
class AccountViewModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    // [{label, value, tone}]
    Q_PROPERTY(QVariantList rows READ rowsVariant NOTIFY changed)
    Q_PROPERTY(bool hasPlaylist READ hasPlaylist NOTIFY changed)
    Q_PROPERTY(QString activeName READ activeName NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(QString categoriesSubtitle READ categoriesSubtitle NOTIFY changed)
    Q_PROPERTY(bool showAdult READ showAdult NOTIFY changed)
    Q_PROPERTY(bool hasPin READ hasPin NOTIFY changed)
    Q_PROPERTY(QString adultSubtitle READ adultSubtitle NOTIFY changed)
    Q_PROPERTY(QString audioLang READ audioLang NOTIFY changed)
    Q_PROPERTY(QString subtitleLang READ subtitleLang NOTIFY changed)
    Q_PROPERTY(QString audioLabel READ audioLabel NOTIFY changed)
    Q_PROPERTY(QString subtitleLabel READ subtitleLabel NOTIFY changed)
    // "Hızlı kanal değiştirme" in "Oynatma": the switch, and whether it shows (M3U lists only: a
    // panel account's connection limit decides by itself).
    Q_PROPERTY(bool fastZap READ fastZap NOTIFY changed)
    Q_PROPERTY(bool fastZapShown READ fastZapShown NOTIFY changed)
    Q_PROPERTY(QString fastZapSubtitle READ fastZapSubtitle CONSTANT)
    // [{key, label}] in the order the dialogs list them
    Q_PROPERTY(QVariantList audioOptions READ audioOptions CONSTANT)
    Q_PROPERTY(QVariantList subtitleOptions READ subtitleOptions CONSTANT)

public:
    using Refresher = RefreshRunner::Work;
    using Clock = std::function<QDateTime()>;

    // Follows the application's state (none in tools that show a screen alone).
    explicit AccountViewModel(QObject* parent = nullptr);
    AccountViewModel(AppState* state, VodState* vod, QObject* parent);

    // ---- decisions, on plain values ----
    static QList<InfoRow> subscriptionRows(const std::optional<PlaylistSource>& active,
                                           const std::optional<AccountInfo>& account, const QDateTime& now,
                                           const QTimeZone& zone = QTimeZone::systemTimeZone());
    // "host:port" of a playlist address, never its user or password; "—" when there is none.
    static QString serverText(const QString& url);
    static QString categoriesSubtitleFor(int hiddenCount);
    static QString adultSubtitleFor(bool hasPin);
    // The switch shows for M3U lists only; none for no list.
    static bool fastZapShownFor(std::optional<SourceType> type);
    static QString fastZapSubtitle();
    static QVariantList audioOptions();
    static QVariantList subtitleOptions();
    // The option's label, or the raw value when the table does not know it.
    Q_INVOKABLE static QString labelOf(const QVariantList& options, const QString& key);

    // ---- the screen ----
    QList<InfoRow> rows() const;
    QVariantList rowsVariant() const;
    bool hasPlaylist() const;
    QString activeName() const;
    bool refreshing() const { return refresh_.running(); }
    QString categoriesSubtitle() const;
    bool showAdult() const;
    bool hasPin() const;
    QString adultSubtitle() const { return adultSubtitleFor(hasPin()); }
    QString audioLang() const;
    QString subtitleLang() const;
    bool fastZap() const;
    bool fastZapShown() const;
    QString audioLabel() const { return labelOf(audioOptions(), audioLang()); }
    QString subtitleLabel() const { return labelOf(subtitleOptions(), subtitleLang()); }

    // Reloads the catalogue and the movies and series; a press while one runs does nothing. Ends
    // with refreshed() whether the loads succeeded or not (their screens word failures).
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void setAudioLang(const QString& key);
    Q_INVOKABLE void setSubtitleLang(const QString& key);
    Q_INVOKABLE void setFastZap(bool on);

    void setRefresher(Refresher refresher) { refresh_.setWork(std::move(refresher)); }
    void setClock(Clock clock) { clock_ = std::move(clock); }

Q_SIGNALS:
    void changed();
    void refreshingChanged();
    void refreshed();

private:
    QDateTime now() const { return clock_ ? clock_() : QDateTime::currentDateTimeUtc(); }

    QPointer<AppState> state_;
    QPointer<VodState> vod_;
    RefreshRunner refresh_;
    Clock clock_;
};

} // namespace velmor::ui
