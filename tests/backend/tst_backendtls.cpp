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

} // namespace

class TstBackendTls : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QSslCertificate certificate_;
    BackendProcess backend_;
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
    }
    void cleanupTestCase() {
        backend_.stop();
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
