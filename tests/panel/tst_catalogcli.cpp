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
    void overCapAnswersOneLine_data();
    void overCapAnswersOneLine();
    void namesOfLongWhiteSpace();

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

void TestCatalogCli::overCapAnswersOneLine_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("bomb");
    // past the 128 MB cap: chunked without end, or a gzip stream that unpacks to 256 MiB
    QTest::newRow("endless m3u") << u"m3u"_qs << int(TestPanel::Mode::endless) << false;
    QTest::newRow("compressed m3u") << u"m3u"_qs << int(TestPanel::Mode::normal) << true;
    QTest::newRow("compressed panel list") << u"live"_qs << int(TestPanel::Mode::normal) << true;
}

void TestCatalogCli::overCapAnswersOneLine() {
    QFETCH(QString, command);
    QFETCH(int, mode);
    QFETCH(bool, bomb);
    TestPanel::Reply reply{200, QByteArray(), "application/json", 0, TestPanel::Mode(mode)};
    if (bomb) {
        reply.body = TestPanel::gzip(QByteArray(1024 * 1024, 0), 256);
        reply.headers = "Content-Encoding: gzip\r\n";
    } else {
        reply.body = QByteArray("#EXTINF:-1,Kanal\nhttp://s/1.ts\n").repeated(2048);
    }
    if (command == u"m3u"_qs)
        panel->setPath(u"/list.m3u"_qs, reply);
    else
        panel->setAction(u"get_live_streams"_qs, reply);
    const QStringList args = command == u"m3u"_qs
                                 ? QStringList{u"m3u"_qs, panel->baseUrl() + u"/list.m3u"_qs}
                                 : QStringList{u"xtream"_qs, server(), u"user"_qs, u"live"_qs};
    // Qt's own warnings came in some runs only: several runs, each exactly one line.
    for (int i = 0; i < 4; ++i) {
        const Run r = run(args);
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.isEmpty());
        QCOMPARE(QString::fromUtf8(r.err), u"Sunucudan beklenmeyen bir yanıt geldi.\n"_qs);
    }
}

void TestCatalogCli::namesOfLongWhiteSpace() {
    // Twenty names of 200 000 spaces between two letters, and shorter ones that survive the cut:
    // once minutes of work, now an answer at once.
    QByteArray streams = "[";
    for (int i = 1; i <= 24; ++i) {
        const int n = i <= 20 ? 200000 : 1000;
        // odd: plain spaces; even: tabs written as JSON escapes
        const QByteArray gap = i % 2 ? QByteArray(n, ' ') : QByteArray("\\t").repeated(n);
        streams += QByteArray(i > 1 ? "," : "") + R"({"num":)" + QByteArray::number(i) + R"(,"name":"A)" +
                   gap + R"(B","stream_id":)" + QByteArray::number(i) + R"(,"category_id":"1"})";
    }
    streams += "]";
    panel->setAction(u"get_live_streams"_qs, streams);
    const Run r = run({u"xtream"_qs, server(), u"user"_qs, u"live"_qs});
    QCOMPARE(r.code, 0);
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 1 + 24); // the one category in use, then the channels
    for (int i = 0; i < 24; ++i) {
        const QByteArray display = i < 20 ? R"("displayName":"A")" : R"("displayName":"A B")";
        QVERIFY2(lines[1 + i].contains(display), lines[1 + i].left(200));
    }
}

QTEST_GUILESS_MAIN(TestCatalogCli)
#include "tst_catalogcli.moc"
