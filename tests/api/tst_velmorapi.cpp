// SPDX-License-Identifier: GPL-3.0-or-later
// VelmorApi against the real service, and against a tiny fixture server for the answers
// our service never gives.
#include "../backend/backendprocess.h"
#include "taskwait.h"

#include "appconfig.h"
#include "errors.h"
#include "velmorapi.h"

#include <QJsonArray>
#include <QTcpServer>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace velmor;
using namespace velmor::testing;

namespace {

// Answers each request with a canned status and body, and remembers what it received.
class Fixture : public QObject {
public:
    // The mode is looked at once a whole request has been parsed, so the last* fields are filled
    // in every mode, even when no reply follows. The two stalling modes leave the socket open and
    // the two closing modes end it.
    enum class Mode { answer, stall, stallInBody, closeAtOnce, closeInBody };
    Mode mode = Mode::answer;
    // Status and body matter in answer mode alone. They are read when a request completes, so a
    // test may change them between calls on one fixture.
    int status = 200;
    QByteArray body;
    QByteArray lastRequestLine;
    // Kept in order of arrival with names spelled as sent, because some tests compare header
    // positions.
    QList<QPair<QByteArray, QByteArray>> lastHeaders;
    QByteArray lastBody;

    // Port 0 lets the system choose a free port, which baseUrl() then reads back. The fixture
    // lives on the test's own thread: it can answer while wait() blocks because QCoro::waitFor
    // spins an event loop.
    Fixture() {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                // Each connection needs a buffer that outlives a single readyRead, since a request
                // may arrive in several pieces. It is freed when the connection ends.
                auto* buffer = new QByteArray;
                connect(s, &QTcpSocket::disconnected, s, [s, buffer] {
                    delete buffer;
                    // Deferred deletion, because the socket is still emitting the signal that runs
                    // this handler.
                    s->deleteLater();
                });
                connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] { read(s, *buffer); });
            }
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    // The first match wins. A missing header and an empty one both give an empty array;
    // headerIndex() tells them apart.
    QByteArray header(const QByteArray& name) const {
        for (const auto& [n, v] : lastHeaders)
            if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
        return {};
    }
    qsizetype headerIndex(const QByteArray& name) const {
        for (qsizetype i = 0; i < lastHeaders.size(); ++i)
            if (lastHeaders[i].first.compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }

private:
    // Runs on every readyRead and returns without a reply until the header block and the announced
    // body are both complete. What has arrived so far stays in the buffer for the next call.
    void read(QTcpSocket* s, QByteArray& buffer) {
        buffer += s->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        QList<QPair<QByteArray, QByteArray>> headers;
        qint64 length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray l = lines[i].trimmed();
            const qsizetype c = l.indexOf(':');
            if (c <= 0) continue;
            headers.append({l.left(c), l.mid(c + 1).trimmed()});
            // Without a Content-Length the length stays 0, so a GET is complete as soon as its
            // header block ends.
            if (l.left(c).compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = l.mid(c + 1).trimmed().toLongLong();
        }
        // The body starts four bytes after the blank line's position. With end at 120 and a length
        // of 30, nothing happens until 154 bytes are there.
        if (buffer.size() < end + 4 + length) return;
        lastRequestLine = lines[0].trimmed();
        lastHeaders = headers;
        lastBody = buffer.mid(end + 4, length);
        // Takes away just the request handled here, so that another one on the same connection
        // starts at index 0 again.
        buffer.remove(0, end + 4 + length);
        switch (mode) {
        case Mode::stall:
            return;
        case Mode::closeAtOnce:
            // abort() emits disconnected at once, and that handler deletes the buffer this method
            // holds by reference. Nothing may touch the buffer after this call.
            s->abort();
            return;
        case Mode::closeInBody: // a whole JSON value, but fewer bytes than announced
            // Only 11 of the 100 announced bytes are sent. A client that ignored the length would
            // see a valid empty list instead of a lost connection.
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n"
                     "{\"data\":[]}");
            // Unlike abort(), this sends the pending bytes before closing, so the client does get
            // the partial body.
            s->disconnectFromHost();
            return;
        case Mode::stallInBody:
            s->write(
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"data\":");
            return;
        case Mode::answer:
            // The charset is deliberately at odds with the UTF-8 bodies the tests set;
            // successfulAnswerShapes relies on that. The length counts bytes, not characters, and
            // is 0 for an empty body.
            s->write("HTTP/1.1 " + QByteArray::number(status) +
                     " X\r\nContent-Type: application/json; charset=latin1\r\n"
                     "Content-Length: " +
                     QByteArray::number(body.size()) + "\r\n\r\n" + body);
            return;
        }
    }
    QTcpServer server_;
};

// Turns an expected failure into a value: the exception if one was thrown, nullopt if the call
// succeeded, whose result is dropped. Other exception types, such as FormatError, are not caught
// and reach the caller.
template <typename T> std::optional<ApiException> apiFailure(QCoro::Task<T> task) {
    try {
        wait(std::move(task));
    } catch (const ApiException& e) {
        return e;
    }
    return std::nullopt;
}

// The password has a non-ASCII letter so that encoding mistakes show up, both in the round trip
// through the service and in the exact bytes compared in headersAndBodies.
PlaylistFields panel(const QString& name) {
    return {.name = name,
            .password = QStringLiteral("şifre"),
            .type = SourceType::xtream,
            .url = QStringLiteral("http://panel.example:8080"),
            .username = QStringLiteral("ali")};
}

} // namespace

// One backend process serves the whole class. The tests that use it register a device under a
// fresh UUID, so their playlists do not mix; the others start a Fixture of their own.
class VelmorApiTest : public QObject {
    Q_OBJECT

    BackendProcess backend_;

private Q_SLOTS:
    // Qt Test runs this once before the other slots and skips them if it fails. The limit of 2
    // lets a third playlist trigger the refusal.
    void initTestCase() {
        QVERIFY2(backend_.start({}, {QStringLiteral("--playlist-limit"), QStringLiteral("2")}),
                 qPrintable(backend_.startError()));
    }

    // The steps build on each other: two playlists fill the limit, the third is refused, a
    // deletion leaves one, and the token is swapped last because the calls before it need the
    // device's own.
    void fullRoundAgainstTheService() {
        VelmorApi api(backend_.baseUrl());
        QVERIFY(!api.token());
        // Registration also stores the token in the client, and the calls that follow depend on
        // it.
        const RegisterResult r =
            wait(api.registerDevice(QUuid::createUuid().toString(), QStringLiteral("Debian 12")));
        QCOMPARE(api.token(), std::optional<QString>(r.token));
        QCOMPARE(r.deviceCode.size(), 8);
        QCOMPARE(r.deviceKey.size(), 6);

        const QJsonObject status = wait(api.status());
        QCOMPARE(status.value(u"device_code").toString(), r.deviceCode);
        QCOMPARE(status.value(u"device_key").toString(), r.deviceKey);

        const PlaylistSource added = wait(api.addPlaylist(panel(QStringLiteral("Salon"))));
        QVERIFY(added.id > 0);
        QCOMPARE(added.type, SourceType::xtream);
        QCOMPARE(added.password, std::optional<QString>(QStringLiteral("şifre")));
        QVERIFY(!added.epgUrl);
        const PlaylistSource m3u = wait(api.addPlaylist({.name = QStringLiteral("Liste"),
                                                         .type = SourceType::m3u,
                                                         .url = QStringLiteral("https://l.example/a.m3u")}));
        // Credentials that were not given come back as absent, not as empty strings.
        QVERIFY(!m3u.username && !m3u.password);

        QList<PlaylistSource> list = wait(api.playlists());
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0], added);
        QCOMPARE(list[1], m3u);

        PlaylistSource updated = QCoro::waitFor(api.updatePlaylist(
            added.id, panel(QStringLiteral("Salon 2")), QStringLiteral("https://epg.example/x.xml")));
        QCOMPARE(updated.name, QStringLiteral("Salon 2"));
        QCOMPARE(updated.epgUrl, std::optional<QString>(QStringLiteral("https://epg.example/x.xml")));
        // An empty string clears the guide address; headersAndBodies shows it going out as null.
        // The list is then read again to check what was stored, not just what the update echoed.
        updated = wait(api.updatePlaylist(added.id, panel(QStringLiteral("Salon 2")), QString()));
        QVERIFY(!updated.epgUrl);
        QVERIFY(!wait(api.playlists())[0].epgUrl);

        // The limit is 2 here.
        std::optional<ApiException> e = apiFailure(api.addPlaylist(panel(QStringLiteral("Üçüncü"))));
        QVERIFY(e);
        QCOMPARE(e->status(), 422);
        QCOMPARE(e->code(), QStringLiteral("playlist_limit"));
        QCOMPARE(e->message(), QStringLiteral("Playlist limitine ulaşıldı"));

        // Invalid input: the first message the service gave, as it stands.
        e = apiFailure(api.updatePlaylist(added.id, {.name = QString(), .url = QStringLiteral("ftp://x")},
                                          std::nullopt));
        QVERIFY(e);
        QCOMPARE(e->status(), 422);
        QCOMPARE(e->message(), QStringLiteral("Ad alanı zorunludur."));

        // nullopt means the first deletion succeeded. Repeating it must give 404 and leave the
        // remaining playlist alone.
        QCOMPARE(apiFailure(api.deletePlaylist(m3u.id)), std::nullopt);
        e = apiFailure(api.deletePlaylist(m3u.id));
        QVERIFY(e);
        QCOMPARE(e->status(), 404);
        QCOMPARE(wait(api.playlists()).size(), 1);

        // A stale token: 401, which the caller answers with a new registration.
        const QString stale = *api.token();
        // Registering a second device replaces the client's token, which is why the first one was
        // copied beforehand.
        wait(api.registerDevice(QStringLiteral("other-") + QUuid::createUuid().toString(), QString()));
        api.setToken(stale);
        // The first device's token still works after the other registration, so the 401 below is
        // due to the unknown token alone.
        QCOMPARE(apiFailure(api.status()), std::nullopt);
        api.setToken(QStringLiteral("not-a-token"));
        e = apiFailure(api.status());
        QVERIFY(e);
        QCOMPARE(e->status(), 401);
        QCOMPARE(e->code(), QStringLiteral("unauthorized"));
    }

    void blockedDevice() {
        VelmorApi api(backend_.baseUrl());
        const RegisterResult r = wait(api.registerDevice(QUuid::createUuid().toString(), QString()));
        // The block is made by a second process on the same data folder, so the running service
        // has to notice it without a restart.
        QCOMPARE(backend_.admin({QStringLiteral("block"), r.deviceCode}), 0);
        const std::optional<ApiException> e = apiFailure(api.playlists());
        QVERIFY(e);
        QCOMPARE(e->status(), 403);
        QCOMPARE(e->code(), QStringLiteral("device_blocked"));
        QCOMPARE(e->message(), QStringLiteral("Bu cihaz engellenmiş"));
        QCOMPARE(QString::fromUtf8(e->what()), e->message());
    }

    // The code is the error field, or http_ plus the status when there is none. The message is a
    // fixed text for the known codes; otherwise it comes from the errors or message field, and
    // failing those from the status.
    void answersOurServiceNeverGives_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // The url error stands first in the body and is the one expected. QJsonObject sorts its
        // keys and would yield name first, so the order of the document has to be kept.
        QTest::newRow("422 without error")
            << 422 << QByteArray("{\"errors\":{\"url\":[\"Adres geçersiz\"],\"name\":[\"Ad boş\"]}}")
            << "http_422"
            << "Adres geçersiz";
        // The text sent by the server, "x", gives way to the client's own wording for this code.
        QTest::newRow("403 blocked, own message")
            << 403 << QByteArray("{\"error\":\"device_blocked\",\"message\":\"x\"}") << "device_blocked"
            << "Bu cihaz engellenmiş";
        // An empty body is no parse failure: the status alone supplies code and message.
        QTest::newRow("500 empty") << 500 << QByteArray() << "http_500"
                                   << "Sunucu hatası (500)";
        QTest::newRow("503 bare array") << 503 << QByteArray("[1,2]") << "http_503"
                                        << "Sunucu hatası (503)";
        QTest::newRow("400 message") << 400 << QByteArray("{\"error\":\"bad\",\"message\":\"Olmadı\"}")
                                     << "bad"
                                     << "Olmadı";
        // A number in the error field becomes the code as text, 7 to "7", instead of falling back
        // to http_418.
        QTest::newRow("418 numeric error") << 418 << QByteArray("{\"error\":7}") << "7"
                                           << "Sunucu hatası (418)";
        QTest::newRow("422 limit") << 422 << QByteArray("{\"error\":\"playlist_limit\"}") << "playlist_limit"
                                   << "Playlist limitine ulaşıldı";
        QTest::newRow("422 empty errors")
            << 422 << QByteArray("{\"errors\":{},\"message\":\"Genel\"}") << "http_422"
            << "Genel";
    }
    void answersOurServiceNeverGives() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        QFETCH(QString, message);
        Fixture fixture;
        fixture.status = status;
        fixture.body = body;
        VelmorApi api(fixture.baseUrl());
        const std::optional<ApiException> e = apiFailure(api.status());
        QVERIFY(e);
        QCOMPARE(e->status(), status);
        QCOMPARE(e->code(), code);
        QCOMPARE(e->message(), message);
    }

    void successfulAnswerShapes() {
        Fixture fixture;
        VelmorApi api(fixture.baseUrl());
        fixture.body = QByteArray();
        // An empty body on success counts as an empty object.
        QCOMPARE(wait(api.deletePlaylist(4)), QJsonObject());
        QCOMPARE(fixture.lastRequestLine, QByteArray("DELETE /api/v1/playlists/4 HTTP/1.1"));

        // A bare array is accepted as the list; status() returns the same answer wrapped under
        // "data".
        fixture.body = "[{\"id\":3,\"name\":\"Çay\",\"type\":\"m3u\",\"url\":\"http://a.example/l.m3u\"}]";
        const QList<PlaylistSource> list = wait(api.playlists());
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].name, QStringLiteral("Çay")); // UTF-8 whatever the charset says
        QCOMPARE(wait(api.status()).value(u"data").toArray().size(), 1);

        fixture.body = "{}";
        QVERIFY_THROWS_EXCEPTION(TypeError, wait(api.playlists()));
        // The id is a string here and must be rejected, not converted to 3.
        fixture.body = "{\"data\":[{\"id\":\"3\",\"name\":\"x\",\"url\":\"y\"}]}";
        QVERIFY_THROWS_EXCEPTION(TypeError, wait(api.playlists()));
        fixture.body = "{\"token\":5,\"device_code\":\"A\",\"device_key\":\"1\"}";
        QVERIFY_THROWS_EXCEPTION(TypeError,
                                 wait(api.registerDevice(QStringLiteral("h"), QStringLiteral("o"))));
        // The mistyped registration answer must throw before any token is stored.
        QVERIFY(!api.token());
    }

    // Text that does not parse gives FormatError whatever the status, so the 502 page does not
    // become an ApiException. Two values in a row are refused although each is valid alone.
    void bodiesThatAreNotJson_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("200 text") << 200 << QByteArray("merhaba");
        QTest::newRow("502 html") << 502 << QByteArray("<html>Bad gateway</html>");
        QTest::newRow("200 two values") << 200 << QByteArray("{} {}");
    }
    void bodiesThatAreNotJson() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Fixture fixture;
        fixture.status = status;
        fixture.body = body;
        VelmorApi api(fixture.baseUrl());
        QVERIFY_THROWS_EXCEPTION(FormatError, wait(api.status()));
    }

    void headersAndBodies() {
        Fixture fixture;
        VelmorApi api(fixture.baseUrl());
        fixture.body = "{}";
        wait(api.status());
        QCOMPARE(fixture.lastRequestLine, QByteArray("GET /api/v1/device/status HTTP/1.1"));
        QCOMPARE(fixture.header("Accept"), QByteArray("application/json"));
        QCOMPARE(fixture.header("Content-Type"), QByteArray("application/json"));
        // Nothing has been registered on this client yet, so no Authorization header may go out.
        QCOMPARE(fixture.headerIndex("Authorization"), -1);
        QVERIFY(fixture.headerIndex("Accept") < fixture.headerIndex("Content-Type"));

        fixture.body = "{\"token\":\"t-1\",\"device_code\":\"ABCDEFGH\",\"device_key\":\"123456\"}";
        wait(
            api.registerDevice(QStringLiteral("hw-\"1\""), QStringLiteral("Debian GNU/Linux 12 (bookworm)")));
        QCOMPARE(fixture.lastRequestLine, QByteArray("POST /api/v1/device/register HTTP/1.1"));
        // Compared byte for byte, which fixes the key order and the escaping of the quotes. The
        // app version is part of the text, so a change of version needs a change here.
        QCOMPARE(fixture.lastBody,
                 QByteArray("{\"platform\":\"linux\",\"hardware_id\":\"hw-\\\"1\\\"\",\"model\":\"Linux PC\","
                            "\"os_version\":\"Debian GNU/Linux 12 (bookworm)\",\"app_version\":\"1.0.6\"}"));

        fixture.body = "{\"data\":{\"id\":9,\"name\":\"n\",\"type\":\"xtream\",\"url\":\"http://p\"}}";
        wait(api.updatePlaylist(9, panel(QStringLiteral("Ad")), QString()));
        QCOMPARE(fixture.lastRequestLine, QByteArray("PUT /api/v1/playlists/9 HTTP/1.1"));
        QCOMPARE(fixture.header("Authorization"), QByteArray("Bearer t-1"));
        QVERIFY(fixture.headerIndex("Content-Type") < fixture.headerIndex("Authorization"));
        // The empty guide address is sent as null, and the password as raw UTF-8, not as an
        // escape.
        QCOMPARE(fixture.lastBody,
                 QByteArray("{\"name\":\"Ad\",\"type\":\"xtream\",\"url\":\"http://panel.example:8080\","
                            "\"username\":\"ali\",\"password\":\"şifre\",\"epg_url\":null}"));

        wait(api.addPlaylist(
            {.name = QStringLiteral("M"), .type = SourceType::m3u, .url = QStringLiteral("http://m")}));
        QCOMPARE(fixture.lastRequestLine, QByteArray("POST /api/v1/playlists HTTP/1.1"));
        // Fields left unset are sent as null and not left out.
        QCOMPARE(fixture.lastBody,
                 QByteArray("{\"name\":\"M\",\"type\":\"m3u\",\"url\":\"http://m\",\"username\":null,"
                            "\"password\":null,\"epg_url\":null}"));
    }

    // Every failure here has status 0, meaning no usable HTTP answer; the message separates an
    // unreachable server from a time-out.
    void transportFailures() {
        // A port nobody listens on.
        quint16 closedPort = 0;
        {
            // The probe gets a free port and gives it up at the end of the block, so the
            // connection that follows is refused.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            closedPort = probe.serverPort();
        }
        VelmorApi refused(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
        std::optional<ApiException> e = apiFailure(refused.status());
        QVERIFY(e);
        QCOMPARE(e->status(), 0);
        QCOMPARE(e->code(), QStringLiteral("network"));
        QCOMPARE(e->message(), QStringLiteral("Sunucuya ulaşılamıyor"));

        Fixture fixture;
        VelmorApi api(fixture.baseUrl());
        for (Fixture::Mode mode : {Fixture::Mode::closeAtOnce, Fixture::Mode::closeInBody}) {
            fixture.mode = mode;
            e = apiFailure(api.playlists());
            QVERIFY(e);
            QCOMPARE(e->status(), 0);
            QCOMPARE(e->message(), QStringLiteral("Sunucuya ulaşılamıyor"));
        }

        // Set after the closing modes, as only the stalling ones need it. stallInBody shows that
        // the limit also covers a body that stops after its headers arrived.
        api.setTimeout(std::chrono::milliseconds(300));
        for (Fixture::Mode mode : {Fixture::Mode::stall, Fixture::Mode::stallInBody}) {
            fixture.mode = mode;
            QElapsedTimer clock;
            clock.start();
            e = apiFailure(api.playlists());
            QVERIFY(e);
            QCOMPARE(e->status(), 0);
            QCOMPARE(e->code(), QStringLiteral("network"));
            QCOMPARE(e->message(), QStringLiteral("Bağlantı zaman aşımına uğradı"));
            // Far above the 300 ms limit to allow for slow machines, yet low enough to show that
            // the time set here ended the call.
            QVERIFY(clock.elapsed() < 5000);
        }
    }

    void configuration_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("misconfigured");
        QTest::newRow("local") << "http://127.0.0.1:8787" << false;
        // A host ending in .test counts as not configured, while the next row shows that "test"
        // elsewhere in the name does not.
        QTest::newRow("placeholder") << "https://api.velmor.test" << true;
        QTest::newRow("test inside") << "https://test.example.com" << false;
    }
    void configuration() {
        QFETCH(QString, url);
        QFETCH(bool, misconfigured);
        QCOMPARE(AppConfig::misconfigured(url), misconfigured);
        // Paths are appended with their own leading slash, so one at the end of the base would be
        // doubled.
        QVERIFY(!AppConfig::baseUrl().endsWith(u'/'));
        // The space becomes %20 and the ampersand %26; left as it is, the ampersand would end the
        // code parameter after "AB CD".
        QCOMPARE(AppConfig::activationLink(QStringLiteral("AB CD&1")),
                 AppConfig::baseUrl() + QStringLiteral("/aktivasyon?code=AB%20CD%261"));
    }
};

// Sockets and wait() need an application object for their event loop, but no display.
QTEST_GUILESS_MAIN(VelmorApiTest)
#include "tst_velmorapi.moc"
