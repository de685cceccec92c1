// SPDX-License-Identifier: GPL-3.0-or-later
// The service over HTTPS with a certificate made for this run: the player's client trusts it only
// when given it as a CA, and the activation page asks browsers to stay on HTTPS.
#include "../api/taskwait.h"
#include "backendprocess.h"
#include "velmorapi.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace velmor;
using namespace velmor::testing;

namespace {

// A GET over TLS that trusts `ca`; the answer's header block and body.
HttpAnswer httpsGet(quint16 port, const QByteArray& target, const QSslCertificate& ca) {
    QSslSocket s;
    QSslConfiguration c = s.sslConfiguration();
    c.setCaCertificates({ca});
    s.setSslConfiguration(c);
    s.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    if (!s.waitForEncrypted(10'000)) return {};
    s.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray in;
    while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(10'000))
        in += s.readAll();
    in += s.readAll();
    return parseAnswer(in);
}

// What `openssl s_client` agreed on with the server: "TLSv1.2 ECDHE-RSA-AES128-GCM-SHA256", or
// empty when the handshake failed.
QString negotiated(quint16 port, const QStringList& clientArgs) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"),
            QStringList{"s_client", "-brief", "-connect", QStringLiteral("127.0.0.1:%1").arg(port)} +
                clientArgs);
    p.closeWriteChannel();
    if (!p.waitForFinished(20'000)) {
        p.kill();
        p.waitForFinished();
        return QStringLiteral("(no end)");
    }
    const QString out = QString::fromUtf8(p.readAll());
    static const QRegularExpression agreed(
        QStringLiteral("^Protocol version: (\\S+)\\s*\\nCiphersuite: (\\S+)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = agreed.match(out);
    return m.hasMatch() ? m.captured(1) + u' ' + m.captured(2) : QString();
}

} // namespace

class TstBackendTls : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QSslCertificate certificate_;
    BackendProcess backend_;
    BackendProcess rsaBackend_; // an RSA certificate: the only kind static-RSA suites work with
    QSslConfiguration plainDefault_;

    void trustCertificate(bool trust) {
        QSslConfiguration c = plainDefault_;
        if (trust) c.addCaCertificate(certificate_);
        QSslConfiguration::setDefaultConfiguration(c);
    }

private Q_SLOTS:
    void initTestCase() {
        plainDefault_ = QSslConfiguration::defaultConfiguration();
        const QString key = dir_.filePath(QStringLiteral("key.pem"));
        const QString cert = dir_.filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                       "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                       "subjectAltName=IP:127.0.0.1"});
        if (!openssl.waitForFinished(60'000) || openssl.exitCode() != 0)
            QSKIP("openssl could not make a certificate");
        QFile f(cert);
        QVERIFY(f.open(QIODevice::ReadOnly));
        certificate_ = QSslCertificate(f.readAll());
        QVERIFY(!certificate_.isNull());
        QVERIFY2(backend_.start({}, {"--tls-cert", cert, "--tls-key", key}),
                 qPrintable(backend_.startError()));
        const QString rsaKey = dir_.filePath(QStringLiteral("rsa-key.pem"));
        const QString rsaCert = dir_.filePath(QStringLiteral("rsa-cert.pem"));
        openssl.start(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                                  rsaKey, "-out", rsaCert, "-days", "2", "-subj", "/CN=127.0.0.1"});
        QVERIFY(openssl.waitForFinished(60'000) && openssl.exitCode() == 0);
        QVERIFY2(rsaBackend_.start({}, {"--tls-cert", rsaCert, "--tls-key", rsaKey}),
                 qPrintable(rsaBackend_.startError()));
    }
    void cleanupTestCase() {
        backend_.stop();
        rsaBackend_.stop();
        QSslConfiguration::setDefaultConfiguration(plainDefault_);
    }

    // The player's client does the whole round over HTTPS once it trusts the certificate.
    void clientWorksWhenGivenTheCa() {
        trustCertificate(true);
        VelmorApi api(QStringLiteral("https://127.0.0.1:%1").arg(backend_.port()));
        const RegisterResult r =
            wait(api.registerDevice(QUuid::createUuid().toString(), QStringLiteral("Debian 12")));
        QVERIFY(!r.token.isEmpty());
        QCOMPARE(r.deviceKey.size(), 6);
        const QJsonObject status = wait(api.status());
        QCOMPARE(status[u"device_code"].toString(), r.deviceCode);
        // The links it hands out are HTTPS too.
        QVERIFY(status[u"activation_url"].toString().startsWith(QStringLiteral("https://127.0.0.1:")));
        const PlaylistSource added = wait(api.addPlaylist({.name = QStringLiteral("TLS listesi"),
                                                           .password = std::nullopt,
                                                           .type = SourceType::m3u,
                                                           .url = QStringLiteral("https://l.example/a.m3u"),
                                                           .username = std::nullopt}));
        const QList<PlaylistSource> list = wait(api.playlists());
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].name, added.name);
    }

    // Without the CA the same client refuses the server.
    void clientRefusesAnUnknownCertificate() {
        trustCertificate(false);
        VelmorApi api(QStringLiteral("https://127.0.0.1:%1").arg(backend_.port()));
        bool failed = false;
        try {
            wait(api.registerDevice(QUuid::createUuid().toString(), QStringLiteral("Debian 12")));
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
    }

    // TLS 1.2 and 1.3 only, and only key exchanges with forward secrecy: whatever a client offers,
    // the handshake either ends on one of those or fails. SECLEVEL=0 lets this client offer the old ones.
    void onlyCurrentForwardSecretTls_data() {
        QTest::addColumn<QStringList>("client");
        QTest::addColumn<QString>("agreed"); // a pattern; empty: refused
        const QString old = QStringLiteral("DEFAULT@SECLEVEL=0");
        QTest::newRow("TLS 1.0") << QStringList{"-tls1", "-cipher", old} << QString();
        QTest::newRow("TLS 1.1") << QStringList{"-tls1_1", "-cipher", old} << QString();
        QTest::newRow("TLS 1.0 static RSA")
            << QStringList{"-tls1", "-cipher", "AES128-SHA@SECLEVEL=0"} << QString();
        QTest::newRow("TLS 1.2 static RSA GCM")
            << QStringList{"-tls1_2", "-cipher", "AES128-GCM-SHA256:AES256-GCM-SHA384"} << QString();
        QTest::newRow("TLS 1.2 static RSA CBC")
            << QStringList{"-tls1_2", "-cipher", "AES128-SHA:AES256-SHA256@SECLEVEL=0"} << QString();
        QTest::newRow("TLS 1.2 static RSA offered first")
            << QStringList{"-tls1_2", "-cipher", "AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256"}
            << QStringLiteral("^TLSv1\\.2 ECDHE-RSA-");
        QTest::newRow("TLS 1.2 default") << QStringList{"-tls1_2"} << QStringLiteral("^TLSv1\\.2 ECDHE-RSA-");
        QTest::newRow("TLS 1.3") << QStringList{"-tls1_3"} << QStringLiteral("^TLSv1\\.3 TLS_");
        QTest::newRow("any version") << QStringList{"-cipher", old} << QStringLiteral("^TLSv1\\.3 TLS_");
    }
    void onlyCurrentForwardSecretTls() {
        QFETCH(QStringList, client);
        QFETCH(QString, agreed);
        const QString got = negotiated(rsaBackend_.port(), client);
        if (agreed.isEmpty())
            QVERIFY2(got.isEmpty(), qPrintable(QStringLiteral("agreed on ") + got));
        else
            QVERIFY2(QRegularExpression(agreed).match(got).hasMatch(), qPrintable(QStringLiteral("agreed on \"%1\"").arg(got)));
        // The service still answers over a current connection afterwards.
        QCOMPARE(negotiated(backend_.port(), {"-tls1_3"}).left(7), QStringLiteral("TLSv1.3"));
    }

    // The framing checks read what TLS decrypts too: a header block ended by a bare LF, with a
    // request hidden behind it, gets one 400 and the close.
    void ambiguousFramingIsRefusedOverTls() {
        QSslSocket s;
        QSslConfiguration c = s.sslConfiguration();
        c.setCaCertificates({certificate_});
        s.setSslConfiguration(c);
        s.connectToHostEncrypted(QStringLiteral("127.0.0.1"), backend_.port());
        QVERIFY(s.waitForEncrypted(10'000));
        s.write("GET /aktivasyon HTTP/1.1\r\nHost: 127.0.0.1\r\nX-A: a\r\n\n"
                "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QByteArray in;
        while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(10'000))
            in += s.readAll();
        in += s.readAll();
        QCOMPARE(in.count("HTTP/1.1 "), 1);
        QCOMPARE(parseAnswer(in).status, 400);
        QVERIFY(s.state() != QAbstractSocket::ConnectedState);
    }

    // The activation page over HTTPS: HSTS, a Secure cookie; the port speaks no plain HTTP.
    void activationPageStaysOnHttps() {
        const HttpAnswer page = httpsGet(backend_.port(), "/aktivasyon", certificate_);
        QCOMPARE(page.status, 200);
        QVERIFY(page.header("Strict-Transport-Security").startsWith("max-age="));
        QVERIFY(page.header("Set-Cookie").contains("; Secure"));
        QVERIFY(page.body.contains("Playlist ekle"));
        QCOMPARE(httpsGet(backend_.port(), "/healthz", certificate_).status, 200);
        QCOMPARE(rawExchange(backend_.port(), "GET /healthz HTTP/1.1\r\nHost: a\r\n\r\n", 3000).status, 0);
    }
};

QTEST_GUILESS_MAIN(TstBackendTls)
#include "tst_backendtls.moc"
