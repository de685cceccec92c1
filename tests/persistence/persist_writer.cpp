// SPDX-License-Identifier: GPL-3.0-or-later
// Test helper: writes a counter into a store in a loop, printing each number once its write has
// completed ("secure DIR", "prefs DIR"), or prints the stored number ("secure-read DIR",
// "prefs-read DIR"; -1 when absent, exit code 2 when the value is damaged).
#include "filesecurestore.h"
#include "prefsstore.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimer>
#include <cstdio>

using namespace velmor;

namespace {

QString valueFor(qint64 i) {
    // Large enough that a write takes a while; the filler tells a torn value from a whole one.
    return QString::number(i) + QLatin1Char('|') + QString(300000, QChar(u'a' + int(i % 26)));
}

// -1 when absent, -2 when damaged.
qint64 numberOf(const std::optional<QString>& v) {
    if (!v) return -1;
    const qsizetype bar = v->indexOf(QLatin1Char('|'));
    bool ok = false;
    const qint64 i = v->left(bar).toLongLong(&ok);
    if (bar < 0 || !ok || *v != valueFor(i)) return -2;
    return i;
}

QCoro::Task<int> run(QString mode, QString dir) {
    const QString key = QStringLiteral("counter");
    if (mode.startsWith(QLatin1String("secure"))) {
        FileSecureStore store(dir, test::boxWith(test::fixedKey()));
        auto reading = store.read(key);
        qint64 i = numberOf(co_await reading);
        if (mode.endsWith(QLatin1String("-read"))) {
            std::printf("%lld\n", static_cast<long long>(i));
            co_return i == -2 ? 2 : 0;
        }
        for (i = std::max<qint64>(i, 0) + 1;; ++i) {
            auto writing = store.write(key, valueFor(i));
            co_await writing;
            std::printf("%lld\n", static_cast<long long>(i));
            std::fflush(stdout);
        }
    }
    PrefsStore store(dir + QStringLiteral("/prefs.jsonl"));
    qint64 i = numberOf(store.text(key));
    if (mode.endsWith(QLatin1String("-read"))) {
        std::printf("%lld\n", static_cast<long long>(i));
        co_return i == -2 ? 2 : 0;
    }
    for (i = std::max<qint64>(i, 0) + 1;; ++i) {
        store.setText(key, valueFor(i));
        std::printf("%lld\n", static_cast<long long>(i));
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return 64;
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString dir = QString::fromLocal8Bit(argv[2]);
    QTimer::singleShot(0, [&] { run(mode, dir).then([](int code) { QCoreApplication::exit(code); }); });
    return app.exec();
}
