// SPDX-License-Identifier: GPL-3.0-or-later
// Known playlist accounts hidden in the addresses of log lines, in every shape they take there.
#include "logmask.h"

#include <QTest>

using namespace velmor;

class TestLogMask : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        LogMask::forgetAll();
        LogMask::rememberAccount(QStringLiteral("ali"), QStringLiteral("s3cr3t"));
        // An M3U playlist whose own address carries another account.
        LogMask::remember(PlaylistSource{
            7, QStringLiteral("Ev"), SourceType::m3u,
            QStringLiteral("http://m.tv/get.php?username=veli&password=p%40ss%20w&type=m3u_plus"), {}, {}, {}});
        LogMask::rememberAddress(QStringLiteral("https://k.tv/list.php?u=9f2&p=77ab"));
    }

    void shapes_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        QTest::newRow("panel M3U form") << "mpv error: loading failed: http://p.tv:8080/ali/s3cr3t/101.ts"
                                        << "mpv error: loading failed: http://p.tv:8080/***/***/101.ts";
        QTest::newRow("live path") << "http://p.tv/live/ali/s3cr3t/101.m3u8"
                                   << "http://p.tv/live/***/***/101.m3u8";
        QTest::newRow("other path word") << "https://p.tv/hls/ali/s3cr3t/index.m3u8?x=1"
                                         << "https://p.tv/hls/***/***/index.m3u8?x=1";
        QTest::newRow("query, any key") << "http://p.tv/play?u=ali&p=s3cr3t&id=4"
                                        << "http://p.tv/play?u=***&p=***&id=4";
        QTest::newRow("user info, known or not") << "http://ali:s3cr3t@p.tv/x.ts and ftp://bob:pw@h/y"
                                                 << "http://***@p.tv/x.ts and ftp://***@h/y";
        QTest::newRow("account of an M3U address, encoded") << "'http://m.tv/veli/p%40ss%20w/5.ts'"
                                                             << "'http://m.tv/***/***/5.ts'";
        QTest::newRow("sentence around it") << "(see http://p.tv/ali/s3cr3t)."
                                            << "(see http://p.tv/***/***).";
        QTest::newRow("only whole parts") << "http://alive.tv/ali-s3cr3t/news.ts"
                                          << "http://alive.tv/ali-s3cr3t/news.ts";
        QTest::newRow("no address") << "login of ali failed" << "login of ali failed";
        QTest::newRow("short query keys of an M3U address") << "http://k.tv/9f2/77ab/3.ts"
                                                            << "http://k.tv/***/***/3.ts";
        QTest::newRow("two addresses") << "http://a/ali/s3cr3t/1.ts -> http://b/ali/s3cr3t/2.ts"
                                       << "http://a/***/***/1.ts -> http://b/***/***/2.ts";
    }
    void shapes() {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        QCOMPARE(LogMask::apply(line), shown);
    }

    void everyMessageOnceInstalled() {
        static QStringList seen;
        seen.clear();
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { seen << m; });
        LogMask::install();
        qWarning("mpv error: loading failed: http://p.tv/ali/s3cr3t/1.ts");
        qDebug() << "boot:" << QStringLiteral("http://p.tv/veli/p%40ss%20w/2.ts");
        qInstallMessageHandler(nullptr);
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0], QStringLiteral("mpv error: loading failed: http://p.tv/***/***/1.ts"));
        QCOMPARE(seen[1], QStringLiteral("boot: \"http://p.tv/***/***/2.ts\""));
    }
};

QTEST_GUILESS_MAIN(TestLogMask)
#include "tst_logmask.moc"
