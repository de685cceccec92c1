// SPDX-License-Identifier: GPL-3.0-or-later
// velmor-state end to end: the program against the real backend and a loopback M3U host / panel.
#include "stateharness.h"
#include "testpanel.h"

#include "appstate.h"
#include "instancelock.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <functional>
#include <memory>
#include <QtTest>

using namespace velmor;
using namespace velmor::test;
using namespace velmor::testing;

namespace {

// Outcome of one program run. An exit code of -1 stands for a run that crashed or had to be
// killed, and matches none of the codes the tests expect.
struct Run {
    int exitCode = -1;
    QList<QJsonObject> lines;
    QString error; // standard error, trimmed
    // With no lines the index is -1, for which value() returns an empty object, so a lookup on a
    // silent run gives an undefined value instead of an out-of-range access.
    QJsonObject last() const { return lines.value(lines.size() - 1); }
    // Collects one key over all lines as text: true becomes "true", 2 becomes "2", and a missing
    // key or null becomes an empty string. The tests can thus compare a whole column with a list
    // of strings.
    QStringList column(const char* key) const {
        QStringList out;
        for (const QJsonObject& o : lines)
            out << o.value(QLatin1String(key)).toVariant().toString();
        return out;
    }
};

// The build folder must be in the environment; without it the path starts at the root of the file
// system and no program is found there.
QString program() {
    return qEnvironmentVariable("VELMOR_BUILD_DIR") + QStringLiteral("/tools/state/velmor-state");
}

} // namespace

// The slots share one backend and one panel and run in the order they are declared. Only endToEnd
// uses the common data folder; the other tests hand run() a folder of their own, so no playlist,
// PIN or favourite leaks from one into another.
class tst_StateCli : public QObject {
    Q_OBJECT

    BackendProcess backend_;
    // Answers from this process's event loop, so anything that blocks the loop while a child is
    // fetching also blocks the answer it waits for.
    TestPanel panel_;
    QTemporaryDir data_;

    // Runs the program to its end while this process keeps serving the loopback panel.
    Run run(const QStringList& args, const QString& baseUrl = {}, const QByteArray& password = {},
            const QString& dataDir = {}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMOR_API_BASE_URL"), baseUrl.isEmpty() ? backend_.baseUrl() : baseUrl);
        // Only a null password is left out; an empty one that is not null would still be passed
        // on. The password travels in the environment and not among the arguments.
        if (!password.isNull()) env.insert(QStringLiteral("VELMOR_PASSWORD"), QString::fromUtf8(password));
        p.setProcessEnvironment(env);
        // A nested loop instead of waitForFinished(), which would stop the panel from answering
        // and leave the child waiting for its list. Either the end of the process or the 60 second
        // limit ends the loop.
        QEventLoop loop;
        connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
        p.start(program(),
                QStringList{QStringLiteral("--data-dir"), dataDir.isEmpty() ? data_.path() : dataDir} + args);
        loop.exec();
        Run r;
        // Still running here means that the time limit ended the loop. The child is killed and
        // reaped before its QProcess goes out of scope, and the caller gets exit code -1 with no
        // lines.
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            // Output that ends in a newline leaves an empty last piece after the split.
            if (line.isEmpty()) continue;
            QJsonParseError e;
            const QJsonDocument doc = QJsonDocument::fromJson(line, &e);
            // A line that is not an object is reported and still appended, as an empty object, so
            // that line counts and key lookups in the tests fail visibly.
            if (e.error != QJsonParseError::NoError || !doc.isObject())
                qWarning() << "not a JSON object:" << line;
            r.lines.append(doc.object());
        }
        r.error = QString::fromUtf8(p.readAllStandardError()).trimmed();
        return r;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(backend_.start(), qPrintable(backend_.startError()));
        QVERIFY(panel_.listen());
        QByteArray m3u = "#EXTM3U\n";
        // Each entry is "group,name". Of the four channels one is in an adult group, which is why
        // the tests below see three until adult content is switched on.
        for (const char* entry :
             {"Ulusal,TR: Show TV HD", "Spor,Spor 1", "Ulusal,Haber Kanalı", "XXX Yetişkin,Gece"}) {
            const QList<QByteArray> parts = QByteArray(entry).split(',');
            m3u +=
                "#EXTINF:-1 group-title=\"" + parts[0] + "\"," + parts[1] + "\nhttp://media.invalid/x.ts\n";
        }
        panel_.setPath(QStringLiteral("/list.m3u"), {200, m3u, "audio/x-mpegurl"});
    }

    // One device's way from the first start to a personalised list, command by command.
    void endToEnd() {
        // Each run() is a new process on the same data folder, so whatever a later step sees of an
        // earlier one has been read back from storage or from the backend.
        Run r = run({"status"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines.size(), 1);
        const QStringList keys = {
            "phase",   "error",        "offline",     "deviceCode",          "playlists",  "active",
            "loading", "catalogError", "listExpired", "visibleChannelCount", "categoryId", "showAdult"};
        // The equal count together with the loop below pins the exact set of keys: a key that is
        // added, dropped or renamed fails.
        QCOMPARE(r.last().keys().size(), keys.size());
        for (const QString& k : keys)
            QVERIFY2(r.last().contains(k), qPrintable(k));
        QCOMPARE(r.last()["phase"].toString(), QStringLiteral("needsPlaylist"));
        QVERIFY(r.last()["active"].isNull());
        QVERIFY(!r.last()["deviceCode"].toString().isEmpty());

        r = run({"add-playlist", "Ev", "m3u", panel_.baseUrl() + "/list.m3u"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.last()["phase"].toString(), QStringLiteral("ready"));
        QCOMPARE(r.last()["playlists"].toInt(), 1);
        QCOMPARE(r.last()["visibleChannelCount"].toInt(), 3);
        QVERIFY(r.last()["catalogError"].isNull());
        // Kept for the end of the test, which returns to this playlist after a second one has
        // become active.
        const int home = r.last()["active"].toInt();

        r = run({"channels"});
        QCOMPARE(r.exitCode, 0);
        // The first name is "TR: Show TV HD" in the list: the country prefix and the quality
        // suffix are removed for display.
        QCOMPARE(r.column("displayName"), QStringList({"Show TV", "Spor 1", "Haber Kanalı"}));
        QCOMPARE(r.column("number"), QStringList({"1", "2", "3"}));
        // QJsonObject returns its keys sorted, so the expected list is alphabetical whatever the
        // order in the output.
        QCOMPARE(r.last().keys(), QStringList({"categoryId", "displayName", "favorite", "id", "number"}));
        // "Ulusal" holds two channels, Show TV and Haber Kanalı; the limit cuts the result after
        // the first.
        r = run({"channels", "--category", "Ulusal", "--limit", "1"});
        QCOMPARE(r.column("displayName"), QStringList({"Show TV"}));
        r = run({"channels", "--search", "haber"});
        QCOMPARE(r.column("displayName"), QStringList({"Haber Kanalı"}));

        // The argument is evaluated before r is overwritten, so the id is still that of the
        // channel found by the search above.
        r = run({"favorite", r.last()["id"].toString()});
        QCOMPARE(r.exitCode, 0);
        r = run({"channels"});
        QCOMPARE(r.column("favorite"), QStringList({"false", "false", "true"}));

        r = run({"hide", "Spor"});
        QCOMPARE(r.last()["visibleChannelCount"].toInt(), 2);
        r = run({"categories"});
        // A hidden category stays in this listing with its flag set, so that it can be shown
        // again. The adult category is absent altogether while adult content is off.
        QCOMPARE(r.column("id"), QStringList({"Ulusal", "Spor"}));
        QCOMPARE(r.column("hidden"), QStringList({"false", "true"}));
        QCOMPARE(r.column("count"), QStringList({"2", "1"}));
        r = run({"show", "Spor"});
        QCOMPARE(r.last()["visibleChannelCount"].toInt(), 3);

        r = run({"set-pin", "12a4"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.error, QStringLiteral("PIN dört rakamdan oluşmalı"));
        QCOMPARE(run({"set-pin", "1234"}).exitCode, 0);
        // The PIN was set by an earlier process, so this also checks that it was kept. A refusal
        // writes its sentence to standard error and no line to standard output.
        r = run({"adult", "on", "9999"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.error, QStringLiteral("PIN yanlış"));
        QVERIFY(r.lines.isEmpty());
        r = run({"adult", "on", "1234"});
        QCOMPARE(r.last()["showAdult"].toBool(), true);
        QCOMPARE(r.last()["visibleChannelCount"].toInt(), 4);
        r = run({"categories"});
        QCOMPARE(r.column("id"), QStringList({"Ulusal", "Spor", "XXX Yetişkin"}));
        // Switching off takes no PIN, and the count falls from 4 back to 3.
        r = run({"adult", "off"});
        QCOMPARE(r.last()["visibleChannelCount"].toInt(), 3);

        r = run({"test"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.last()["ok"].toBool(), true);
        QVERIFY(r.last()["ms"].isDouble());
        QVERIFY(r.last()["message"].isNull());

        r = run({"add-playlist", "Panel", "xtream", panel_.baseUrl(), "user"}, {}, "pass");
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.last()["playlists"].toInt(), 2);
        QCOMPARE(r.last()["visibleChannelCount"].toInt(), 3);
        // A newly added playlist becomes the active one, so the status line gives its id.
        const int panelId = r.last()["active"].toInt();
        r = run({"playlists"});
        QCOMPARE(r.column("name"), QStringList({"Ev", "Panel"}));
        QCOMPARE(r.lines[1]["username"].toString(), QStringLiteral("user"));
        QVERIFY(r.lines[1]["password"].isNull()); // the stored form, without the secret
        // The exact number of keys catches an additional field that the check on "password" alone
        // would miss.
        QCOMPARE(r.lines[1].keys().size(), 7);

        r = run({"select", QString::number(home)});
        QCOMPARE(r.last()["active"].toInt(), home);
        // The favourite set before the second playlist was added is still there after switching
        // away and back.
        r = run({"channels"});
        QCOMPARE(r.column("favorite"), QStringList({"false", "false", "true"}));
        // Deletes the playlist that is not active, so the active one must stay as it is.
        r = run({"delete", QString::number(panelId)});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.last()["playlists"].toInt(), 1);
        QCOMPARE(r.last()["active"].toInt(), home);
    }

    // A list file on this computer, without any backend: added, loaded, moved away and back.
    void listFileOffline() {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        const QString list = dir.filePath(QStringLiteral("Ev listesi.m3u"));
        QFile f(list);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Two channels, only the first with a group: a channel without one must count and be
        // listed as well.
        f.write("#EXTM3U\n#EXTINF:-1 group-title=\"Haber\",Yerel Haber\nhttp://h/a.ts\n"
                "#EXTINF:-1,Yerel Spor\nhttp://h/b.ts\n");
        f.close();
        // Every run in this test gets this address in place of the real backend's, so no result
        // can depend on that backend.
        const QString offline = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
        Run r = run({"add-playlist", "Ev", "file", list}, offline, {}, data);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.last()["offline"].toBool(), true);
        QCOMPARE(r.last()["visibleChannelCount"].toInt(), 2);
        r = run({"playlists"}, offline, {}, data);
        QCOMPARE(r.lines.size(), 1);
        QCOMPARE(r.lines[0]["type"].toString(), "file");
        QCOMPARE(r.lines[0]["url"].toString(), list);
        // A playlist added from a file without the backend carries a negative id.
        QVERIFY(r.lines[0]["id"].toInteger() < 0);
        r = run({"channels"}, offline, {}, data);
        QCOMPARE(r.lines.size(), 2);
        QCOMPARE(r.lines[0]["displayName"].toString(), "Yerel Haber");

        // Renaming leaves the stored playlist untouched. "status" must name the missing file in
        // catalogError, and "test" must fail; once the file is back, both "test" and "channels"
        // work without adding the list again.
        QVERIFY(QFile::rename(list, list + QStringLiteral(".away")));
        r = run({"status"}, offline, {}, data);
        QVERIFY(r.last()["catalogError"].toString().startsWith("Liste dosyası bulunamadı: " + list));
        r = run({"test"}, offline, {}, data);
        QCOMPARE(r.exitCode, 1);
        QVERIFY(QFile::rename(list + QStringLiteral(".away"), list));
        r = run({"test"}, offline, {}, data);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(run({"channels"}, offline, {}, data).lines.size(), 2);

        // Here the file never existed, so adding it is refused at once instead of being stored
        // with an error.
        r = run({"add-playlist", "Yok", "file", dir.filePath(QStringLiteral("yok.m3u"))}, offline, {}, data);
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.error.startsWith("Liste dosyası bulunamadı: "));
    }

    // An M3U address with the account in it: "playlists" and the debug lines show it masked.
    void accountOfAnM3uAddressIsMasked() {
        QTemporaryDir device;
        const QString url = panel_.baseUrl() + "/list.m3u?username=ali&password=s3cr3t";
        QCOMPARE(run({"add-playlist", "Hesap", "m3u", url}, {}, {}, device.path()).exitCode, 0);
        // run() copies this process's environment when it is called, so the variable reaches the
        // child. It is removed straight afterwards to keep debug lines out of later runs, some of
        // which compare standard error word for word.
        qputenv("VELMOR_DEBUG", "1");
        const Run r = run({"playlists"}, {}, {}, device.path());
        qunsetenv("VELMOR_DEBUG");
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines.size(), 1);
        QCOMPARE(r.lines[0]["url"].toString(), panel_.baseUrl() + "/list.m3u?username=***&password=***");
        QVERIFY(r.lines[0]["password"].isNull());
        // Standard error holds the debug lines of the run; the password must not appear there
        // either.
        QVERIFY2(!r.error.contains(QStringLiteral("s3cr3t")), qPrintable(r.error));
    }

    // Two runs on one folder at once, each adding favourites of its own: every one of them stays,
    // because the runs take the folder in turn.
    void twoProcessesAddingFavouritesLoseNone() {
        QTemporaryDir device;
        QByteArray m3u = "#EXTM3U\n";
        for (int i = 1; i <= 24; ++i)
            m3u += "#EXTINF:-1 group-title=\"G\",Kanal " + QByteArray::number(i) + "\nhttp://media.invalid/" +
                   QByteArray::number(i) + ".ts\n";
        panel_.setPath(QStringLiteral("/many.m3u"), {200, m3u, "audio/x-mpegurl"});
        QCOMPARE(run({"add-playlist", "Çok", "m3u", panel_.baseUrl() + "/many.m3u"}, {}, {}, device.path()).exitCode,
                 0);
        const QStringList ids = run({"channels"}, {}, {}, device.path()).column("id");
        QCOMPARE(ids.size(), 24);
        // Each side favourites its half, one run per channel, both sides at once.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMOR_API_BASE_URL"), backend_.baseUrl());
        // Counts the sides that still have work, not the processes.
        int running = 0;
        QStringList failures;
        QEventLoop loop;
        // Owns every process until the test ends. A QProcess must not be destroyed inside its own
        // finished signal, which is where the next one is started.
        std::vector<std::unique_ptr<QProcess>> processes;
        // Starts run k of one side, and the finished handler calls it again with k + 1. Each side
        // therefore has one process at a time, while the two sides overlap. A std::function is
        // needed because the lambda refers to itself.
        std::function<void(int, int)> next = [&](int side, int k) {
            if (k >= 12) {
                if (--running == 0) loop.quit();
                return;
            }
            auto* p = new QProcess;
            processes.emplace_back(p);
            p->setProcessEnvironment(env);
            // p, side and k are copied because they are gone once this call returns; the rest
            // lives in the test function, which waits in loop.exec(). A failed run is noted and
            // the side carries on.
            connect(p, &QProcess::finished, &loop, [&, p, side, k](int code) {
                if (code != 0) failures << QString::fromUtf8(p->readAllStandardError());
                next(side, k + 1);
            });
            // Side 0 takes ids 0 to 11 and side 1 takes 12 to 23, so no channel is requested
            // twice.
            p->start(program(), {QStringLiteral("--data-dir"), device.path(), QStringLiteral("favorite"),
                                 ids[side * 12 + k]});
        };
        // Must be set before the first call, since each side lowers it when it finishes and the
        // loop ends at zero.
        running = 2;
        next(0, 0);
        next(1, 0);
        QTimer::singleShot(240'000, &loop, &QEventLoop::quit);
        loop.exec();
        // Not zero if the four minute limit ended the loop before both sides were through.
        QCOMPARE(running, 0);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        const Run r = run({"channels"}, {}, {}, device.path());
        QCOMPARE(r.lines.size(), 24);
        // All 24 runs reported success by this point, so each "false" is a favourite that was
        // confirmed and then overwritten.
        const qsizetype lost = r.column("favorite").count(QStringLiteral("false"));
        QVERIFY2(lost == 0, qPrintable(QStringLiteral("%1 of 24 acknowledged favourites lost").arg(lost)));
    }

    // A player holds the folder: the tool waits, then refuses with a sentence.
    void folderOfARunningPlayerIsRefused() {
        QTemporaryDir device;
        // Held by the test process until the end of this function, so the child meets a folder
        // that is in use for its whole run.
        InstanceLock player(device.path());
        QVERIFY(player.acquire());
        // Shortens the child's wait to 300 ms; the variable is removed again so that later runs
        // keep their normal wait.
        qputenv("VELMOR_FOLDER_WAIT_MS", "300");
        const Run r = run({"status"}, {}, {}, device.path());
        qunsetenv("VELMOR_FOLDER_WAIT_MS");
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.lines.isEmpty());
        QCOMPARE(r.error, QStringLiteral("Bu veri klasörü şu anda açık olan Velmor tarafından kullanılıyor. Önce "
                                         "Velmor'u kapat, sonra tekrar dene."));
    }

    // The guide of a channel as JSON lines: from the list's own guide address (compressed, under a
    // name that does not say so) and from a panel's XMLTV export; stored, so that the next start
    // reads no guide again.
    void guide() {
        QTemporaryDir dir;
        // Read once, so that the guide and every expected time derive from the same instant even
        // if the test runs across a full hour.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // A host of its own, so that the requests counted below come from this test alone.
        TestPanel host;
        QVERIFY(host.listen());
        host.loadDefaults();
        host.setGuide(TestPanel::guideXml(now));
        // The three channels cover the ways to a guide: m1 matches by its tvg-id, m2 has only a
        // name to go by, and m3 matches nothing.
        const QByteArray m3u = "#EXTM3U url-tvg=\"" + host.baseUrl().toUtf8() + "/guide\"\n"
                               "#EXTINF:-1 tvg-id=\"show.tr\" catchup=\"shift\" catchup-days=\"2\",Show\nhttp://m.invalid/1.ts\n"
                               "#EXTINF:-1,HABER\nhttp://m.invalid/2.ts\n"
                               "#EXTINF:-1,Bilinmeyen\nhttp://m.invalid/3.ts\n";
        host.setPath(QStringLiteral("/guided.m3u"), {200, m3u, "audio/x-mpegurl"});
        Run r = run({"add-playlist", "Rehberli", "m3u", host.baseUrl() + "/guided.m3u"}, {}, {}, dir.path());
        QCOMPARE(r.exitCode, 0);

        r = run({"guide", "m1"}, {}, {}, dir.path());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines.size(), 36); // hourly from 12 hours back; the guide reaches 23 hours past this one
        QCOMPARE(r.last().keys(), QStringList({"catchup", "category", "description", "start", "stop", "title"}));
        const qint64 hour = now - now % 3600;
        QCOMPARE(qint64(r.lines[12]["start"].toDouble()), hour);
        QCOMPARE(qint64(r.lines[12]["stop"].toDouble()), hour + 3600);
        QCOMPARE(r.lines[12]["category"].toString(), QStringLiteral("Genel"));
        QVERIFY(r.lines[12]["title"].toString().startsWith(QLatin1String("show ")));
        QCOMPARE(r.lines[12]["catchup"].toBool(), true);  // on air
        QCOMPARE(r.lines[0]["catchup"].toBool(), true);   // 12 hours back, within two days
        QCOMPARE(r.lines[13]["catchup"].toBool(), false); // not begun
        // Counts the requests for the guide that the host has received; comparing two counts tells
        // whether a run fetched it or used the stored copy.
        const auto fetches = [&] {
            int n = 0;
            for (const auto& q : host.requests())
                n += q.path == QLatin1String("/guide");
            return n;
        };
        const int fetched = fetches();
        QVERIFY(fetched >= 1);

        r = run({"guide", "m2", "--from", QString::number(hour), "--hours", "2"}, {}, {}, dir.path());
        QCOMPARE(r.exitCode, 0);
        // Two hours from the full hour give two programmes, starting at that hour and one hour
        // later.
        QCOMPARE(r.column("start"), QStringList({QString::number(hour), QString::number(hour + 3600)}));
        QVERIFY2(r.lines[0]["description"].toString().startsWith(QStringLiteral("haber.tr kanalında")),
                 qPrintable(r.lines[0]["description"].toString())); // by name
        QCOMPARE(r.lines[0]["catchup"].toBool(), false);
        r = run({"guide", "m3"}, {}, {}, dir.path());
        // A channel without a guide is no error: the run succeeds and prints nothing.
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.lines.isEmpty());
        QCOMPARE(fetches(), fetched); // stored: read at once, not fetched again
        {
            // a guide stored 13 hours ago is read again (its fetch time is in the file's header)
            const QStringList stored = QDir(dir.filePath("guide")).entryList({"*.vguide"});
            QCOMPARE(stored.size(), 1);
            QFile f(dir.filePath("guide/" + stored[0]));
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 old = now - 13 * 3600;
            // The fetch time is the eight bytes from offset 8, written in this machine's byte
            // order. The enclosing block closes the file, and so flushes the change, before the
            // next run reads it.
            QVERIFY(f.seek(8));
            f.write(reinterpret_cast<const char*>(&old), sizeof old);
        }
        QCOMPARE(run({"guide", "m3"}, {}, {}, dir.path()).exitCode, 0);
        // Exactly one more fetch for the outdated copy; the run after it finds the renewed guide
        // and adds none.
        QCOMPARE(fetches(), fetched + 1);
        QCOMPARE(run({"guide", "m3"}, {}, {}, dir.path()).exitCode, 0);
        QCOMPARE(fetches(), fetched + 1);
        // A channel id that is not in the list is refused with 1, while an hour count that is not
        // a number is a usage error with 2.
        QCOMPARE(run({"guide", "m9"}, {}, {}, dir.path()).exitCode, 1);
        QCOMPARE(run({"guide", "m1", "--hours", "x"}, {}, {}, dir.path()).exitCode, 2);
        // a playlist deleted takes its stored guide with it
        QCOMPARE(run({"delete", QString::number(run({"status"}, {}, {}, dir.path()).last()["active"].toInt())}, {}, {},
                     dir.path()).exitCode, 0);
        QVERIFY(QDir(dir.filePath("guide")).entryList({"*.vguide"}).isEmpty());

        // a list without guide addresses of its own, given one by the user ("Rehber adresi (XMLTV)")
        QTemporaryDir ownDir;
        host.setPath(QStringLiteral("/plain.m3u"),
                     {200, "#EXTM3U\n#EXTINF:-1 tvg-id=\"spor.tr\",Spor\nhttp://m.invalid/1.ts\n", "audio/x-mpegurl"});
        r = run({"add-playlist", "Kendi", "m3u", host.baseUrl() + "/plain.m3u", "--guide", host.baseUrl() + "/guide.xml.gz"},
                {}, {}, ownDir.path());
        QCOMPARE(r.exitCode, 0);
        r = run({"playlists"}, {}, {}, ownDir.path());
        QCOMPARE(r.lines[0]["epg_url"].toString(), host.baseUrl() + "/guide.xml.gz");
        r = run({"guide", "m1", "--from", QString::number(hour), "--hours", "1"}, {}, {}, ownDir.path());
        // The guide's titles end in the start time in UTC, so the title alone shows that the right
        // channel and hour came back.
        QCOMPARE(r.column("title"), QStringList{"spor " + QDateTime::fromSecsSinceEpoch(hour, Qt::UTC).toString("HH:mm")});

        // a panel account: its XMLTV export and its archive days
        QTemporaryDir panelDir;
        r = run({"add-playlist", "Panel", "xtream", host.baseUrl(), "user"}, {}, "pass", panelDir.path());
        QCOMPARE(r.exitCode, 0);
        // The window runs from 96 hours back to 24 hours ahead, wider than the guide on the past
        // side, so the guide's own extent decides the number of lines.
        r = run({"guide", "x101", "--from", QString::number(hour - 4 * 24 * 3600), "--hours", "120"}, {}, {},
                panelDir.path());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines.size(), 72); // the guide holds two days back and one ahead
        int archived = 0;
        for (const QJsonObject& o : r.lines)
            archived += o["catchup"].toBool();
        // 72 - 23 = 49: the 48 programmes of the past two days and the one on air.
        QCOMPARE(archived, r.lines.size() - 23); // all but the ones still to come
        r = run({"guide", "x102", "--from", QString::number(hour), "--hours", "1"}, {}, {}, panelDir.path());
        QCOMPARE(r.lines.size(), 1);
        QCOMPARE(r.lines[0]["catchup"].toBool(), false); // no archive on this channel
    }

    // An empty baseUrl stands for the real backend. An empty message means that the wording is not
    // compared, only that there is some. Exit code 1 is a refused command, 2 a wrong command line.
    void errors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("withPlaylist");
        QTest::newRow("unknown playlist") << QStringList{"select", "987654"} << QString() << 1
                                          << "Bu numarada bir liste yok: 987654" << false;
        // Needs a playlist first, so that there are categories among which the name can be
        // missing.
        QTest::newRow("unknown category")
            << QStringList{"hide", "yok"} << QString() << 1 << "Bu kategori listede yok: yok" << true;
        QTest::newRow("backend down")
            << QStringList{"add-playlist", "X", "m3u", "http://127.0.0.1:9/x.m3u"}
            << QStringLiteral("http://127.0.0.1:9") << 1 << "Sunucuya ulaşılamıyor" << false;
        QTest::newRow("address refused by the backend")
            << QStringList{"add-playlist", "X", "m3u", "ftp://x"} << QString() << 1 << QString() << false;
        // Even a command that only lists playlists is refused with this base address.
        QTest::newRow("misconfigured")
            << QStringList{"playlists"} << QStringLiteral("https://api.velmor.test") << 1
            << AppState::misconfiguredMessage << false;
        QTest::newRow("no command") << QStringList{} << QString() << 2 << QString() << false;
        QTest::newRow("unknown command") << QStringList{"dance"} << QString() << 2 << QString() << false;
    }
    void errors() {
        QFETCH(QStringList, args);
        QFETCH(QString, baseUrl);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(bool, withPlaylist);
        QTemporaryDir device;
        // The preparation uses the real backend whatever the case sets, because baseUrl is handed
        // only to the run under test.
        if (withPlaylist)
            QCOMPARE(run({"add-playlist", "Ev", "m3u", panel_.baseUrl() + "/list.m3u"}, {}, {}, device.path())
                         .exitCode,
                     0);
        const Run r = run(args, baseUrl, {}, device.path());
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY(!r.error.isEmpty());
        if (exitCode == 2) QVERIFY(r.error.startsWith(QStringLiteral("usage: velmor-state")));
        // Compares the whole of standard error, so any additional output there fails the case.
        if (!message.isEmpty()) QCOMPARE(r.error, message);
        QVERIFY(r.lines.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_StateCli)
#include "tst_state_cli.moc"
