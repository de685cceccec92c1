// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toasthost.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

namespace velmor {
class CatalogIndex;
}

namespace velmor::ui {

// The user's side of the parental lock: turning adult content on asks for the PIN when one is
// set, and the PIN row creates, changes or removes it. The flows ask for a PIN through
// pinRequested (the screen's dialog answers with submitPin or cancelPin) and for the manage
// choice through choiceRequested (answered with choose). GUI thread only.
class ParentalLock : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool hasPin READ hasPin NOTIFY changed)
    Q_PROPERTY(bool showAdult READ showAdult NOTIFY changed)
    Q_PROPERTY(QString tileTitle READ tileTitle NOTIFY changed)
    Q_PROPERTY(QString tileSubtitle READ tileSubtitle NOTIFY changed)
    Q_PROPERTY(QString tileIcon READ tileIcon NOTIFY changed)
    // A flow waits for the dialog.
    Q_PROPERTY(bool asking READ asking NOTIFY askingChanged)
public:
    enum class Step { none, adult, createFirst, createSecond, current, choice };

    explicit ParentalLock(QObject* parent = nullptr);
    void attach(CatalogIndex* index);
    // Where a wrong PIN and a stored one are told; nowhere without one.
    void setToasts(ToastHost* toasts) { toasts_ = toasts; }

    // Exactly four decimal digits.
    Q_INVOKABLE static bool validPin(const QString& text);
    // Keeps what a PIN field may hold: digits only, at most four.
    Q_INVOKABLE static QString filterPin(const QString& text);

    bool hasPin() const;
    bool showAdult() const;
    QString tileTitle() const;
    QString tileSubtitle() const;
    QString tileIcon() const { return hasPin() ? QStringLiteral("lock") : QStringLiteral("lock_open"); }
    bool asking() const { return step_ != Step::none; }
    Step step() const { return step_; }

    Q_INVOKABLE void setAdultWithPin(bool value);
    // The PIN row's tap: manage when a PIN is set, else create one.
    Q_INVOKABLE void tapTile();
    Q_INVOKABLE void submitPin(const QString& pin);
    Q_INVOKABLE void cancelPin();
    // "change", "remove" or "" (dismissed).
    Q_INVOKABLE void choose(const QString& choice);

Q_SIGNALS:
    void changed();
    void askingChanged();
    void pinRequested(const QString& title, const QString& message);
    void choiceRequested();

private:
    void toast(const char* text);
    void ask(Step step, const QString& title, const QString& message);
    void finish();
    void startCreate();
    QCoro::Task<void> store(QString pin);
    QCoro::Task<void> removePin();

    QPointer<CatalogIndex> index_;
    QPointer<ToastHost> toasts_;
    Step step_ = Step::none;
    QString first_;
};

} // namespace velmor::ui
