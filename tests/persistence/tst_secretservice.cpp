// The protection of the secure store against a real Secret Service (a private gnome-keyring started
// by tests/services.d/40-keyring.sh), and without one.
#include "datadir.h"
#include "filekv.h"
#include "securestore.h"
#include "testsupport.h"

#include <QTest>

using namespace velmor;
using namespace velmor::test;

class TestSecretService : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    static bool expectService() {
        return qEnvironmentVariable("VELMOR_EXPECT_SECRET_SERVICE") != QLatin1String("0");
    }
    void needService() {
        if (qEnvironmentVariable("VELMOR_SECRET_SERVICE") != QLatin1String("1")) {
            const QString why = qEnvironmentVariable("VELMOR_SECRET_SERVICE_SKIP");
            QSKIP(qPrintable(
                QStringLiteral("no Secret Service for this test: %1")
                    .arg(why.isEmpty() ? QStringLiteral("not run through tests/with-services") : why)));
        }
    }

private Q_SLOTS:
    void valuesAreSealedWithTheKeptKey() {
        if (!expectService()) QSKIP("this run checks the path without a Secret Service");
        needService();
        const std::optional<QByteArray> key = secretServiceKey()();
        QVERIFY2(key.has_value(), "the Secret Service answered the script but gave no key");
        QCOMPARE(key->size(), 32);
        QCOMPARE(secretServiceKey()(), key); // created once, then found

        const QString dir = tmp_.filePath(QStringLiteral("real"));
        setDataDirOverride(dir);
        FileKV::setShared(nullptr);
        {
            SecureStore store; // the process-wide store with this platform's protection
            wait(store.setApiToken(QStringLiteral("gerçek-jeton")));
            QCOMPARE(wait(store.apiToken()), QStringLiteral("gerçek-jeton"));
        }
        const QJsonObject file =
            QJsonDocument::fromJson(readAll(dir + QStringLiteral("/secure.json"))).object();
        const QString stored = file.value(QLatin1String("api_token")).toString();
        QVERIFY2(stored.startsWith(QLatin1String("d:")), qPrintable(stored));
        QVERIFY(!readAll(dir + QStringLiteral("/secure.json")).contains("jeton"));

        // A later run: a new box asks the Secret Service for the key again and opens the value.
        auto reopened = std::make_shared<FileSecureStore>(
            dir, SecretBox::protection(std::make_shared<SecretBox>(secretServiceKey())));
        QCOMPARE(wait(reopened->read(QStringLiteral("api_token"))), QStringLiteral("gerçek-jeton"));
        // Another key cannot.
        const FileSecureStore stranger(dir, boxWith(fixedKey('s')));
        QVERIFY(!stranger.decode(stored).has_value());
        FileKV::setShared(nullptr);
        setDataDirOverride(std::nullopt);
    }

    void withoutAServiceValuesAreStoredPlain() {
        if (expectService()) QSKIP("runs in tst_nosecretservice, with no session bus");
        QElapsedTimer t;
        t.start();
        const QString dir = tmp_.filePath(QStringLiteral("none"));
        auto store = std::make_shared<FileSecureStore>(dir, platformProtection());
        wait(store->write(QStringLiteral("api_token"), QStringLiteral("düz")));
        QCOMPARE(wait(store->read(QStringLiteral("api_token"))), QStringLiteral("düz"));
        const QString stored = QJsonDocument::fromJson(readAll(store->file()))
                                   .object()
                                   .value(QLatin1String("api_token"))
                                   .toString();
        QCOMPARE(stored,
                 QStringLiteral("p:") + QString::fromLatin1(QStringLiteral("düz").toUtf8().toBase64()));
        QVERIFY2(t.elapsed() < 10000, "a missing Secret Service must not hold the store up");
    }
};

QTEST_GUILESS_MAIN(TestSecretService)
#include "tst_secretservice.moc"
