// SPDX-License-Identifier: GPL-3.0-or-later
#include "atomicfile.h"
#include "datadir.h"
#include "errors.h"
#include "filekv.h"
#include "securestore.h"
#include "storageerror.h"
#include "testsupport.h"

#include <QCoroTask>
#include <QMutex>
#include <atomic>
#include <thread>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using namespace velmor;
using namespace velmor::test;

// Drives the encrypted key-value file behind SecureStore, along with the data folder lookup and
// command line parsing, through Qt Test slots. Most cases build a FileSecureStore on a folder of
// their own, wrap it in FileKV and SecureStore where typed accessors are needed, and wait for the
// returned tasks. Opening a second store on the same folder stands for a later run of the program,
// since the two share nothing but secure.json. Stored values carry a prefix, "p:" for plain base64
// and "d:" for sealed, and many checks read the file directly to see which one was used. The
// shared FileKV, the data folder override and XDG_DATA_HOME are process-wide, so the cases that
// change them put them back.
class TestSecureStore : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    int n_ = 0;
    // Only a path is returned, for example d1/Velmor and then d2/Velmor under the temporary
    // folder. Neither level exists yet, so a test that writes a file there by hand calls mkpath
    // first, while the others rely on the store to create the folder. n_ keeps the number just
    // handed out.
    QString freshDir() { return tmp_.filePath(QStringLiteral("d%1/Velmor").arg(++n_)); }
    static std::shared_ptr<FileSecureStore> open(const QString& dir, DataProtection p) {
        return std::make_shared<FileSecureStore>(dir, std::move(p));
    }
    // Each call builds a new FileSecureStore, so nothing held in memory by an earlier store on the
    // same folder is visible. That is what makes a second call act as a restart.
    static SecureStore secureAt(const QString& dir, DataProtection p) {
        return SecureStore(std::make_shared<FileKV>(open(dir, std::move(p))));
    }
    // An exception raised inside the task comes out of wait, so callers can check for StorageError
    // around this helper as well as around a task of their own.
    static std::optional<QString> readNow(FileSecureStore& s, const QString& key) {
        return wait(s.read(key));
    }
    static void writeNow(FileSecureStore& s, const QString& key, const QString& value) {
        wait(s.write(key, value));
    }

private Q_SLOTS:
    // Each row gives a stored string and whether it decodes. An empty stored value and an
    // undecodable one both leave the expected text empty, so the "present" column is what tells
    // them apart.
    void decodeForms_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("p:") +
                                      QString::fromLatin1(QByteArray("Jeton ğüş").toBase64())
                               << true << QStringLiteral("Jeton ğüş");
        QTest::newRow("plain empty") << QStringLiteral("p:") << true << QString();
        QTest::newRow("other prefix")
            << QStringLiteral("x:") + QString::fromLatin1(QByteArray("a").toBase64()) << false << QString();
        QTest::newRow("no prefix") << QStringLiteral("YWJj") << false << QString();
        QTest::newRow("too short") << QStringLiteral("p") << false << QString();
        QTest::newRow("bad base64") << QStringLiteral("p:@@@") << false << QString();
        // The base64 is valid here, but the bytes 0xff and 0xfe can't occur in UTF-8, so the
        // refusal has to come from the text conversion.
        QTest::newRow("malformed utf-8")
            << QStringLiteral("p:") + QString::fromLatin1(QByteArray("\xff\xfe").toBase64()) << false
            << QString();
        // Sixty bytes get past a plain length check and have to fail on opening, while the eight
        // bytes of the next row fail as too short.
        QTest::newRow("sealed bytes that do not open")
            << QStringLiteral("d:") + QString::fromLatin1(QByteArray(60, 'z').toBase64()) << false
            << QString();
        QTest::newRow("sealed too short")
            << QStringLiteral("d:") + QString::fromLatin1(QByteArray(8, 'z').toBase64()) << false
            << QString();
    }
    void decodeForms() {
        QFETCH(QString, stored);
        QFETCH(bool, present);
        QFETCH(QString, expected);
        // The folder is never created: decode works on the string alone and needs no file.
        const FileSecureStore s(freshDir(), boxWith(fixedKey()));
        const std::optional<QString> got = s.decode(stored);
        QCOMPARE(got.has_value(), present);
        if (present) QCOMPARE(*got, expected);
    }

    void sealedFormRoundTripsWithFreshNonce() {
        const QString dir = freshDir();
        auto s = open(dir, boxWith(fixedKey()));
        // The same text is sealed twice with the same key, so any difference between the results
        // comes from the nonce. Equal results would reveal that two stored values match.
        const QString a = s->encode(QStringLiteral("gizli"));
        const QString b = s->encode(QStringLiteral("gizli"));
        QVERIFY(a.startsWith(QLatin1String("d:")));
        QVERIFY(a != b); // a fresh nonce each time
        QCOMPARE(s->decode(a), QStringLiteral("gizli"));
        // Another key (another account or machine) cannot open it.
        const FileSecureStore other(dir, boxWith(fixedKey('o')));
        QVERIFY(!other.decode(a).has_value());
        // Without protection it is not readable either, and plain values still are.
        const FileSecureStore none(dir, noProtection());
        QVERIFY(!none.decode(a).has_value());
        // With no protection encode falls back to the plain form, and the non-ASCII letters check
        // that the text passes through base64 as UTF-8.
        QCOMPARE(none.decode(none.encode(QStringLiteral("açık"))), QStringLiteral("açık"));
    }

    void failingProtectionStoresPlain_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("protect gives nothing") << 0;
        QTest::newRow("protect throws") << 1;
        QTest::newRow("key source gives nothing") << 2;
        QTest::newRow("key of the wrong size") << 3;
    }
    // Four ways for sealing to fail must all end the same way: the write succeeds and the value is
    // stored in the "p:" form rather than being lost or raising an error.
    void failingProtectionStoresPlain() {
        QFETCH(int, kind);
        DataProtection p;
        switch (kind) {
        case 0:
            p = noProtection();
            break;
        case 1:
            p.protect = [](const QByteArray&) -> std::optional<QByteArray> {
                throw std::runtime_error("no library");
            };
            // Opening throws as well, so the read further down can succeed only because a plain
            // value never goes through unprotect.
            p.unprotect = p.protect;
            break;
        case 2:
            p = boxWith([]() -> std::optional<QByteArray> { return std::nullopt; });
            break;
        case 3:
            // Sixteen bytes, where the working key sources in these tests give 32. A key of the
            // wrong length has to count as no key.
            p = boxWith([]() -> std::optional<QByteArray> { return QByteArray(16, 'k'); });
            break;
        }
        const QString dir = freshDir();
        auto s = open(dir, p);
        writeNow(*s, QStringLiteral("api_token"), QStringLiteral("tok-1"));
        // The file is parsed directly rather than through the store, because the point is the
        // stored form and not just the value that comes back.
        const QJsonObject file = QJsonDocument::fromJson(readAll(s->file())).object();
        QCOMPARE(file.value(QLatin1String("api_token")).toString(),
                 QStringLiteral("p:") + QString::fromLatin1(QByteArray("tok-1").toBase64()));
        QCOMPARE(readNow(*s, QStringLiteral("api_token")), QStringLiteral("tok-1"));
        // A later run with protection reads the plain value too.
        auto protectedRun = open(dir, boxWith(fixedKey()));
        // The prefix of the stored value decides how it is decoded, not the protection in force
        // now, so values written before a key was available stay readable.
        QCOMPARE(readNow(*protectedRun, QStringLiteral("api_token")), QStringLiteral("tok-1"));
    }

    void fileIsCompactOrderedAndPrivate() {
        const QString dir = freshDir();
        auto s = open(dir, boxWith(fixedKey()));
        writeNow(*s, QStringLiteral("b"), QStringLiteral("1"));
        writeNow(*s, QStringLiteral("a"), QStringLiteral("2"));
        writeNow(*s, QStringLiteral("b"), QStringLiteral("3")); // rewriting keeps its first place
        const QByteArray text = readAll(s->file());
        // Base64 contains neither spaces nor newlines, so any found here would come from the JSON
        // layout.
        QVERIFY(!text.contains(' ') && !text.contains('\n'));
        // The order is taken from the raw text because QJsonObject sorts its keys and would report
        // a before b whatever the file says.
        QCOMPARE(memberOrder(text), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(dir).constData(), &st), 0);
        // The mask drops the file type bits that stat returns in the same field, leaving the
        // permissions: owner only, for the folder and then for the file.
        QCOMPARE(int(st.st_mode & 0777), 0700);
        QCOMPARE(::stat(QFile::encodeName(s->file()).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        // No temporary file left beside it.
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(s->file()).fileName()});
        // A second run reads what the first wrote.
        auto again = open(dir, boxWith(fixedKey()));
        QCOMPARE(readNow(*again, QStringLiteral("b")), QStringLiteral("3"));
        QCOMPARE(readNow(*again, QStringLiteral("a")), QStringLiteral("2"));
        QVERIFY(!readNow(*again, QStringLiteral("never")).has_value());
    }

    void badValueLeavesOtherKeysReadable() {
        const QString dir = freshDir();
        QVERIFY(QDir().mkpath(dir));
        auto writer = open(dir, boxWith(fixedKey()));
        const QString good = writer->encode(QStringLiteral("kod-7"));
        // Four entries with different fates: a properly sealed one, one with the unknown prefix
        // "q:", one marked sealed that does not open, and a plain one where eDEy decodes to x12.
        // The bad entries sit between the good ones, so giving up at the first bad value would
        // lose last_channel.
        const QByteArray file = "{\"device_code\":\"" + good.toLatin1() +
                                "\",\"api_token\":\"q:YQ==\","
                                "\"device_key\":\"d:" +
                                QByteArray(50, 'A') + "\",\"last_channel\":\"p:eDEy\"}";
        QVERIFY(writeAll(dir + QStringLiteral("/secure.json"), file));
        SecureStore s = secureAt(dir, boxWith(fixedKey()));
        QCOMPARE(wait(s.deviceCode()), QStringLiteral("kod-7"));
        // A key is available here, so a value that can't be decoded reads as absent. With the key
        // missing, reading a sealed value raises StorageError instead, as
        // sealedValuesSurviveAMissingKey checks.
        QVERIFY(!wait(s.apiToken()).has_value());
        QVERIFY(!wait(s.deviceKey()).has_value());
        QCOMPARE(wait(s.lastChannelId()), QStringLiteral("x12"));
    }

    void damagedFilesLoadEmptyAndAreReplaced_data() {
        QTest::addColumn<QString>("kind");
        for (const char* k : {"truncated", "not an object", "a value of another type", "binary garbage",
                              "empty", "50 MB", "symlink", "folder", "fifo"})
            QTest::newRow(k) << QString::fromLatin1(k);
    }
    // Puts something unusable at the path of secure.json, then expects an empty load followed by a
    // write that replaces it. The folder row is the exception, as a file can't take its place.
    void damagedFilesLoadEmptyAndAreReplaced() {
        QFETCH(QString, kind);
        const QString dir = freshDir();
        QVERIFY(QDir().mkpath(dir));
        const QString path = dir + QStringLiteral("/secure.json");
        // A value that decodes without any key. Where it is planted under "a" in readable JSON,
        // finding "a" absent shows that the file as a whole was refused, not just one entry.
        const QString plainA = QStringLiteral("p:") + QString::fromLatin1(QByteArray("old").toBase64());
        // n_ still holds the number freshDir has just used, so the name is unique to the row, and
        // the file lies outside the store's folder.
        const QString target = tmp_.filePath(QStringLiteral("target-%1").arg(n_));
        if (kind == QLatin1String("truncated"))
            QVERIFY(writeAll(path, "{\"a\":\"" + plainA.toLatin1() + "\",\"b\":\"p:"));
        else if (kind == QLatin1String("not an object"))
            QVERIFY(writeAll(path, "[\"" + plainA.toLatin1() + "\"]"));
        else if (kind == QLatin1String("a value of another type"))
            QVERIFY(writeAll(path, "{\"a\":\"" + plainA.toLatin1() + "\",\"b\":12}"));
        else if (kind == QLatin1String("binary garbage")) {
            QByteArray g(4096, '\0');
            for (auto& c : g)
                c = char(QRandomGenerator::global()->bounded(256));
            QVERIFY(writeAll(path, g));
        } else if (kind == QLatin1String("empty"))
            QVERIFY(writeAll(path, {}));
        else if (kind == QLatin1String("50 MB")) {
            // Apart from its size this is well-formed JSON with a readable "a", so the empty load
            // expected below comes down to the size.
            QByteArray big = "{\"a\":\"" + plainA.toLatin1() + "\",\"pad\":\"p:";
            big.append(QByteArray(50 * 1024 * 1024, 'A'));
            big.append("\"}");
            QVERIFY(writeAll(path, big));
        } else if (kind == QLatin1String("symlink")) {
            // The target holds content that would load normally, so the empty result depends on
            // the path being a link.
            QVERIFY(writeAll(target, "{\"a\":\"" + plainA.toLatin1() + "\"}"));
            QVERIFY(QFile::link(target, path));
        } else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

        // In the fifo row nothing ever opens the other end, so an ordinary blocking open for
        // reading would hang the test here instead of giving an empty load.
        auto s = open(dir, noProtection());
        QVERIFY(!readNow(*s, QStringLiteral("a")).has_value());
        if (kind == QLatin1String("folder")) {
            // Nothing can replace a folder: the write fails, the value stays in memory for this run.
            QVERIFY_THROWS_EXCEPTION(StorageError, writeNow(*s, QStringLiteral("c"), QStringLiteral("new")));
            QCOMPARE(readNow(*s, QStringLiteral("c")), QStringLiteral("new"));
            return;
        }
        writeNow(*s, QStringLiteral("c"), QStringLiteral("new"));
        const QFileInfo info(path);
        // isFile follows links and is also true for a link to a regular file, so isSymLink has to
        // be checked separately.
        QVERIFY(info.isFile() && !info.isSymLink());
        const QJsonObject after = QJsonDocument::fromJson(readAll(path)).object();
        // Only the new key is expected: "a" from the refused content must not be carried into the
        // replacement.
        QCOMPARE(after.keys(), QStringList{QStringLiteral("c")});
        QCOMPARE(open(dir, noProtection())->decode(after.value(QLatin1String("c")).toString()),
                 QStringLiteral("new"));
        if (kind == QLatin1String("symlink")) // the link is replaced, its target left alone
            QCOMPARE(readAll(target), "{\"a\":\"" + plainA.toLatin1() + "\"}");
    }

    // A regular file sits where the parent folder should be, so creating the store's folder fails
    // until that file is removed. The test covers both the error reaching each caller and what the
    // store keeps in memory meanwhile.
    void writeErrorReachesCallerAndLaterWritesRun() {
        const QString base = tmp_.filePath(QStringLiteral("blocked%1").arg(++n_));
        QVERIFY(writeAll(base, "a file where the folder's parent should be"));
        const QString dir = base + QStringLiteral("/Velmor");
        auto s = open(dir, noProtection());
        // Issued back to back: the first fails, the second still runs (and fails the same way).
        auto first = s->write(QStringLiteral("a"), QStringLiteral("1"));
        auto second = s->write(QStringLiteral("b"), QStringLiteral("2"));
        QVERIFY_THROWS_EXCEPTION(StorageError, wait(first));
        QVERIFY_THROWS_EXCEPTION(StorageError, wait(second));
        // The failed write still took effect in memory, so the running program goes on seeing its
        // own value.
        QCOMPARE(readNow(*s, QStringLiteral("a")), QStringLiteral("1"));
        // Once the folder can be made, the next write stores everything the run holds.
        QVERIFY(QFile::remove(base));
        // Writing "c" saves the full set held in memory, which is why "a" and "b" reach the file
        // too, in the order they were first written.
        writeNow(*s, QStringLiteral("c"), QStringLiteral("3"));
        const QByteArray text = readAll(s->file());
        QCOMPARE(memberOrder(text),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    }

    // Two writers of one file (two threads here, two processes in the field): each write goes
    // through a temporary file of its own, so none removes or renames another's.
    void twoWritersOfOneFileBothSucceed() {
        const QString dir = freshDir();
        QVERIFY(QDir().mkpath(dir));
        const QString path = dir + QStringLiteral("/secure.json");
        // Both threads count into this. The text of the first failure is kept under the mutex, and
        // the main thread reads it only after both joins.
        std::atomic<int> failures{0};
        QString firstFailure;
        QMutex lock;
        const auto writer = [&](char c) {
            for (int i = 0; i < 300; ++i) {
                try {
                    // Each writer fills the whole 4096 bytes with its own letter, so a mixture of
                    // two writes or a shortened one would match neither comparison at the end.
                    atomicfile::replace(path, QByteArray(4096, c));
                } catch (const StorageError& e) {
                    // The increment returns the old count, so just one thread sees zero and
                    // records its message, even if both fail at once.
                    if (failures++ == 0) {
                        QMutexLocker locker(&lock);
                        firstFailure = e.message();
                    }
                }
            }
        };
        std::thread a(writer, 'a'), b(writer, 'b');
        a.join();
        b.join();
        QVERIFY2(failures == 0, qPrintable(QStringLiteral("%1 of 600 writes failed: %2").arg(failures).arg(firstFailure)));
        const QByteArray last = readAll(path);
        QVERIFY(last == QByteArray(4096, 'a') || last == QByteArray(4096, 'b'));
        // After 600 replacements only the target may remain; a leftover temporary file, hidden or
        // not, would show up in this list.
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("secure.json")});
    }

    // All five operations are issued before any is waited for. They have to finish in that order,
    // and each read has to see the writes issued before it and none issued after.
    void operationsCompleteInIssueOrder() {
        const QString dir = freshDir();
        auto s = open(dir, boxWith(fixedKey()));
        QStringList done;
        auto w1 = s->write(QStringLiteral("first"), QStringLiteral("1"));
        auto r1 = s->read(QStringLiteral("first"));
        auto w2 = s->write(QStringLiteral("second"), QStringLiteral("2"));
        auto w3 = s->write(QStringLiteral("first"), QStringLiteral("1b"));
        auto r2 = s->read(QStringLiteral("first"));
        std::optional<QString> seen1, seen2;
        // The callbacks write into locals by reference, so the function has to stay until all five
        // have run. The QTRY_COMPARE below waits for that while running the event loop.
        w1.then([&] { done << QStringLiteral("w1"); });
        r1.then([&](std::optional<QString> v) { seen1 = v, done << QStringLiteral("r1"); });
        w2.then([&] { done << QStringLiteral("w2"); });
        w3.then([&] { done << QStringLiteral("w3"); });
        r2.then([&](std::optional<QString> v) { seen2 = v, done << QStringLiteral("r2"); });
        QTRY_COMPARE(done.size(), 5);
        QCOMPARE(done, (QStringList{QStringLiteral("w1"), QStringLiteral("r1"), QStringLiteral("w2"),
                                    QStringLiteral("w3"), QStringLiteral("r2")}));
        // The write of "1b" was already issued when this read ran, yet the read gives "1", because
        // it takes its turn ahead of that write. The later read gives "1b".
        QCOMPARE(seen1, QStringLiteral("1"));
        QCOMPARE(seen2, QStringLiteral("1b"));
        auto again = open(dir, boxWith(fixedKey()));
        QCOMPARE(readNow(*again, QStringLiteral("second")), QStringLiteral("2"));
        QCOMPARE(memberOrder(readAll(s->file())),
                 (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    }

    void hardwareIdIsCreatedOnceAndKept() {
        const QString dir = freshDir();
        SecureStore s = secureAt(dir, boxWith(fixedKey()));
        // Two callers racing on an empty store get the same identifier.
        auto a = s.hardwareId();
        auto b = s.hardwareId();
        const QString idA = wait(a);
        const QString idB = wait(b);
        QCOMPARE(idA, idB);
        // The random UUID layout in lower case: the third group starts with the version digit 4
        // and the fourth with 8, 9, a or b.
        static const QRegularExpression v4(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        QVERIFY2(v4.match(idA).hasMatch(), qPrintable(idA));
        QVERIFY(QJsonDocument::fromJson(readAll(dir + QStringLiteral("/secure.json")))
                    .object()
                    .contains(u"hw_id"));
        SecureStore restarted = secureAt(dir, boxWith(fixedKey()));
        QCOMPARE(wait(restarted.hardwareId()), idA);
        // An empty folder on the same machine gives another identifier, so it belongs to the
        // stored file and is not worked out from the hardware.
        QVERIFY(wait(secureAt(freshDir(), noProtection()).hardwareId()) != idA);
    }

    // A keyring that does not answer for a while: sealed values are neither taken for absent nor
    // overwritten, and they read back once the key is there again.
    void sealedValuesSurviveAMissingKey() {
        const QString dir = freshDir();
        SecureStore first = secureAt(dir, boxWith(fixedKey()));
        const QString id = wait(first.hardwareId());
        wait(first.setApiToken(QStringLiteral("jeton-1")));
        const QString file = dir + QStringLiteral("/secure.json");
        // The exact bytes are kept for comparison. Sealing uses a fresh nonce, so even rewriting
        // the same values sealed again would change them.
        const QByteArray before = readAll(file);
        QVERIFY(before.contains("\"hw_id\":\"d:"));

        // The flag and the counter are held through shared pointers, so the test can still change
        // and read them after the lambda has been copied into the store.
        auto keyUp = std::make_shared<bool>(false);
        auto asked = std::make_shared<int>(0);
        SecureStore s = secureAt(dir, boxWith([keyUp, asked]() -> std::optional<QByteArray> {
                                     ++*asked;
                                     if (!*keyUp) return std::nullopt;
                                     return QByteArray(32, 'k');
                                 }));
        QVERIFY_THROWS_EXCEPTION(StorageError, wait(s.apiToken()));
        // Taking the sealed identifier for absent would create a new one and overwrite the real
        // one, so the call has to fail instead.
        QVERIFY_THROWS_EXCEPTION(StorageError, wait(s.hardwareId()));
        // A missing key does not always mean falling back to the plain form: api_token already
        // holds a sealed value here, so the write is refused rather than replacing it.
        QVERIFY_THROWS_EXCEPTION(StorageError, wait(s.setApiToken(QStringLiteral("jeton-2"))));
        QCOMPARE(readAll(file), before);
        QCOMPARE(*asked, 3); // every operation asked again

        *keyUp = true;
        QCOMPARE(wait(s.hardwareId()), id);
        // The value is still jeton-1, so the refused write of jeton-2 left nothing behind in
        // memory either.
        QCOMPARE(wait(s.apiToken()), QStringLiteral("jeton-1"));
        QCOMPARE(readAll(file), before);

        // Sealed under another key while a key is there: absent, as for any value that does not open.
        SecureStore stranger = secureAt(dir, boxWith(fixedKey('o')));
        QCOMPARE(wait(stranger.apiToken()), std::nullopt);
    }

    // The key source fails on the first call and works from the second. The first write therefore
    // goes out plain and the next one sealed, in the same store without reopening it.
    void aFailedKeyFetchIsNotKept() {
        const QString dir = freshDir();
        auto calls = std::make_shared<int>(0);
        auto s = open(dir, boxWith([calls]() -> std::optional<QByteArray> {
                          if (++*calls == 1) return std::nullopt;
                          return QByteArray(32, 'k');
                      }));
        writeNow(*s, QStringLiteral("api_token"), QStringLiteral("ilk"));
        writeNow(*s, QStringLiteral("last_channel"), QStringLiteral("42"));
        const QJsonObject stored = QJsonDocument::fromJson(readAll(s->file())).object();
        QVERIFY(stored.value(QLatin1String("api_token")).toString().startsWith(QLatin1String("p:")));
        QVERIFY(stored.value(QLatin1String("last_channel")).toString().startsWith(QLatin1String("d:")));
        QCOMPARE(readNow(*s, QStringLiteral("last_channel")), QStringLiteral("42"));
        // One failed fetch and one good one. The read just above needed the key as well but used
        // the one already held, so the count stays at two.
        QCOMPARE(*calls, 2); // kept once it came
    }

    void activePlaylistId_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("present");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("integer") << QStringLiteral("12") << true << qint64(12);
        QTest::newRow("negative") << QStringLiteral("-3") << true << qint64(-3);
        // This is 2 to the power 53 plus 1, which a double can't hold. Parsing by way of a double
        // would give a number ending in 992.
        QTest::newRow("large") << QStringLiteral("9007199254740993") << true << qint64(9007199254740993LL);
        QTest::newRow("trailing letters") << QStringLiteral("12a") << false << qint64(0);
        QTest::newRow("blank around") << QStringLiteral(" 12") << false << qint64(0);
        QTest::newRow("fraction") << QStringLiteral("1.5") << false << qint64(0);
        QTest::newRow("empty") << QString() << false << qint64(0);
        QTest::newRow("sign only") << QStringLiteral("-") << false << qint64(0);
        // Twenty digits, above the signed 64-bit maximum of 9223372036854775807. Overflow has to
        // give absent, not a clamped or wrapped number.
        QTest::newRow("beyond 64 bits") << QStringLiteral("99999999999999999999") << false << qint64(0);
    }
    void activePlaylistId() {
        QFETCH(QString, stored);
        QFETCH(bool, present);
        QFETCH(qint64, expected);
        const QString dir = freshDir();
        auto fs = open(dir, noProtection());
        // Writing through the lower store puts in text that the typed setter, which takes a
        // number, could not produce. The SecureStore below shares this same store object.
        writeNow(*fs, QStringLiteral("active_playlist"), stored);
        SecureStore s(std::make_shared<FileKV>(fs));
        const std::optional<qint64> got = wait(s.activePlaylistId());
        QCOMPARE(got.has_value(), present);
        if (present) QCOMPARE(*got, expected);
    }

    void typedValuesRoundTrip() {
        const QString dir = freshDir();
        SecureStore s = secureAt(dir, boxWith(fixedKey()));
        // Before anything is stored, a single value reads as absent, while the playlist cache
        // reads as an empty list and does not throw.
        QVERIFY(!wait(s.activePlaylistId()).has_value());
        QVERIFY(wait(s.cachedPlaylists()).isEmpty());
        wait(s.setApiToken(QStringLiteral("bearer-ü")));
        wait(s.setDevice(QStringLiteral("AB12CD"), QStringLiteral("key-9")));
        wait(s.setActivePlaylistId(42));
        wait(s.setLastChannelId(QStringLiteral("x1001")));
        // The first source sets only some of its fields and the second fills in the type and login
        // too, so the comparison at the end covers both defaults and set values.
        PlaylistSource m3u;
        m3u.id = 3;
        m3u.name = QStringLiteral("Ev listesi");
        m3u.url = QStringLiteral("http://127.0.0.1/list.m3u");
        PlaylistSource panel;
        panel.id = 4;
        panel.name = QStringLiteral("Panel");
        panel.type = SourceType::xtream;
        panel.url = QStringLiteral("http://127.0.0.1:8080");
        panel.username = QStringLiteral("kullanıcı");
        panel.password = QStringLiteral("şifre");
        wait(s.cachePlaylists({m3u, panel}));

        const QByteArray file = readAll(dir + QStringLiteral("/secure.json"));
        QVERIFY(!file.contains("bearer") && !file.contains("key-9"));
        // Members appear in the order of the setter calls above, with setDevice adding device_code
        // before device_key.
        QCOMPARE(memberOrder(file),
                 (QStringList{QStringLiteral("api_token"), QStringLiteral("device_code"),
                              QStringLiteral("device_key"), QStringLiteral("active_playlist"),
                              QStringLiteral("last_channel"), QStringLiteral("playlists")}));
        // A new store on the same folder, so everything compared below has been sealed, written,
        // read and opened again.
        SecureStore r = secureAt(dir, boxWith(fixedKey()));
        QCOMPARE(wait(r.apiToken()), QStringLiteral("bearer-ü"));
        QCOMPARE(wait(r.deviceCode()), QStringLiteral("AB12CD"));
        QCOMPARE(wait(r.deviceKey()), QStringLiteral("key-9"));
        QCOMPARE(wait(r.activePlaylistId()), qint64(42));
        QCOMPARE(wait(r.lastChannelId()), QStringLiteral("x1001"));
        QCOMPARE(wait(r.cachedPlaylists()), (QList<PlaylistSource>{m3u, panel}));
    }

    void cachedPlaylistsRejectsOtherText_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not json") << QStringLiteral("[{");
        QTest::newRow("an object") << QStringLiteral("{}");
        QTest::newRow("an element that is not an object") << QStringLiteral("[1]");
        QTest::newRow("an object without a name") << QStringLiteral("[{\"id\":1,\"url\":\"u\"}]");
    }
    // Text that opens but has the wrong shape raises an error, unlike a value that can't be
    // decoded, which reads as absent. An empty list here would hide the damage.
    void cachedPlaylistsRejectsOtherText() {
        QFETCH(QString, stored);
        auto fs = open(freshDir(), noProtection());
        writeNow(*fs, QStringLiteral("playlists"), stored);
        SecureStore s(std::make_shared<FileKV>(fs));
        bool threw = false;
        // Either exception type counts, since bad syntax and a wrong element type are different
        // errors. QVERIFY_THROWS_EXCEPTION accepts just one type, hence the flag.
        try {
            wait(s.cachedPlaylists());
        } catch (const FormatError&) {
            threw = true;
        } catch (const TypeError&) {
            threw = true;
        }
        QVERIFY(threw);
    }

    void sharedStoreUsesDataDirOverride() {
        const QString dir = freshDir();
        setDataDirOverride(dir);
        // Drops any shared instance from earlier, so the next shared() call builds one that picks
        // up the override set just before.
        FileKV::setShared(nullptr);
        auto kv = FileKV::shared();
        QCOMPARE(kv->store().file(), dir + QStringLiteral("/secure.json"));
        QCOMPARE(FileKV::shared().get(), kv.get());
        // Replace the platform protection (no Secret Service in this test) before the first use.
        FileKV::setShared(std::make_shared<FileKV>(open(dir, boxWith(fixedKey()))));
        // Two separate default-built SecureStore objects, one writing and one reading, meet
        // through the shared FileKV.
        wait(SecureStore().setLastChannelId(QStringLiteral("m7")));
        QCOMPARE(wait(SecureStore().lastChannelId()), QStringLiteral("m7"));
        QVERIFY(QFile::exists(dir + QStringLiteral("/secure.json")));
        // Both settings outlive this test, so they are cleared for the cases that run after it.
        FileKV::setShared(nullptr);
        setDataDirOverride(std::nullopt);
    }

    void dataDirDefaults_data() {
        QTest::addColumn<QByteArray>("xdg");
        QTest::addColumn<QString>("expected");
        QTest::newRow("XDG_DATA_HOME") << QByteArray("/srv/data") << QStringLiteral("/srv/data/Velmor");
        QTest::newRow("unset") << QByteArray() << QDir::homePath() + QStringLiteral("/.local/share/Velmor");
        QTest::newRow("relative is ignored")
            << QByteArray("rel/data") << QDir::homePath() + QStringLiteral("/.local/share/Velmor");
    }
    // The variable is changed only around the call and restored before the comparison, because a
    // failing QCOMPARE returns at once and would leave the changed value to later tests.
    void dataDirDefaults() {
        QFETCH(QByteArray, xdg);
        QFETCH(QString, expected);
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        if (xdg.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", xdg);
        const QString got = defaultDataDir();
        if (saved.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", saved);
        QCOMPARE(got, expected);
    }

    void dataDirArgument_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected"); // empty: absent
        QTest::newRow("separate") << QStringList{QStringLiteral("--data-dir"), QStringLiteral("/tmp/p1")}
                                  << QStringLiteral("/tmp/p1");
        // The joined form also checks that the trailing slash is dropped: /tmp/p2/ becomes
        // /tmp/p2.
        QTest::newRow("joined") << QStringList{QStringLiteral("--data-dir=/tmp/p2/")}
                                << QStringLiteral("/tmp/p2");
        QTest::newRow("missing value") << QStringList{QStringLiteral("--data-dir")} << QString();
        QTest::newRow("empty value") << QStringList{QStringLiteral("--data-dir=")} << QString();
        QTest::newRow("absent") << QStringList{QStringLiteral("--other")} << QString();
        QTest::newRow("relative made absolute")
            << QStringList{QStringLiteral("--data-dir"), QStringLiteral("rel")}
            << QDir::current().absoluteFilePath(QStringLiteral("rel"));
    }
    void dataDirArgument() {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        const std::optional<QString> got = velmor::dataDirArgument(args);
        // An absent result is turned into the empty string that the rows use for it.
        QCOMPARE(got.value_or(QString()), expected);
    }

    // What a desktop's "open with" hands over: files, never options or the data folder.
    void fileArguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << QStringList{} << QStringList{};
        QTest::newRow("one file") << QStringList{QStringLiteral("/tmp/a b.m3u")}
                                  << QStringList{QStringLiteral("/tmp/a b.m3u")};
        // The separate form uses up the argument after it, so /tmp/p is skipped and only
        // /tmp/x.m3u remains. In the next row the value is joined to the option, so nothing after
        // it is skipped.
        QTest::newRow("data dir value is not a file")
            << QStringList{QStringLiteral("--data-dir"), QStringLiteral("/tmp/p"), QStringLiteral("/tmp/x.m3u")}
            << QStringList{QStringLiteral("/tmp/x.m3u")};
        QTest::newRow("options skipped")
            << QStringList{QStringLiteral("--verbose"), QStringLiteral("--data-dir=/tmp/p"),
                           QStringLiteral("/tmp/x.m3u"), QStringLiteral("/tmp/y.m3u")}
            << QStringList{QStringLiteral("/tmp/x.m3u"), QStringLiteral("/tmp/y.m3u")};
        QTest::newRow("relative made absolute")
            << QStringList{QStringLiteral("liste.m3u")}
            << QStringList{QDir::current().absoluteFilePath(QStringLiteral("liste.m3u"))};
    }
    void fileArguments() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, expected);
        QCOMPARE(velmor::fileArguments(args), expected);
    }

    // A writer killed at a random moment leaves the old or the new content, and the next run can
    // read it and write again.
    void interruptedWriteKeepsOldOrNew_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("secure store") << QStringLiteral("secure");
        QTest::newRow("preferences") << QStringLiteral("prefs");
    }
    // A real process is killed, because only that stops a write at an arbitrary point with no
    // cleanup code running. The twelve rounds share one folder, so each new writer also has to
    // cope with what the killed one left.
    void interruptedWriteKeepsOldOrNew() {
        QFETCH(QString, mode);
        // A separate program that must lie beside the test binary. It takes the mode and the
        // folder, writes numbers and prints each one on a line; with "-read" added to the mode it
        // prints the number it finds.
        const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/persist_writer");
        QVERIFY2(QFileInfo(helper).isExecutable(), qPrintable(helper));
        const QString dir = freshDir();
        for (int round = 0; round < 12; ++round) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(helper, {mode, dir});
            QVERIFY(child.waitForStarted());
            // Let it complete a few writes, then kill it somewhere inside one.
            qint64 lastDone = -1;
            QByteArray pending;
            // Between 3 and 8 reports, so the kill doesn't come after the same number of writes
            // each round.
            const int wanted = 3 + QRandomGenerator::global()->bounded(6);
            QElapsedTimer timer;
            timer.start();
            int reported = 0;
            // Reads in slices of at most 200 ms with a limit of 20 seconds overall, so a writer
            // that hangs fails the check below instead of blocking the run.
            while (reported < wanted && timer.elapsed() < 20000) {
                child.waitForReadyRead(200);
                pending += child.readAllStandardOutput();
                qsizetype nl;
                // Only complete lines count. If "4\n5\n6" has arrived, lastDone becomes 5 and the
                // "6" stays in pending until its newline comes.
                while ((nl = pending.indexOf('\n')) >= 0) {
                    lastDone = pending.left(nl).toLongLong();
                    pending.remove(0, nl + 1);
                    ++reported;
                }
            }
            QVERIFY2(reported >= wanted,
                     qPrintable(QStringLiteral("round %1: the writer reported %2 of %3 writes")
                                    .arg(round)
                                    .arg(reported)
                                    .arg(wanted)));
            // A pause of 0 to 2999 microseconds moves the kill to a different point within a
            // write.
            QThread::usleep(QRandomGenerator::global()->bounded(3000));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished());
            // Reports printed before the kill may still be in the pipe. Without reading them
            // lastDone would lag behind, and a correct file could look more than one write ahead.
            pending += child.readAllStandardOutput();
            qsizetype nl;
            while ((nl = pending.indexOf('\n')) >= 0) {
                lastDone = pending.left(nl).toLongLong();
                pending.remove(0, nl + 1);
            }
            // What the next run finds: the last completed value, or the one being written.
            QProcess reader;
            reader.start(helper, {mode + QStringLiteral("-read"), dir});
            QVERIFY(reader.waitForFinished(20000));
            QCOMPARE(reader.exitCode(), 0);
            const qint64 found = reader.readAllStandardOutput().trimmed().toLongLong();
            // One more than lastDone is allowed because the kill can fall after the new content is
            // in place but before its number is printed. Anything lower means a finished write was
            // lost, and a damaged value would not match either number.
            QVERIFY2(
                found == lastDone || found == lastDone + 1,
                qPrintable(QStringLiteral("found %1 after %2 completed writes").arg(found).arg(lastDone)));
        }
    }
};

// Provides a main with a QCoreApplication and no GUI, which the event loop waits and
// applicationDirPath need. The moc output is included below because the Q_OBJECT class is defined
// in a source file rather than a header.
QTEST_GUILESS_MAIN(TestSecureStore)
#include "tst_securestore.moc"
