// velmor-catalog xtream and m3u http(s):// against the loopback panel, as separate processes.
#include "testpanel.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmor::test;

class TestCatalogCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void live();
    void accountAndLogin();
    void failuresGoToStandardError_data();
    void failuresGoToStandardError();
    void passwordFromStandardInput();
    void m3uAddressMatchesFile();
    void usage();

private:
    struct Run {
        int code = -1;
        QByteArray out, err;
    };
    Run run(const QStringList& args, const QByteArray& password = "pass", const QByteArray& input = {});
    QString server() const { return u"127.0.0.1:%1"_qs.arg(panel->port()); }
    std::unique_ptr<TestPanel> panel;
};

void TestCatalogCli::init() {
    panel = std::make_unique<TestPanel>();
    QVERIFY(panel->listen());
}

void TestCatalogCli::cleanup() {
    panel.reset();
}

TestCatalogCli::Run TestCatalogCli::run(const QStringList& args, const QByteArray& password,
                                        const QByteArray& input) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"VELMOR_PASSWORD"_qs);
    if (!password.isNull()) env.insert(u"VELMOR_PASSWORD"_qs, QString::fromUtf8(password));
    p.setProcessEnvironment(env);
    QSignalSpy finished(&p, &QProcess::finished);
    p.start(qEnvironmentVariable("VELMOR_BUILD_DIR") + u"/tools/catalog/velmor-catalog"_qs, args);
    if (!p.waitForStarted()) return {};
    p.write(input);
    p.closeWriteChannel();
    // The panel lives in this process: keep its event loop running while the tool talks to it.
    if (!finished.wait(60000)) p.kill();
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

void TestCatalogCli::live() {
    const Run r = run({u"xtream"_qs, server(), u"user"_qs, u"live"_qs});
    QCOMPARE(r.code, 0);
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 5);
    const QByteArray category = R"({"kind":"category","id":"1","name":"TR | Ulusal","count":2,"prefix":"TR",)"
                                R"("displayName":"Ulusal","isAdult":false})";
    const QByteArray channel = R"({"kind":"channel","id":"x101","number":1,"name":"TR: SHOW TV HD",)"
                               R"("displayName":"Show TV","quality":"HD","logo":"http://logo/101.png",)"
                               R"("categoryId":"1","url":"http://)" +
                               server().toUtf8() +
                               R"(/live/user/pass/101.m3u8","streamId":101,"addedAt":1700000000})";
    const QByteArray noLogo = R"("logo":null)", noDate = R"("addedAt":null)";
    QCOMPARE(lines[0], category);
    QCOMPARE(lines[2], channel);
    QVERIFY(lines[4].contains(noLogo) && lines[4].contains(noDate));
    // The password never appears on the command line; it reached the panel through the query.
    QCOMPARE(panel->requests().first().query.queryItemValue(u"password"_qs), u"pass"_qs);
}

void TestCatalogCli::accountAndLogin() {
    panel->setAction(QString(),
                     QByteArray(R"({"user_info":{"auth":1,"status":"Active","exp_date":"1741176000",
        "max_connections":"2","active_cons":"1","is_trial":"1"}})"));
    const Run a = run({u"xtream"_qs, server(), u"user"_qs, u"account"_qs});
    QCOMPARE(a.code, 0);
    const QByteArray account = R"({"status":"Active","expiresAt":1741176000,"maxConnections":2,)"
                               R"("activeConnections":1,"isTrial":true,"expired":true})"
                               "\n";
    QCOMPARE(a.out, account);
    const Run l = run({u"xtream"_qs, server(), u"user"_qs, u"login"_qs});
    QCOMPARE(l.code, 1);
    QVERIFY(l.out.isEmpty());
    QVERIFY2(l.err.contains("Liste hesabının süresi") && l.err.contains("tarihinde dolmuş"), l.err);
}

void TestCatalogCli::failuresGoToStandardError_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("wrong password") << QStringList{u"xtream"_qs, u"SERVER"_qs, u"user"_qs, u"account"_qs}
                                    << QByteArray("nope") << u"Kullanıcı adı veya şifre hatalı"_qs;
    QTest::newRow("nobody listens")
        << QStringList{u"xtream"_qs, u"127.0.0.1:1"_qs, u"user"_qs, u"movies"_qs} << QByteArray("pass")
        << u"Sunucuya ulaşılamıyor. İnternet bağlantını ve liste adresini kontrol et."_qs;
    QTest::newRow("missing m3u") << QStringList{u"m3u"_qs, u"http://SERVER/none.m3u"_qs} << QByteArray("pass")
                                 << u"Liste indirilemedi (404)"_qs;
}

void TestCatalogCli::failuresGoToStandardError() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, password);
    QFETCH(QString, sentence);
    for (QString& a : args)
        a.replace(u"SERVER"_qs, server());
    const Run r = run(args, password);
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(QString::fromUtf8(r.err).trimmed(), sentence);
}

void TestCatalogCli::passwordFromStandardInput() {
    // Without VELMOR_PASSWORD the tool asks; standard input is not a terminal here.
    const Run r = run({u"xtream"_qs, server(), u"user"_qs, u"epg"_qs, u"101"_qs}, QByteArray(), "pass\n");
    QCOMPARE(r.code, 0);
    const QByteArray guide = R"({"title":"Haberler","start":1700000000,"end":1700003600})"
                             "\n"
                             R"({"title":"not base64!","start":1700003600,"end":1700007200})"
                             "\n";
    QCOMPARE(r.out, guide);
}

void TestCatalogCli::m3uAddressMatchesFile() {
    const QByteArray text =
        "#EXTM3U\r\n#EXTINF:-1 tvg-logo=\"http://l/1.png\" group-title=\"TR | Spor\",TR: SPOR HD\r\n"
        "http://s/1.ts\r\n#EXTINF:-1,İkinci\r\nhttp://s/2.ts\r\n";
    panel->setPath(u"/list.m3u"_qs, TestPanel::Reply{200, text, "audio/x-mpegurl"});
    QTemporaryDir dir;
    QFile f(dir.filePath(u"list.m3u"_qs));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    const Run fromFile = run({u"m3u"_qs, f.fileName()});
    const Run fromWeb = run({u"m3u"_qs, panel->baseUrl() + u"/list.m3u"_qs});
    QCOMPARE(fromWeb.code, 0);
    QCOMPARE(fromFile.code, 0);
    QCOMPARE(fromWeb.out, fromFile.out);
    QCOMPARE(fromWeb.out.count('\n'), 4);
}

void TestCatalogCli::usage() {
    const Run r = run({u"xtream"_qs, server(), u"user"_qs, u"epg"_qs}); // the stream id is missing
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains("usage"));
    QCOMPARE(panel->requests().size(), 0);
}

QTEST_GUILESS_MAIN(TestCatalogCli)
#include "tst_catalogcli.moc"
