// SPDX-License-Identifier: GPL-3.0-or-later
#include "connectiontestviewmodel.h"

#include "format.h"

#include <QPointer>

namespace velmor::ui {

// Runs one connection test at a time and derives the row's text, tone and icon from the stored
// outcome. run() starts the test() coroutine, which awaits the tester given to setTester and then
// stores the outcome with its finish time. The changed signal fires at the start and at the end;
// in between, the previous result is still shown.
ConnectionTestViewModel::ConnectionTestViewModel(QObject* parent)
    : QObject(parent) {}

// Upper bounds are exclusive: 799 is "hızlı", 800 and 2499 are "normal", 2500 is "yavaş".
QString ConnectionTestViewModel::speedWord(qint64 ms) {
    if (ms < 800) return QStringLiteral("hızlı");
    if (ms < 2500) return QStringLiteral("normal");
    return QStringLiteral("yavaş");
}

QString ConnectionTestViewModel::describe(const ConnectionOutcome& outcome, const QDateTime& at) {
    if (outcome.ok) {
        // A success without a measured latency reads as 0 ms and so as "hızlı".
        const qint64 ms = outcome.latencyMs.value_or(0);
        return QStringLiteral("Ulaşılabilir · %1 ms (%2) · %3").arg(ms).arg(speedWord(ms), hhmm(at));
    }
    const QString message =
        outcome.message && !outcome.message->isEmpty() ? *outcome.message : QStringLiteral("Ulaşılamadı");
    return message + QStringLiteral(" · ") + hhmm(at);
}

Tone::Value ConnectionTestViewModel::toneOf(const ConnectionOutcome& outcome) {
    if (!outcome.ok) return Tone::Bad;
    // Same limit as in speedWord, so that "yavaş" and Slow go together; change both at once.
    return outcome.latencyMs.value_or(0) < 2500 ? Tone::Good : Tone::Slow;
}

QString ConnectionTestViewModel::subtitle() const {
    if (!result_) return QStringLiteral("Sağlayıcıya ulaşılıyor mu, ne kadar hızlı yanıt veriyor?");
    return describe(*result_, at_);
}

Tone::Value ConnectionTestViewModel::tone() const {
    return result_ ? toneOf(*result_) : Tone::Plain;
}

QString ConnectionTestViewModel::icon() const {
    if (!result_) return QStringLiteral("network_check");
    return result_->ok ? QStringLiteral("check_circle") : QStringLiteral("error");
}

void ConnectionTestViewModel::run() {
    if (running_) return;
    test();
}

QCoro::Task<> ConnectionTestViewModel::test() {
    // Set before the first co_await, so a second run() is turned away while this one waits.
    running_ = true;
    Q_EMIT changed();
    QPointer<ConnectionTestViewModel> self(this);
    // This outcome stands when no tester is set or when it throws.
    ConnectionOutcome outcome{false, std::nullopt, QStringLiteral("Sağlayıcıya ulaşılamadı")};
    if (tester_) {
        try {
            auto task = tester_();
            outcome = co_await task;
        } catch (...) {
            // The state object words every failure; anything else is an unreachable provider.
        }
    }
    // The object may have been destroyed during the wait; no member may be touched before this
    // check.
    if (!self) co_return;
    running_ = false;
    result_ = outcome;
    at_ = QDateTime::currentDateTime();
    Q_EMIT changed();
}

} // namespace velmor::ui
