// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-catalog xtream and m3u http(s):// against the loopback panel, as separate processes.
#include "childpeak.h"
#include "testpanel.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <functional>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmor::test;

// Runs the velmor-catalog tool as a child process and compares its exit code, standard output and
// standard error with what a loopback panel was told to serve. A test first sets the panel's
// replies, then calls run(), which hands over the password in the environment and keeps this
// process's event loop turning, because the panel answers from it. Exit code 0 goes with JSON
// lines on standard output, 1 with a sentence on standard error, 2 with a usage text. Two tests
// start their processes without run(): one needs many at once, the other measures peak memory and
// has its panel in a separate process.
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
    void endlessAnswerManyRunsAtOnce();
    void namesOfLongWhiteSpace();
    void denseListsInProportion_data();
    void denseListsInProportion();

private:
    // The default of -1 matches none of the exit codes the tests expect, so a tool that did not
    // start cannot pass for one that ran and failed.
    struct Run {
        int code = -1;
        QByteArray out, err;
    };
    Run run(const QStringList& args, const QByteArray& password = "pass", const QByteArray& input = {});
    QString server() const { return u"127.0.0.1:%1"_qs.arg(panel->port()); }
    std::unique_ptr<TestPanel> panel;
};

// Runs before each test function and each data row, so the replies set and requests recorded by
// one never reach the next.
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
    // A value inherited from the shell would hide the case where no password is given, so it is
    // removed first.
    env.remove(u"VELMOR_PASSWORD"_qs);
    // Null and empty differ here: QByteArray() leaves the variable unset, while an empty but
    // non-null array would set it to nothing.
    if (!password.isNull()) env.insert(u"VELMOR_PASSWORD"_qs, QString::fromUtf8(password));
    p.setProcessEnvironment(env);
    // The spy is in place before the start, so even a tool that ends at once is noticed.
    QSignalSpy finished(&p, &QProcess::finished);
    p.start(qEnvironmentVariable("VELMOR_BUILD_DIR") + u"/tools/catalog/velmor-catalog"_qs, args);
    if (!p.waitForStarted()) return {};
    p.write(input);
    // Sends end of file once the input is written; a tool that reads standard input would
    // otherwise keep waiting for more.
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
    // The name is split up: "TR: SHOW TV HD" gives the display name "Show TV" and the quality
    // "HD", while the raw name is kept beside them. The server is spliced in because the panel's
    // port is known only at run time.
    const QByteArray channel = R"({"kind":"channel","id":"x101","number":1,"name":"TR: SHOW TV HD",)"
                               R"("displayName":"Show TV","quality":"HD","logo":"http://logo/101.png",)"
                               R"("categoryId":"1","url":"http://)" +
                               server().toUtf8() +
                               R"(/live/user/pass/101.m3u8","streamId":101,"addedAt":1700000000})";
    const QByteArray noLogo = R"("logo":null)", noDate = R"("addedAt":null)";
    QCOMPARE(lines[0], category);
    QCOMPARE(lines[2], channel);
    // A missing logo or date is written as null rather than left out, so each channel line has
    // these keys.
    QVERIFY(lines[4].contains(noLogo) && lines[4].contains(noDate));
    // The password never appears on the command line; it reached the panel through the query.
    QCOMPARE(panel->requests().first().query.queryItemValue(u"password"_qs), u"pass"_qs);
}

void TestCatalogCli::accountAndLogin() {
    // The empty action stands for the request that carries none, the one that asks for the
    // account. Its numbers come as strings, yet must be printed as JSON numbers and booleans.
    panel->setAction(QString(),
                     QByteArray(R"({"user_info":{"auth":1,"status":"Active","exp_date":"1741176000",
        "max_connections":"2","active_cons":"1","is_trial":"1"}})"));
    const Run a = run({u"xtream"_qs, server(), u"user"_qs, u"account"_qs});
    QCOMPARE(a.code, 0);
    // The status is still "Active" while expired is true: expiry is judged by the date, which lies
    // in the past, and not by the panel's word.
    const QByteArray account = R"({"status":"Active","expiresAt":1741176000,"maxConnections":2,)"
                               R"("activeConnections":1,"isTrial":true,"expired":true})"
                               "\n";
    QCOMPARE(a.out, account);
    // The same answer makes login fail although account succeeded: account only reports the
    // expiry, login acts on it.
    const Run l = run({u"xtream"_qs, server(), u"user"_qs, u"login"_qs});
    QCOMPARE(l.code, 1);
    QVERIFY(l.out.isEmpty());
    // The text is checked on both sides of the date, and the date itself is left open.
    QVERIFY2(l.err.contains("Liste hesabının süresi") && l.err.contains("tarihinde dolmuş"), l.err);
}

// Qt Test calls this before init(), when there is no panel and no port yet. The rows therefore
// hold the word SERVER, which the test replaces with the real address.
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
    // Apart from white space at its ends, standard error must be this sentence and nothing else:
    // no prefix, no address, no library warning.
    QCOMPARE(QString::fromUtf8(r.err).trimmed(), sentence);
}

void TestCatalogCli::passwordFromStandardInput() {
    // Without VELMOR_PASSWORD the tool asks; standard input is not a terminal here.
    const Run r = run({u"xtream"_qs, server(), u"user"_qs, u"epg"_qs, u"101"_qs}, QByteArray(), "pass\n");
    QCOMPARE(r.code, 0);
    // The second title has a blank and an exclamation mark, which base64 does not use; it must
    // come through as it stands instead of being dropped or garbled.
    const QByteArray guide = R"({"title":"Haberler","start":1700000000,"end":1700003600})"
                             "\n"
                             R"({"title":"not base64!","start":1700003600,"end":1700007200})"
                             "\n";
    QCOMPARE(r.out, guide);
}

void TestCatalogCli::m3uAddressMatchesFile() {
    // Mixes what could make the two ways of reading differ: CRLF line ends, an entry with a group
    // and one without, and a name beyond ASCII.
    const QByteArray text =
        "#EXTM3U\r\n#EXTINF:-1 tvg-logo=\"http://l/1.png\" group-title=\"TR | Spor\",TR: SPOR HD\r\n"
        "http://s/1.ts\r\n#EXTINF:-1,İkinci\r\nhttp://s/2.ts\r\n";
    panel->setPath(u"/list.m3u"_qs, TestPanel::Reply{200, text, "audio/x-mpegurl"});
    QTemporaryDir dir;
    QFile f(dir.filePath(u"list.m3u"_qs));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
    // Closing flushes the text to disk before another process reads it.
    f.close();
    const Run fromFile = run({u"m3u"_qs, f.fileName()});
    const Run fromWeb = run({u"m3u"_qs, panel->baseUrl() + u"/list.m3u"_qs});
    QCOMPARE(fromWeb.code, 0);
    QCOMPARE(fromFile.code, 0);
    QCOMPARE(fromWeb.out, fromFile.out);
    // Two entries, one of them without a group, make four lines. The count keeps two equally empty
    // outputs from passing as a match.
    QCOMPARE(fromWeb.out.count('\n'), 4);
}

void TestCatalogCli::usage() {
    const Run r = run({u"xtream"_qs, server(), u"user"_qs, u"epg"_qs}); // the stream id is missing
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains("usage"));
    // The arguments are checked before any connection is made, so a usage error never reaches the
    // panel.
    QCOMPARE(panel->requests().size(), 0);
}

void TestCatalogCli::overCapAnswersOneLine_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("bomb");
    // past the cap (panel answers: 128 MiB; M3U lists: lowered to the same here): chunked without
    // end, or a gzip stream that unpacks to 256 MiB
    QTest::newRow("endless m3u") << u"m3u"_qs << int(TestPanel::Mode::endless) << false;
    QTest::newRow("compressed m3u") << u"m3u"_qs << int(TestPanel::Mode::normal) << true;
    QTest::newRow("compressed panel list") << u"live"_qs << int(TestPanel::Mode::normal) << true;
}

void TestCatalogCli::overCapAnswersOneLine() {
    QFETCH(QString, command);
    QFETCH(int, mode);
    QFETCH(bool, bomb);
    // Set in this process because run() copies its environment for the child. The guard removes it
    // even when a failed check returns early, so later tests see the normal cap.
    qputenv("VELMOR_M3U_MAX_MB", "128");
    const auto uncap = qScopeGuard([] { qunsetenv("VELMOR_M3U_MAX_MB"); });
    TestPanel::Reply reply{200, QByteArray(), "application/json", 0, TestPanel::Mode(mode)};
    if (bomb) {
        // One MiB of zeros repeated 256 times packs very small, so it is the unpacked size that
        // passes the cap, not the bytes on the wire.
        reply.body = TestPanel::gzip(QByteArray(1024 * 1024, 0), 256);
        reply.headers = "Content-Encoding: gzip\r\n";
    } else {
        // An entry is 31 bytes, so the body is 31 * 2048 = 63488 bytes, far below the cap: only
        // the endless mode can take it over.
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
        // Not even the entries that arrived before the cap may have been printed. In the message
        // below, 134217728 bytes are 134.2 million, rounded up to 135.
        QVERIFY(r.out.isEmpty());
        // no length announced: more than the cap of 128 MiB (134.2 MB)
        QCOMPARE(QString::fromUtf8(r.err), u"Liste çok büyük (135 MB)\n"_qs);
    }
}

void TestCatalogCli::endlessAnswerManyRunsAtOnce() {
    // The cap's abort once raced Qt's own end of the reply, and Qt then printed an English line
    // before ours in about one run in four under load: a hundred runs, six at a time.
    panel->setPath(u"/list.m3u"_qs, TestPanel::Reply{200, QByteArray("#EXTINF:-1,Kanal\nhttp://s/1.ts\n").repeated(2048),
                                                     "audio/x-mpegurl", 0, TestPanel::Mode::endless});
    const QString tool = qEnvironmentVariable("VELMOR_BUILD_DIR") + u"/tools/catalog/velmor-catalog"_qs;
    const QStringList args{u"m3u"_qs, panel->baseUrl() + u"/list.m3u"_qs};
    constexpr int runs = 100, together = 6;
    // Plain integers are enough: launches and finished handlers all run on this thread.
    int started = 0, ended = 0;
    QStringList wrong;
    // Keeps each finished process until the function ends, because a QProcess must not be deleted
    // inside its own finished signal.
    std::vector<std::unique_ptr<QProcess>> done;
    // A loop of its own rather than qWaitFor, whose pauses would slow the panel down.
    QEventLoop loop;
    // A std::function rather than a plain lambda, because the finished handler inside calls it
    // again. It is captured by reference and has to stay in scope while the loop runs.
    std::function<void()> launch = [&] {
        auto* p = new QProcess;
        // The loop is the context object, so the connection ends with it and a late signal cannot
        // touch locals that are gone. The pointer p is captured by value, as it is local to one
        // launch.
        connect(p, &QProcess::finished, &loop, [&, p](int code) {
            const QString err = QString::fromUtf8(p->readAllStandardError());
            // exactly our one line: the list is over the (lowered) cap
            if (code != 1 || !err.startsWith(u"Liste çok büyük ("_qs) || !err.endsWith(u" MB)\n"_qs) ||
                err.count(u'\n') != 1)
                wrong << u"exit %1: %2"_qs.arg(code).arg(err);
            done.emplace_back(p);
            // Each end starts one more run, which keeps six going until 100 have been started. The
            // last ones only count down, and the hundredth end leaves the loop.
            if (++ended == runs) loop.quit();
            else if (started < runs) launch();
        });
        // A small cap for lists, so that each run ends after a few MB rather than 1 GiB.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"VELMOR_M3U_MAX_MB"_qs, u"4"_qs);
        p->setProcessEnvironment(env);
        p->start(tool, args);
        ++started;
    };
    for (int i = 0; i < together; ++i)
        launch();
    // A run that hangs, or never starts and so never sends finished, would keep the loop going for
    // good. After 240 seconds it quits, and ended falls short of 100.
    QTimer::singleShot(240000, &loop, &QEventLoop::quit);
    loop.exec();
    QCOMPARE(ended, runs);
    // The message gives the number of bad runs and the first one's exit code and output, enough to
    // recognise the stray line.
    QVERIFY2(wrong.isEmpty(), qPrintable(u"%1 of %2 runs: "_qs.arg(wrong.size()).arg(runs) + wrong.value(0)));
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
        // In the first twenty names the cut falls inside the gap, so B is lost and the trailing
        // space trimmed, leaving "A". With 1000 characters B survives and the gap shrinks to one
        // space, "A B".
        const QByteArray display = i < 20 ? R"("displayName":"A")" : R"("displayName":"A B")";
        QVERIFY2(lines[1 + i].contains(display), lines[1 + i].left(200));
    }
}

void TestCatalogCli::denseListsInProportion_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("entry"); // N stands for the entry's number
    QTest::newRow("live") << u"live"_qs << u"get_live_streams"_qs
                          << QByteArray(
                                 R"({"num":N,"name":"TR: Kanal N HD","stream_type":"live","stream_id":N,)"
                                 R"("stream_icon":"http://logo.example/N.png","epg_channel_id":"chN.tr",)"
                                 R"("added":"1700000000","category_id":"1"})");
    // The raw string needs its own delimiter x, because (2001)" holds the two characters that
    // would end a plain one.
    QTest::newRow("movies") << u"movies"_qs << u"get_vod_streams"_qs
                            << QByteArray(
                                   R"x({"num":N,"name":"Film N (2001)","stream_type":"movie","stream_id":N,)x"
                                   R"("stream_icon":"https://image.example/p/N.jpg","rating":"7.5",)"
                                   R"("added":"1600000000","category_id":"2","container_extension":"mkv"})");
    QTest::newRow("series")
        << u"series"_qs << u"get_series"_qs
        << QByteArray(R"({"num":N,"name":"Dizi N","series_id":N,"cover":"https://image.example/N.jpg",)"
                      R"("plot":"Bir aile dramı.","genre":"Dram","releaseDate":"2001-05-01",)"
                      R"("last_modified":"1650000000","rating":"8.1","category_id":"1"})");
}

// A dense list of ordinary entries from a panel in a process of its own (this one stays small, as the
// inspector starts as an image of it): peak memory within three times the answer.
void TestCatalogCli::denseListsInProportion() {
    QFETCH(QString, command);
    QFETCH(QString, action);
    QFETCH(QByteArray, entry);
    constexpr int entries = 300000;
    QTemporaryDir dir;
    // Returns false on a short write too, so a full disk shows up here and not as a puzzling
    // answer later.
    const auto put = [&](const QString& name, const QByteArray& body) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(body) == body.size();
    };
    // The panel process answers from files named after the action, such as get_live_streams.json;
    // account.json is for the request without one.
    QVERIFY(put(u"account.json"_qs, R"({"user_info":{"auth":1,"status":"Active"}})"));
    const QByteArray categories = R"([{"category_id":"1","category_name":"TR | Ulusal"},)"
                                  R"({"category_id":"2","category_name":"Sinema"}])";
    for (const char* kind : {"live", "vod", "series"})
        QVERIFY(put(u"get_%1_categories.json"_qs.arg(QLatin1String(kind)), categories));
    const QString list = dir.filePath(action + u".json"_qs);
    {
        QFile f(list);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray piece = "[";
        for (int i = 1; i <= entries; ++i) {
            if (i > 1) piece += ',';
            // Replaces every capital N in a copy of the entry, so number 12 gets "num":12 and
            // "stream_id":12. An entry must have no other capital N.
            piece += QByteArray(entry).replace("N", QByteArray::number(i));
            // Written out in pieces of about 1 MiB to keep the whole list out of this process's
            // memory; the last entry flushes whatever is left.
            if (piece.size() > 1024 * 1024 || i == entries) {
                f.write(piece);
                piece.clear();
            }
        }
        f.write("]");
    }
    QProcess server;
    server.start(qEnvironmentVariable("VELMOR_BUILD_DIR") + u"/tests/fixtures/velmor-testpanel"_qs,
                 {u"--dir"_qs, dir.path()});
    QVERIFY(server.waitForStarted());
    // The panel picks its port and prints it as the second word of its first line. Waiting for
    // that line also means that it is ready to be asked.
    QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 30000);
    const QByteArray port = server.readLine().trimmed().split(' ').value(1);
    const QString out = dir.filePath(u"out.jsonl"_qs);
    // Standard output goes to a file, so the many lines neither fill a pipe nor grow this process.
    const velmor::test::ChildPeak run = velmor::test::runForPeak(
        qEnvironmentVariable("VELMOR_BUILD_DIR") + u"/tools/catalog/velmor-catalog"_qs,
        {u"xtream"_qs, u"127.0.0.1:"_qs + QString::fromLatin1(port), u"user"_qs, command}, out,
        {u"VELMOR_PASSWORD=pass"_qs});
    // Stopped before the checks, since a failed one returns at once and would leave the panel
    // running until its object is destroyed.
    server.kill();
    server.waitForFinished();
    QCOMPARE(run.exitCode, 0);
    QFile lines(out);
    QVERIFY(lines.open(QIODevice::ReadOnly));
    qint64 count = 0;
    // Adds 1 for each line that is not a category, reading one line at a time.
    while (!lines.atEnd())
        count += !lines.readLine().startsWith(R"({"kind":"category")");
    QCOMPARE(count, qint64(entries));
    // The limit grows with the list: an answer of 60 MB may cost 180 MB at the peak.
    const qint64 size = QFileInfo(list).size();
    QVERIFY2(run.peakBytes <= 3 * size,
             qPrintable(u"peak %1 MB for %2 MB"_qs.arg(run.peakBytes >> 20).arg(size >> 20)));
}

QTEST_GUILESS_MAIN(TestCatalogCli)
#include "tst_catalogcli.moc"
