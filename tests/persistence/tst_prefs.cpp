// SPDX-License-Identifier: GPL-3.0-or-later
#include "appprefs.h"
#include "datadir.h"
#include "libraryprefs.h"
#include "storageerror.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QTest>

using namespace velmor;
using namespace velmor::test;

// Checks that preferences reach a file with one JSON pair per line and come back from it, for the
// application-wide settings and for the lists kept per playlist. Both kinds of preferences sit on
// a store, and sharing one store means sharing its values and its file. Setters change the value
// in memory first; waiting on what they return tells whether the write succeeded, and a failure
// arrives as StorageError. A restart is imitated by opening a second store on the same file. Tests
// use a fresh path each, except the last one, which goes through the process-wide store.
class TestPrefs : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    int n_ = 0;
    // Only the path is made up, p1/prefs.jsonl, then p2 and so on; the folder does not exist yet.
    // The store has to create it on the first write, and tests that place a file themselves call
    // mkpath first.
    QString freshFile() { return tmp_.filePath(QStringLiteral("p%1/prefs.jsonl").arg(++n_)); }

private Q_SLOTS:
    void defaultsOnAFreshInstallation() {
        // The file does not exist, so load has to treat a missing file as an empty one instead of
        // failing.
        const AppPrefs p = wait(AppPrefs::load(std::make_shared<PrefsStore>(freshFile())));
        QCOMPARE(p.audioLang(), QStringLiteral("auto"));
        QCOMPARE(p.subtitleLang(), QStringLiteral("auto"));
        QCOMPARE(p.liveSort(), QStringLiteral("default"));
        QCOMPARE(p.vodSort(), QStringLiteral("default"));
        QVERIFY(!p.hasPin());
        // Not loaded at all: the same defaults, and writes are refused rather than lost silently.
        const AppPrefs none;
        QCOMPARE(none.audioLang(), QStringLiteral("auto"));
        // Without a stored PIN even an empty guess is refused, so "no PIN" can't be mistaken for
        // "the PIN is empty".
        QVERIFY(!none.checkPin(QString()));
        QVERIFY_THROWS_EXCEPTION(StorageError, wait(AppPrefs().setVodSort(QStringLiteral("az"))));
    }

    void valuesSurviveARestartUnchanged() {
        const QString file = freshFile();
        {
            // The block ends this object and its store before the file is opened again, so the
            // values checked afterwards come from disk.
            AppPrefs p(std::make_shared<PrefsStore>(file));
            // A caller that does not wait still finds the value stored when the call returns.
            auto pending = p.setAudioLang(QStringLiteral("tr"));
            // Read before the wait on purpose: the getter must not depend on the write having
            // finished.
            QCOMPARE(p.audioLang(), QStringLiteral("tr"));
            wait(pending);
            wait(p.setSubtitleLang(QStringLiteral("off")));
            wait(p.setLiveSort(QStringLiteral("az")));
            wait(p.setVodSort(QStringLiteral("sonra eklenecek"))); // stored as given, not validated
        }
        const AppPrefs again(std::make_shared<PrefsStore>(file));
        QCOMPARE(again.audioLang(), QStringLiteral("tr"));
        QCOMPARE(again.subtitleLang(), QStringLiteral("off"));
        QCOMPARE(again.liveSort(), QStringLiteral("az"));
        QCOMPARE(again.vodSort(), QStringLiteral("sonra eklenecek"));
    }

    // The hashes are written out because they are what preference files hold. If the calculation
    // changed, PINs already stored would no longer match. The row with a trailing blank shows that
    // the text is hashed as given, without trimming.
    void pinHash_data() {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("hash");
        QTest::newRow("1234") << QStringLiteral("1234")
                              << QStringLiteral("0TUVwB+VtTyw5sWuzC+AEThrCU0YGu1rps0AO/ZiUiU=");
        QTest::newRow("trailing blank")
            << QStringLiteral("1234 ") << QStringLiteral("4pNGYXYmvd+mag4lPB9qUOx/YzY4ETerNn7AXb8bc/E=");
        QTest::newRow("empty") << QString() << QStringLiteral("fIL2+Xpsb8dfeoAPFljvATaGFAYxvHho2CaLevxXFJg=");
    }
    void pinHash() {
        QFETCH(QString, pin);
        QFETCH(QString, hash);
        QCOMPARE(AppPrefs::hash(pin), hash);
    }

    void pinIsStoredOnlyAsItsHash() {
        const QString file = freshFile();
        AppPrefs p(std::make_shared<PrefsStore>(file));
        for (const QString& guess : {QString(), QStringLiteral("0000"), QStringLiteral("1234")})
            QVERIFY(!p.checkPin(guess)); // no PIN stored: false for everything
        wait(p.setPin(QStringLiteral("1234")));
        QVERIFY(p.hasPin());
        QVERIFY(p.checkPin(QStringLiteral("1234")));
        QVERIFY(!p.checkPin(QStringLiteral("1234 ")));
        QVERIFY(!p.checkPin(QStringLiteral("4321")));
        const QByteArray text = readAll(file);
        // The quotes are part of the search, so it looks for the PIN as a whole JSON string and
        // not for the same digits somewhere inside the hash.
        QVERIFY(!text.contains("\"1234\""));
        // only the owner reads the file, in a folder only the owner enters
        QCOMPARE(QFile::permissions(file) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
        // The mask 0x7077 leaves out the 0x0700 bits, which Qt uses for the rights of the current
        // user. A folder open to its owner alone reports 0x7700, and 0x7000 is left to compare; a
        // group or other right would show in the last two digits.
        QCOMPARE(QFile::permissions(QFileInfo(file).absolutePath()) & 0x7077,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Pins down the key name and the exact line format, which existing files depend on.
        QVERIFY(text.contains("[\"parentalPin\",\"0TUVwB+VtTyw5sWuzC+AEThrCU0YGu1rps0AO/ZiUiU=\"]"));
        const AppPrefs restarted(std::make_shared<PrefsStore>(file));
        QVERIFY(restarted.checkPin(QStringLiteral("1234")));
        // Setting no value removes the PIN. The last check opens the file again, since a PIN
        // cleared only in memory would be back after a restart.
        wait(p.setPin(std::nullopt));
        QVERIFY(!p.hasPin());
        QVERIFY(!p.checkPin(QStringLiteral("1234")));
        QVERIFY(!AppPrefs(std::make_shared<PrefsStore>(file)).hasPin());
    }

    void listsArePerPlaylistAndAdultIsGlobal() {
        const QString file = freshFile();
        auto store = std::make_shared<PrefsStore>(file);
        // Both playlists use one store, so the checks on four show separation by key, not by file.
        LibraryPrefs three = wait(LibraryPrefs::load(store, 3));
        LibraryPrefs four = wait(LibraryPrefs::load(store, 4));
        wait(three.setFavorites({QStringLiteral("x1"), QStringLiteral("x2")}));
        wait(three.setHiddenCategories({QStringLiteral("12")}));
        wait(three.setFavoriteMovies({QStringLiteral("m5")}));
        wait(three.setFavoriteSeries({QStringLiteral("s6")}));
        wait(three.setHiddenMovieCategories({QStringLiteral("c1"), QStringLiteral("c2")}));
        wait(three.setHiddenSeriesCategories({QStringLiteral("c3")}));
        // Set through playlist 3 but read through 4 here and through 9 further down, which has
        // written nothing: the adult switch has no playlist number in its key.
        wait(three.setShowAdult(true));
        QVERIFY(four.favorites().isEmpty());
        QVERIFY(four.favoriteMovies().isEmpty());
        QVERIFY(four.showAdult());
        // The playlist number is part of the key, which keeps the lists of different playlists
        // apart in one file.
        QCOMPARE(three.key(u"fav"), QStringLiteral("pl.3.fav"));

        const auto reopened = std::make_shared<PrefsStore>(file);
        const LibraryPrefs back(reopened, 3);
        QCOMPARE(back.favorites(), (QStringList{QStringLiteral("x1"), QStringLiteral("x2")}));
        QCOMPARE(back.hiddenCategories(), QStringList{QStringLiteral("12")});
        QCOMPARE(back.favoriteMovies(), QStringList{QStringLiteral("m5")});
        QCOMPARE(back.favoriteSeries(), QStringList{QStringLiteral("s6")});
        QCOMPARE(back.hiddenMovieCategories(), (QStringList{QStringLiteral("c1"), QStringLiteral("c2")}));
        QCOMPARE(back.hiddenSeriesCategories(), QStringList{QStringLiteral("c3")});
        QVERIFY(LibraryPrefs(reopened, 9).showAdult());
        // Reads the raw keys past LibraryPrefs. Renaming one would leave lists saved under the old
        // name unread.
        QCOMPARE(reopened->list(QStringLiteral("pl.3.hiddenMovieCats")).size(), 2);
        QCOMPARE(reopened->list(QStringLiteral("pl.3.favSeries")), QStringList{QStringLiteral("s6")});
    }

    // The id goes to the front, its earlier occurrences go, and then the list is cut. With a, b,
    // c, a new z and a limit of 2 the result is z, a.
    void pushFront_data() {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("max");
        QTest::addColumn<QStringList>("expected");
        const QStringList abc{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QTest::newRow("new id") << abc << QStringLiteral("z") << 6
                                << QStringList{QStringLiteral("z"), QStringLiteral("a"), QStringLiteral("b"),
                                               QStringLiteral("c")};
        QTest::newRow("already first") << abc << QStringLiteral("a") << 6 << abc;
        QTest::newRow("moved to the front")
            << abc << QStringLiteral("c") << 6
            << QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("cut to max") << abc << QStringLiteral("z") << 2
                                    << QStringList{QStringLiteral("z"), QStringLiteral("a")};
        // Both old copies of a are removed, not just the first, so a damaged list with repeats is
        // cleaned on the next push.
        QTest::newRow("repeats further back go")
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")}
            << QStringLiteral("a") << 6 << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("empty list") << QStringList{} << QStringLiteral("a") << 6
                                    << QStringList{QStringLiteral("a")};
    }
    void pushFront() {
        QFETCH(QStringList, list);
        QFETCH(QString, id);
        QFETCH(int, max);
        QFETCH(QStringList, expected);
        QCOMPARE(LibraryPrefs::pushFront(list, id, max), expected);
    }

    void recentListsKeepTheirLimits() {
        LibraryPrefs p(std::make_shared<PrefsStore>(freshFile()), 7);
        // Pushes x0 to x39 with room for 30, which leaves x39 down to x10.
        for (int i = 0; i < 40; ++i)
            wait(p.pushRecentChannel(QStringLiteral("x%1").arg(i)));
        // x20 is already in the list, so it moves and the length stays 30. If it were added as
        // new, x10 would drop off the end and the check on the last entry would fail.
        wait(p.pushRecentChannel(QStringLiteral("x20")));
        const QStringList recent = p.recentChannels();
        QCOMPARE(recent.size(), 30);
        QCOMPARE(recent.first(), QStringLiteral("x20"));
        QCOMPARE(recent.count(QStringLiteral("x20")), 1);
        QCOMPARE(recent.last(), QStringLiteral("x10"));
        // Categories have a shorter limit of 6, so of 0 to 9 only 9 down to 4 remain.
        for (int i = 0; i < 10; ++i)
            wait(p.pushRecentCategory(QString::number(i)));
        QCOMPARE(p.recentCategories(),
                 (QStringList{QStringLiteral("9"), QStringLiteral("8"), QStringLiteral("7"),
                              QStringLiteral("6"), QStringLiteral("5"), QStringLiteral("4")}));
    }

    // Hand-edited or damaged files: what reads is kept, the rest is dropped, and the next write
    // leaves a clean file.
    void damagedFilesReadAsFarAsTheyCan_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("audio");   // expected audioLang
        QTest::addColumn<QStringList>("fav"); // expected pl.1.fav
        QTest::addColumn<bool>("adult");
        // Each value is valid JSON of the wrong type. It is not converted: the number does not
        // become a language, the single string does not become a list, and "yes" does not count as
        // true.
        QTest::newRow("mistyped values")
            << QByteArray("[\"audioLang\",12]\n[\"pl.1.fav\",\"x1\"]\n[\"showAdult\",\"yes\"]\n")
            << QStringLiteral("auto") << QStringList{} << false;
        // One wrong element discards the whole list, so x1 is not kept by itself.
        QTest::newRow("a list with a number in it")
            << QByteArray("[\"pl.1.fav\",[\"x1\",2]]\n[\"showAdult\",1]\n") << QStringLiteral("auto")
            << QStringList{} << false;
        QTest::newRow("truncated last line")
            << QByteArray("[\"audioLang\",\"en\"]\n[\"pl.1.fav\",[\"x1\",\"x2\"]]\n[\"showAdult\",tr")
            << QStringLiteral("en") << QStringList{QStringLiteral("x1"), QStringLiteral("x2")} << false;
        // The line after the broken one must still count, so reading can't stop at the first
        // error.
        QTest::newRow("a broken line in the middle")
            << QByteArray("[\"audioLang\",\"en\"]\n{oops\n[\"showAdult\",true]\n") << QStringLiteral("en")
            << QStringList{} << true;
        // A fixed formula gives the same bytes on each run. As 7919 is odd, 256 steps in a row
        // reach each byte value once, line breaks and zero bytes among them.
        QByteArray garbage(8192, '\0');
        for (int i = 0; i < garbage.size(); ++i)
            garbage[i] = char((i * 7919 + 13) % 256);
        QTest::newRow("binary garbage") << garbage << QStringLiteral("auto") << QStringList{} << false;
        QTest::newRow("an INI file") << QByteArray("[General]\naudioLang=en\n") << QStringLiteral("auto")
                                     << QStringList{} << false;
        // Both lines are well formed, yet "auto" is expected: a file of this size is not read at
        // all, not even its good first line.
        QByteArray big("[\"audioLang\",\"en\"]\n[\"pad\",\"");
        big.append(QByteArray(50 * 1024 * 1024, 'a'));
        big.append("\"]\n");
        QTest::newRow("50 MB") << big << QStringLiteral("auto") << QStringList{} << false;
    }
    void damagedFilesReadAsFarAsTheyCan() {
        QFETCH(QByteArray, content);
        QFETCH(QString, audio);
        QFETCH(QStringList, fav);
        QFETCH(bool, adult);
        const QString file = freshFile();
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QVERIFY(writeAll(file, content));
        auto store = std::make_shared<PrefsStore>(file);
        AppPrefs prefs(store);
        LibraryPrefs lib(store, 1);
        QCOMPARE(prefs.audioLang(), audio);
        QCOMPARE(lib.favorites(), fav);
        QCOMPARE(lib.showAdult(), adult);
        // Any successful write replaces the whole content. This one sets a key that none of the
        // rows contains, so the values checked before remain comparable afterwards.
        wait(prefs.setVodSort(QStringLiteral("az")));
        const QByteArray after = readAll(file);
        // Shows that the old content is gone: the garbage row alone had 8192 bytes and the big one
        // 50 MB.
        QVERIFY(after.size() < 4096);
        for (const QByteArray& line : after.split('\n')) {
            // The text ends with a line break, so split gives an empty last piece that is no
            // record.
            if (line.isEmpty()) continue;
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
            QVERIFY2(error.error == QJsonParseError::NoError && doc.isArray() && doc.array().size() == 2,
                     line.constData());
        }
        const AppPrefs again(std::make_shared<PrefsStore>(file));
        QCOMPARE(again.vodSort(), QStringLiteral("az"));
        // What could be read before the write must survive it, so the rewrite has to carry over
        // the good values and not only the one just set.
        QCOMPARE(again.audioLang(), audio);
    }

    void symlinkedFileIsFollowed() {
        // Unlike the secure store, a preferences file may be a link (a user's shared configuration).
        const QString file = freshFile();
        const QString target = tmp_.filePath(QStringLiteral("shared-prefs.jsonl"));
        // Written by the test itself, so the first read proves that the link is followed before
        // the store has written anything.
        QVERIFY(writeAll(target, "[\"audioLang\",\"en\"]\n"));
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QVERIFY(QFile::link(target, file));
        AppPrefs p(std::make_shared<PrefsStore>(file));
        QCOMPARE(p.audioLang(), QStringLiteral("en"));
        wait(p.setLiveSort(QStringLiteral("az")));
        // Replacing the file by renaming a new one onto this path would turn the link into a
        // regular file and leave the target with its old content.
        QVERIFY(QFileInfo(file).isSymLink());
        QVERIFY(readAll(target).contains("[\"liveSort\",\"az\"]"));
    }

    void failedWriteReachesTheCallerAndTheNextWriteRetries() {
        const QString file = freshFile();
        const QString dir = QFileInfo(file).absolutePath();
        // One store serves both objects, so a single later write can bring the failed changes of
        // either to disk.
        auto store = std::make_shared<PrefsStore>(file);
        AppPrefs p(store);
        LibraryPrefs lib(store, 5);
        wait(p.setAudioLang(QStringLiteral("en")));
        // Root ignores permissions; a file where the folder was makes every write fail.
        QVERIFY(QDir(dir).removeRecursively());
        QVERIFY(writeAll(dir, "not a folder"));
        QVERIFY_THROWS_EXCEPTION(StorageError, wait(p.setAudioLang(QStringLiteral("tr"))));
        QCOMPARE(p.audioLang(), QStringLiteral("tr")); // the change stays in memory
        // Setters of the playlist lists must report the failure just as the application settings
        // do, including the push that first builds a new list.
        QVERIFY_THROWS_EXCEPTION(StorageError, wait(lib.setFavorites({QStringLiteral("x9")})));
        QVERIFY_THROWS_EXCEPTION(StorageError, wait(lib.pushRecentChannel(QStringLiteral("x9"))));
        // Takes the obstacle away and makes the folder again, so the next write has a place to go.
        QVERIFY(QFile::remove(dir));
        QVERIFY(QDir().mkpath(dir));
        wait(p.setLiveSort(QStringLiteral("az"))); // succeeds again, and carries the earlier changes
        const AppPrefs again(std::make_shared<PrefsStore>(file));
        // "tr" was set by a write that failed, and only liveSort was set since. Finding it on disk
        // shows that a write stores the full state in memory, not just the latest change.
        QCOMPARE(again.audioLang(), QStringLiteral("tr"));
        QCOMPARE(again.liveSort(), QStringLiteral("az"));
        QCOMPARE(LibraryPrefs(std::make_shared<PrefsStore>(file), 5).favorites(),
                 QStringList{QStringLiteral("x9")});
    }

    void sharedStoreFollowsDataDir() {
        const QString dir = tmp_.filePath(QStringLiteral("profile"));
        // The override has to be in place before the shared store is dropped and made anew,
        // because the store's path comes from the data folder.
        setDataDirOverride(dir);
        PrefsStore::setShared(nullptr);
        // Without an argument, load uses the shared store, which at this point has to be created
        // for the new folder.
        AppPrefs p = wait(AppPrefs::load());
        QCOMPARE(p.store()->fileName(), dir + QStringLiteral("/prefs.jsonl"));
        wait(p.setAudioLang(QStringLiteral("en")));
        QVERIFY(QFile::exists(dir + QStringLiteral("/prefs.jsonl")));
        QCOMPARE(wait(LibraryPrefs::load(2)).playlistId(), qint64(2));
        // Puts the process-wide state back: both the store and the override would otherwise
        // outlive this test and point later code at its folder.
        PrefsStore::setShared(nullptr);
        setDataDirOverride(std::nullopt);
    }
};

// Starts the tests without a GUI application. Slots run in the order they are declared, so the
// test that touches shared state comes last.
QTEST_GUILESS_MAIN(TestPrefs)
#include "tst_prefs.moc"
