// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalog.h"
#include "channel.h"
#include "epgentry.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace velmor {
class CatalogIndex;
}

namespace velmor::ui {

// The programme guide of one channel: the programme on air now with its times and progress, and
// the next one or two. It asks for the guide once per channel and looks at the clock again at
// every full minute, so that an idle screen moves on to the next programme. GUI thread only.
class GuidePanelViewModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString channelId READ channelId WRITE setChannelId NOTIFY channelChanged)
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY changed)
    Q_PROPERTY(QString headerLine READ headerLine NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY changed)
    Q_PROPERTY(QString startText READ startText NOTIFY changed)
    Q_PROPERTY(QString endText READ endText NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    // [{time, title}]: "Sonra 21:00" and the programme's title.
    Q_PROPERTY(QVariantList upcoming READ upcoming NOTIFY changed)
    Q_PROPERTY(bool pending READ pending NOTIFY changed)

public:
    using Clock = std::function<QDateTime()>;

    explicit GuidePanelViewModel(QObject* parent = nullptr);
    ~GuidePanelViewModel() override;
    void attach(CatalogIndex* index);
    // Tests move time themselves; refresh() then re-reads it.
    void setClock(Clock clock) { clock_ = std::move(clock); }

    QString channelId() const { return channelId_; }
    void setChannelId(const QString& id);
    bool compact() const { return compact_; }
    void setCompact(bool compact);

    QString headerLine() const;
    QString title() const;
    bool hasCurrent() const { return current_ >= 0; }
    QString startText() const;
    QString endText() const;
    double progress() const;
    QVariantList upcoming() const;
    bool pending() const { return pending_; }

    // Looks at the clock again (the minute timer calls it).
    Q_INVOKABLE void refresh();
    // Milliseconds from now to the next full minute (at least 1).
    static int msToNextMinute(const QDateTime& now);

Q_SIGNALS:
    void channelChanged();
    void changed();

private:
    void fetch();
    void armTimer();

    QPointer<CatalogIndex> index_;
    Clock clock_;
    QTimer minute_;
    QString channelId_;
    Ptr<Channel> channel_;
    bool compact_ = false;
    QList<EpgEntry> entries_;
    bool pending_ = false;
    int generation_ = 0;
    QDateTime now_;
    int current_ = -1;
    QList<int> upcoming_;
};

} // namespace velmor::ui
