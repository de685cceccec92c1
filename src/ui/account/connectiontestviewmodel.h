// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modes.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <qcorotask.h>

namespace velmor::ui {

// One connection-test outcome as the row shows it.
struct ConnectionOutcome {
    bool ok = false;
    std::optional<qint64> latencyMs;
    std::optional<QString> message;
};

// The "Bağlantıyı test et" row: runs the test of the selected playlist and words its result.
class ConnectionTestViewModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // Plain before the first test; the row picks its colour from it
    Q_PROPERTY(velmor::ui::Tone::Value tone READ tone NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
public:
    using Tester = std::function<QCoro::Task<ConnectionOutcome>()>;
    explicit ConnectionTestViewModel(QObject* parent = nullptr);

    bool running() const { return running_; }
    QString subtitle() const;
    Tone::Value tone() const;
    QString icon() const;

    // Does nothing while a test runs.
    Q_INVOKABLE void run();
    void setTester(Tester tester) { tester_ = std::move(tester); }

    static QString speedWord(qint64 ms);
    static QString describe(const ConnectionOutcome& outcome, const QDateTime& at);
    static Tone::Value toneOf(const ConnectionOutcome& outcome);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> test();

    bool running_ = false;
    std::optional<ConnectionOutcome> result_;
    QDateTime at_;
    Tester tester_;
};

} // namespace velmor::ui
