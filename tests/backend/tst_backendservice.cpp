// SPDX-License-Identifier: GPL-3.0-or-later
// The service's own behaviour, against the real program and a real database (SQLite, or
// PostgreSQL when VELMOR_BACKEND_DB=postgresql).
#include "backendprocess.h"
#include <arpa/inet.h>
#include <latch>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

using namespace velmor::testing;

namespace {

// An M3U address with an account in it, as providers hand them out, and its guide.
constexpr const char* m3uSecret = "Parola93xq";
QJsonObject accountM3u() {
    return {{"name", "Hesaplı M3U"},
            {"type", "m3u"},
            {"url", "http://hesapuser:Parola93xq@m3u.example/get.php?username=hesapuser&password=Parola93xq"
                    "&type=m3u_plus"},
            {"epg_url", "http://m3u.example/xmltv.php?username=hesapuser&password=Parola93xq"}};
}

// Bytes of `needle` found in the SQLite file and its log (WAL) in a data folder.
qsizetype clearBytesOnDisk(const QString& dataDir, const QByteArray& needle) {
    qsizetype found = 0;
    for (const QString& name : {QStringLiteral("velmor.sqlite"), QStringLiteral("velmor.sqlite-wal")}) {
        QFile f(dataDir + u'/' + name);
        if (f.open(QIODevice::ReadOnly)) found += f.readAll().count(needle) * needle.size();
    }
    return found;
}

// The stored url and epg_url columns of the playlists named `name`.
QList<QPair<QString, QString>> storedAddresses(const QString& database, const QString& dataDir,
                                               const QString& name) {
    QList<QPair<QString, QString>> out;
    {
        QSqlDatabase db = database.isEmpty()
                              ? QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("addr"))
                              : PgDatabase::open(database, QStringLiteral("addr"));
        if (database.isEmpty()) {
            db.setDatabaseName(dataDir + QStringLiteral("/velmor.sqlite"));
            db.open();
        }
        {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT url, epg_url FROM playlists WHERE name = ?"));
            q.addBindValue(name);
            q.exec();
            while (q.next())
                out.append({q.value(0).toString(), q.value(1).toString()});
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("addr"));
    return out;
}

} // namespace

class BackendServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PgDatabase> pg_;
    // Declared after pg_, so it is destroyed first: the service has stopped before the destructor
    // of PgDatabase drops the database it was using.
    BackendProcess backend_;
    // Empty means SQLite in the service's data folder, otherwise the PostgreSQL URL. Tests that
    // open the database themselves choose the driver by this, so it has to match what backend_ was
    // started with.
    QString database_;

    // Read from the process on each call, because the service listens on port 0 and its real port
    // is known only once start() has found it in the output.
    quint16 port() const { return backend_.port(); }

    // A body that is not a JSON object gives an empty object, so later lookups yield empty strings
    // or zero and fail in the comparison. Check the status as well where an empty result could
    // pass for a good one.
    static QJsonObject json(const HttpAnswer& a) { return QJsonDocument::fromJson(a.body).object(); }

    // Path is relative to /api/v1. An empty token sends no Authorization header at all, and port 0
    // stands for the shared service, so tests with a process of their own must pass its port.
    HttpAnswer call(const QByteArray& method, const QByteArray& path, const QString& token,
                    const QJsonObject& body = {}, quint16 port = 0) {
        QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
        if (!token.isEmpty()) headers.append({"Authorization", "Bearer " + token.toLatin1()});
        // An empty object is sent as no body rather than as "{}". For POST and PUT request() still
        // adds Content-Length: 0, so this helper cannot be used to test an empty JSON object.
        const QByteArray bytes =
            body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        return request(port ? port : this->port(), method, "/api/v1" + path, bytes, headers);
    }

    // Returns the parsed answer even when registration was refused; the warning is then the only
    // hint, and the caller sees an empty token. Both 200 and 201 are accepted because the same
    // hardware may register again.
    QJsonObject registerDevice(const QString& hardwareId, quint16 port = 0) {
        const HttpAnswer a = call("POST", "/device/register", {},
                                  {{"platform", "linux"},
                                   {"hardware_id", hardwareId},
                                   {"model", "Linux PC"},
                                   {"os_version", "Debian 12"},
                                   {"app_version", "1.0.6"}},
                                  port);
        if (a.status != 200 && a.status != 201) qWarning() << "register answered" << a.status << a.body;
        return json(a);
    }

    // The database is shared by the tests, so a fresh id is what gives each one a device without
    // playlists and with its own code and key.
    static QString newHardwareId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

    // A playlist that passes validation; tests change one field to provoke one error. The password
    // holds a space and a non-ASCII letter, so comparing it after a round trip also checks the
    // encoding, and its first word is what the log and database tests search for.
    static QJsonObject playlist(const QString& name,
                                const QString& url = QStringLiteral("http://panel.example:8080")) {
        return {{"name", name},      {"type", "xtream"},          {"url", url},
                {"username", "ali"}, {"password", "gizli şifre"}, {"epg_url", QJsonValue::Null}};
    }

    // The activation page's cookie and CSRF token, as a browser would hold them.
    struct PageSession {
        // Just the name=value part of Set-Cookie, which is what a browser sends back; attributes
        // such as HttpOnly are cut off at the first semicolon.
        QByteArray cookie;
        // Value of the form's csrf field. It belongs to the cookie beside it: activationNeedsCsrf
        // shows that a token paired with another cookie is refused.
        QByteArray csrf;
    };
    // The code goes into the URL as it is, so the caller must pass something that needs no
    // escaping. When the page has no csrf field the token stays empty, and the forms posted with
    // it are then refused.
    PageSession openPage(const QByteArray& code, quint16 port = 0) {
        const HttpAnswer a = request(port ? port : this->port(), "GET", "/aktivasyon?code=" + code);
        PageSession s;
        s.cookie = a.header("Set-Cookie").split(';').value(0);
        static const QRegularExpression csrf(QStringLiteral("name=\"csrf\" value=\"([^\"]+)\""));
        s.csrf = csrf.match(QString::fromUtf8(a.body)).captured(1).toLatin1();
        return s;
    }
    // Posts to the shared service only; tests with their own process build the request by hand.
    HttpAnswer postForm(const QByteArray& path, const PageSession& s,
                        const QList<QPair<QString, QString>>& fields) {
        QUrlQuery form;
        // Values are percent-encoded first because QUrlQuery leaves a plus sign alone, and a form
        // decoder reads that as a space. "Liste + 1" thus travels as Liste%20%2B%201, and an
        // ampersand inside a URL does not split the field.
        for (const auto& [k, v] : fields)
            form.addQueryItem(k, QString::fromLatin1(QUrl::toPercentEncoding(v)));
        return request(port(), "POST", path, form.toString(QUrl::FullyEncoded).toLatin1(),
                       {{"Content-Type", "application/x-www-form-urlencoded"}, {"Cookie", s.cookie}});
    }

private Q_SLOTS:
    // Without VELMOR_BACKEND_DB=postgresql database_ stays empty and the run uses SQLite. A
    // failure or skip here keeps the other tests from running, so none of them has to check that
    // the service is up.
    void initTestCase() {
        if (qEnvironmentVariable("VELMOR_BACKEND_DB") == u"postgresql") {
            pg_ = std::make_unique<PgDatabase>();
            if (pg_->url().isEmpty()) {
                // url() is empty both when there is no cluster and when creating the database
                // failed; error() tells them apart. A missing cluster skips the run, a broken one
                // must fail it.
                if (!pg_->error().isEmpty()) QFAIL(qPrintable(QStringLiteral("PostgreSQL: ") + pg_->error()));
                QSKIP("no PostgreSQL cluster: VELMOR_TEST_PG_URL is unset (run inside tests/with-services)");
            }
            database_ = pg_->url();
        }
        // The limit of 3 is what playlistLimit counts against. It holds for each test here, so one
        // that needs more than three playlists on a device must use a process of its own.
        QVERIFY2(backend_.start(database_, {QStringLiteral("--playlist-limit"), QStringLiteral("3")}),
                 qPrintable(backend_.startError()));
    }

    // Stops the service while the application object still exists. It does no harm if the service
    // was never started, since stop() returns at once without a process.
    void cleanupTestCase() { backend_.stop(); }

    void registrationGivesCodeKeyAndToken() {
        // 43 characters of the URL-safe Base64 alphabet are what 32 bytes take without padding:
        // 256 bits at 6 per character make 42.7, rounded up.
        const QJsonObject r = registerDevice(newHardwareId());
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{43}$"))
                    .match(r[u"token"].toString())
                    .hasMatch());
        // The alphabet leaves out I, L, O, 0 and 1, which are easily confused when a code is read
        // off a screen. Other tests build codes from these characters when they need one that
        // cannot exist.
        QVERIFY(QRegularExpression(QStringLiteral("^[ABCDEFGHJKMNPQRSTUVWXYZ2-9]{8}$"))
                    .match(r[u"device_code"].toString())
                    .hasMatch());
        // The key is compared as text, not as a number, because it may begin with zeros.
        QVERIFY(
            QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(r[u"device_key"].toString()).hasMatch());
        const HttpAnswer s = call("GET", "/device/status", r[u"token"].toString());
        QCOMPARE(s.status, 200);
        QCOMPARE(json(s)[u"device_code"].toString(), r[u"device_code"].toString());
        QCOMPARE(json(s)[u"device_key"].toString(), r[u"device_key"].toString());
    }

    // Registering the same hardware again keeps the device, its code, its key and its playlists,
    // and replaces only the token. The playlist is created before the second registration so there
    // is something to lose.
    void sameHardwareIsSameDeviceWithNewToken() {
        const QString hw = newHardwareId();
        const QJsonObject first = registerDevice(hw);
        const QString oldToken = first[u"token"].toString();
        QCOMPARE(call("POST", "/playlists", oldToken, playlist("Ev")).status, 201);

        const QJsonObject second = registerDevice(hw);
        QCOMPARE(second[u"device_code"], first[u"device_code"]);
        QCOMPARE(second[u"device_key"], first[u"device_key"]);
        QVERIFY(second[u"token"].toString() != oldToken);

        QCOMPARE(call("GET", "/playlists", oldToken).status, 401); // the old token is revoked
        const HttpAnswer list = call("GET", "/playlists", second[u"token"].toString());
        QCOMPARE(list.status, 200);
        QCOMPARE(json(list)[u"data"].toArray().size(), 1); // playlists are kept
        QCOMPARE(json(list)[u"data"][0][u"name"].toString(), QStringLiteral("Ev"));

        // Guards against a service that gives the same code to everyone, which the comparisons
        // above would not notice.
        const QJsonObject other = registerDevice(newHardwareId());
        QVERIFY(other[u"device_code"] != first[u"device_code"]);
    }

    // 400 is for a body that is not a JSON object, 422 for an object whose hardware_id is missing,
    // blank or of the wrong type. The number 42 must not be converted to text, and two spaces
    // count as no id.
    void registrationValidates_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("no hardware id") << QByteArray(R"({"platform":"linux"})") << 422;
        QTest::newRow("hardware id not text") << QByteArray(R"({"hardware_id":42})") << 422;
        QTest::newRow("hardware id blank") << QByteArray(R"({"hardware_id":"  "})") << 422;
        QTest::newRow("not json") << QByteArray("hardware_id=1") << 400;
        QTest::newRow("json array") << QByteArray("[]") << 400;
    }
    void registrationValidates() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // Sent with request() rather than call(), which accepts only a JSON object and so could
        // not send the malformed rows.
        const HttpAnswer a =
            request(port(), "POST", "/api/v1/device/register", body, {{"Content-Type", "application/json"}});
        QCOMPARE(a.status, status);
        if (status == 422) QVERIFY(json(a)[u"errors"][u"hardware_id"].isArray());
    }

    void authenticationIsRequired_data() {
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("none") << QByteArray();
        // As long as a real token and made of allowed characters, so it has to be refused because
        // no device holds it and not because of its shape.
        QTest::newRow("unknown token") << QByteArray("Bearer " + QByteArray(43, 'A'));
        QTest::newRow("other scheme") << QByteArray("Basic dXNlcjpwYXNz");
        QTest::newRow("empty bearer") << QByteArray("Bearer ");
    }
    void authenticationIsRequired() {
        QFETCH(QByteArray, authorization);
        QList<QPair<QByteArray, QByteArray>> headers;
        // The "none" row leaves the header out altogether instead of sending it empty.
        if (!authorization.isEmpty()) headers.append({"Authorization", authorization});
        for (const QByteArray& path :
             {QByteArray("/api/v1/device/status"), QByteArray("/api/v1/playlists")}) {
            const HttpAnswer a = request(port(), "GET", path, {}, headers);
            QCOMPARE(a.status, 401);
            QCOMPARE(json(a)[u"error"].toString(), QStringLiteral("unauthorized"));
        }
    }

    // Follows playlists through create, list, update and delete with one token. Each change is
    // checked by reading the list again, so an answer that merely echoes the request would not
    // pass.
    void playlistLifecycle() {
        const QString token = registerDevice(newHardwareId())[u"token"].toString();
        QCOMPARE(json(call("GET", "/playlists", token))[u"data"].toArray().size(), 0);

        const HttpAnswer a = call("POST", "/playlists", token, playlist("Birinci"));
        QCOMPARE(a.status, 201);
        const QJsonObject created = json(a)[u"data"].toObject();
        QVERIFY(created[u"id"].toInteger() > 0);
        QCOMPARE(created[u"password"].toString(), QStringLiteral("gizli şifre"));
        QVERIFY(created[u"epg_url"].isNull());
        // Unlike the first playlist this one leaves epg_url out and sends null for the user name
        // and password, so both ways of giving no value must be accepted for the m3u type.
        const HttpAnswer b = call("POST", "/playlists", token,
                                  {{"name", "İkinci"},
                                   {"type", "m3u"},
                                   {"url", "https://liste.example/a.m3u"},
                                   {"username", QJsonValue::Null},
                                   {"password", QJsonValue::Null}});
        QCOMPARE(b.status, 201);

        QJsonArray list = json(call("GET", "/playlists", token))[u"data"].toArray();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0][u"name"].toString(), QStringLiteral("Birinci")); // creation order
        QCOMPARE(list[1][u"name"].toString(), QStringLiteral("İkinci"));
        QVERIFY(list[1][u"username"].isNull());
        // QJsonObject returns its keys sorted, so this compares the exact set of fields and not
        // the order on the wire. A column added to the answer by mistake, such as the device id,
        // fails here.
        QCOMPARE(list[0].toObject().keys(),
                 (QStringList{"epg_url", "id", "name", "password", "type", "url", "username"}));

        const QByteArray id = QByteArray::number(created[u"id"].toInteger());
        QJsonObject changed = playlist("Birinci yeni", QStringLiteral("https://yeni.example"));
        changed[u"epg_url"] = "https://rehber.example/epg.xml";
        const HttpAnswer u = call("PUT", "/playlists/" + id, token, changed);
        QCOMPARE(u.status, 200);
        // An update keeps the id, so clients may go on using the one they stored.
        QCOMPARE(json(u)[u"data"][u"id"].toInteger(), created[u"id"].toInteger());
        list = json(call("GET", "/playlists", token))[u"data"].toArray();
        QCOMPARE(list[0][u"name"].toString(), QStringLiteral("Birinci yeni"));
        QCOMPARE(list[0][u"epg_url"].toString(), QStringLiteral("https://rehber.example/epg.xml"));

        QCOMPARE(call("DELETE", "/playlists/" + id, token).status, 200);
        // Deleting again gives 404, so the first delete really removed the row. Of the two
        // playlists one is left, and the list and playlist_count must agree on that.
        QCOMPARE(call("DELETE", "/playlists/" + id, token).status, 404);
        QCOMPARE(json(call("GET", "/playlists", token))[u"data"].toArray().size(), 1);
        QCOMPARE(json(call("GET", "/device/status", token))[u"playlist_count"].toInt(), 1);
    }

    // A playlist of another device is answered with 404 rather than 403, since 403 would confirm
    // that the id exists.
    void anotherDevicesPlaylistIsNotFound() {
        const QString owner = registerDevice(newHardwareId())[u"token"].toString();
        const QString intruder = registerDevice(newHardwareId())[u"token"].toString();
        const qint64 id =
            json(call("POST", "/playlists", owner, playlist("Benim")))[u"data"][u"id"].toInteger();
        const QByteArray path = "/playlists/" + QByteArray::number(id);

        const HttpAnswer put = call("PUT", path, intruder, playlist("Ele geçirildi"));
        QCOMPARE(put.status, 404);
        // The whole bodies are compared, so the message may not mention the id or anything else
        // that differs between a foreign playlist and one that does not exist.
        QCOMPARE(
            put.body,
            call("PUT", "/playlists/999999999", intruder, playlist("x")).body); // nothing tells them apart
        QCOMPARE(call("DELETE", path, intruder).status, 404);
        QCOMPARE(json(call("GET", "/playlists", intruder))[u"data"].toArray().size(), 0);
        const QJsonArray mine = json(call("GET", "/playlists", owner))[u"data"].toArray();
        QCOMPARE(mine.size(), 1);
        QCOMPARE(mine[0][u"name"].toString(), QStringLiteral("Benim"));
        // An id that is not a number is also just not found, even for a device that has playlists.
        QCOMPARE(call("PUT", "/playlists/abc", owner, playlist("x")).status, 404);
    }

    void playlistValidation_data() {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QJsonObject p = playlist("Ad");
        // Both helpers change a copy of the valid playlist, so each row has a single fault and the
        // expected message cannot come from another field.
        auto with = [&](const char* key, const QJsonValue& v) {
            QJsonObject o = p;
            o[QLatin1String(key)] = v;
            return o;
        };
        auto without = [&](const char* key) {
            QJsonObject o = p;
            o.remove(QLatin1String(key));
            return o;
        };
        QTest::newRow("name missing") << without("name") << "name"
                                      << "Ad alanı zorunludur.";
        QTest::newRow("name blank") << with("name", "   ") << "name"
                                    << "Ad alanı zorunludur.";
        QTest::newRow("name number") << with("name", 5) << "name"
                                     << "Ad metin olmalıdır.";
        // One character over the limit of 100, so an off-by-one in the check shows up. The user
        // name row does the same with 256 against 255.
        QTest::newRow("name too long") << with("name", QString(101, u'a')) << "name"
                                       << "Ad en fazla 100 karakter olabilir.";
        QTest::newRow("url missing") << without("url") << "url"
                                     << "Adres alanı zorunludur.";
        QTest::newRow("url ftp") << with("url", "ftp://panel.example") << "url"
                                 << "Adres http:// veya https:// ile başlamalıdır.";
        // The scheme is right but there is no host, so a check of the prefix alone would let this
        // through.
        QTest::newRow("url no host") << with("url", "http://") << "url"
                                     << "Adres http:// veya https:// ile başlamalıdır.";
        QTest::newRow("url javascript") << with("url", "javascript:alert(1)") << "url"
                                        << "Adres http:// veya https:// ile başlamalıdır.";
        // The prefix has 17 characters, so the address is 2057 long, over the limit of 2048, while
        // still being well formed.
        QTest::newRow("url too long") << with("url", "http://a.example/" + QString(2040, u'x')) << "url"
                                      << "Adres en fazla 2048 karakter olabilir.";
        QTest::newRow("type rtsp") << with("type", "rtsp") << "type"
                                   << "Tür m3u veya xtream olmalıdır.";
        QTest::newRow("type missing") << without("type") << "type"
                                      << "Tür m3u veya xtream olmalıdır.";
        QTest::newRow("username too long") << with("username", QString(256, u'u')) << "username"
                                           << "Kullanıcı adı en fazla 255 karakter olabilir.";
        QTest::newRow("password not text") << with("password", QJsonArray{1}) << "password"
                                           << "Şifre metin olmalıdır.";
        QTest::newRow("epg ftp") << with("epg_url", "ftp://x.example") << "epg_url"
                                 << "Rehber adresi http:// veya https:// ile başlamalıdır.";
    }
    // Runs each faulty body through both create and update, which must give the same field and
    // message.
    void playlistValidation() {
        QFETCH(QJsonObject, body);
        QFETCH(QString, field);
        QFETCH(QString, message);
        const QString token = registerDevice(newHardwareId())[u"token"].toString();
        for (const QByteArray& method : {QByteArray("POST"), QByteArray("PUT")}) {
            QByteArray path = "/playlists";
            // The update needs a playlist that exists, otherwise a 404 could hide the validation
            // error. It is created only in the second round, after the faulty POST, which is why a
            // single entry remains at the end.
            if (method == "PUT")
                path +=
                    '/' +
                    QByteArray::number(
                        json(call("POST", "/playlists", token, playlist("ok")))[u"data"][u"id"].toInteger());
            const HttpAnswer a = call(method, path, token, body);
            QCOMPARE(a.status, 422);
            QCOMPARE(json(a)[u"error"].toString(), QStringLiteral("validation_failed"));
            QCOMPARE(json(a)[u"errors"][field][0].toString(), message);
        }
        const QJsonArray list = json(call("GET", "/playlists", token))[u"data"].toArray();
        QCOMPARE(list.size(), 1); // only the valid one made for the PUT
        // The name is still the original one, so the refused update did not write part of its
        // data.
        QCOMPARE(list[0][u"name"].toString(), QStringLiteral("ok"));
    }

    void validationErrorsKeepTheFormOrder() {
        // Clients show the first message of "errors": it must be the first field of the form.
        const QString token = registerDevice(newHardwareId())[u"token"].toString();
        // Two faults at once: a URL with the wrong scheme and a password of 300 characters, over
        // the limit of 255.
        QJsonObject body = playlist("x");
        body[u"url"] = QStringLiteral("ftp://x");
        body[u"password"] = QString(300, u'p');
        const HttpAnswer a = call("POST", "/playlists", token, body);
        QCOMPARE(a.status, 422);
        // Searched in the raw bytes because QJsonObject sorts its keys: once parsed, "password"
        // would come before "url" whatever the service sent. The check below also catches a
        // missing field, since indexOf() then gives -1.
        const qsizetype url = a.body.indexOf("\"url\":["), password = a.body.indexOf("\"password\":[");
        QVERIFY(url > 0 && password > url);
        QCOMPARE(json(a)[u"message"].toString(), json(a)[u"errors"][u"url"][0].toString());
    }

    // Written with request() because call() spells the scheme "Bearer". HTTP treats the names of
    // authentication schemes as case-insensitive.
    void bearerSchemeIgnoresLetterCase() {
        const QString token = registerDevice(newHardwareId())[u"token"].toString();
        const HttpAnswer a = request(port(), "GET", "/api/v1/device/status", {},
                                     {{"Authorization", "bearer " + token.toLatin1()}});
        QCOMPARE(a.status, 200);
    }

    // The limit counts per device and is set in initTestCase. The fourth playlist gets 422 like a
    // validation error, so clients must look at "error" to tell the two apart.
    void playlistLimit() {
        const QString token = registerDevice(newHardwareId())[u"token"].toString();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(call("POST", "/playlists", token, playlist(QString::number(i))).status, 201);
        const HttpAnswer a = call("POST", "/playlists", token, playlist("fazla"));
        QCOMPARE(a.status, 422);
        QCOMPARE(json(a)[u"error"].toString(), QStringLiteral("playlist_limit"));
        QCOMPARE(json(call("GET", "/playlists", token))[u"data"].toArray().size(), 3);
        // Updating within the limit still works.
        const qint64 id = json(call("GET", "/playlists", token))[u"data"][0][u"id"].toInteger();
        QCOMPARE(call("PUT", "/playlists/" + QByteArray::number(id), token, playlist("yeni ad")).status, 200);
    }

    // The admin command is a separate process that shares only the database and data folder with
    // the service, so the service has to notice the change without a restart.
    void blockingAndUnblocking() {
        const QString hw = newHardwareId();
        const QJsonObject r = registerDevice(hw);
        const QString token = r[u"token"].toString();
        const QString code = r[u"device_code"].toString();
        // Typed in lower case on purpose: the command must find the device whatever the case.
        QCOMPARE(backend_.admin({QStringLiteral("block"), code.toLower()}), 0);

        // The block must be checked before the route does its work: playlist 1 need not belong to
        // this device, and the answer is still 403 and not 404.
        for (const auto& [method, path] : {std::pair<QByteArray, QByteArray>{"GET", "/device/status"},
                                           {"GET", "/playlists"},
                                           {"POST", "/playlists"},
                                           {"DELETE", "/playlists/1"}}) {
            const HttpAnswer a = call(method, path, token, method == "POST" ? playlist("x") : QJsonObject());
            QCOMPARE(a.status, 403);
            QCOMPARE(json(a)[u"error"].toString(), QStringLiteral("device_blocked"));
        }
        // The block sticks to the hardware, so registering again neither lifts it nor hands out a
        // new token.
        const HttpAnswer again = call("POST", "/device/register", {}, {{"hardware_id", hw}});
        QCOMPARE(again.status, 403);
        QVERIFY(!json(again).contains("token"));

        // a device that names itself with terminal controls does not get them into the admin's terminal
        call("POST", "/device/register", {},
             {{"platform", "linux"},
              {"hardware_id", newHardwareId()},
              {"model", "\u001b[2J\u001b[31mX"},
              {"os_version", "1"},
              {"app_version", "1.0.6"}});
        QByteArray listing;
        QCOMPARE(backend_.admin({QStringLiteral("list-devices")}, &listing), 0);
        // The block state is read from the column after the code, so a change in the layout of the
        // listing breaks this pattern.
        QVERIFY(
            QRegularExpression(code + QStringLiteral(" +yes")).match(QString::fromUtf8(listing)).hasMatch());
        QVERIFY(!listing.contains('\x1b'));

        QCOMPARE(backend_.admin({QStringLiteral("unblock"), code}), 0);
        // The token from before the block works again, which also shows that the refused
        // registration did not replace it.
        QCOMPARE(call("GET", "/device/status", token).status, 200);
        // The code contains an O, which the code alphabet leaves out, so no random device can ever
        // match it. An unknown code must end in exit status 1.
        QCOMPARE(backend_.admin({QStringLiteral("block"), QStringLiteral("NOSUCH99")}), 1);
    }

    // The key an administrator reads out is the one the device was given, whatever the code's case.
    void deviceKeyForSupport() {
        const QJsonObject r = registerDevice(newHardwareId());
        QByteArray out;
        QCOMPARE(backend_.admin({QStringLiteral("device-key"), r[u"device_code"].toString().toLower()}, &out),
                 0);
        // The first line: a database may add notices of its own after it.
        QCOMPARE(QString::fromUtf8(out).section(u'\n', 0, 0).trimmed(), r[u"device_key"].toString());
        QCOMPARE(backend_.admin({QStringLiteral("device-key"), QStringLiteral("NOSUCH99")}), 1);
    }

    void bodyIsCapped() {
        const QString token = registerDevice(newHardwareId())[u"token"].toString();
        // Just under the cap: read, and refused on its merits.
        QByteArray name(64 * 1024 - 100, 'a');
        QByteArray body = "{\"name\":\"" + name + "\",\"type\":\"m3u\",\"url\":\"http://a.example\"}";
        QVERIFY(body.size() <= 64 * 1024);
        HttpAnswer a = request(port(), "POST", "/api/v1/playlists", body,
                               {{"Authorization", "Bearer " + token.toLatin1()}});
        QCOMPARE(a.status, 422);
        // Over it: refused before the body is read.
        body = QByteArray(64 * 1024 + 1, ' ');
        a = request(port(), "POST", "/api/v1/playlists", body,
                    {{"Authorization", "Bearer " + token.toLatin1()}});
        QCOMPARE(a.status, 413);
        // Announced but never sent: answered at once all the same.
        a = rawExchange(
            port(),
            "POST /api/v1/playlists HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000000000\r\n\r\n");
        QCOMPARE(a.status, 413);
        a = rawExchange(port(), "POST /api/v1/playlists HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: "
                                "chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n");
        QCOMPARE(a.status, 411);
        // A request line past the header cap is "URI too long", a field past it 431.
        a = rawExchange(port(),
                        "GET /" + QByteArray(20 * 1024, 'a') + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QCOMPARE(a.status, 414);
        a = rawExchange(port(), "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-A: " + QByteArray(20 * 1024, 'a') +
                                    "\r\n\r\n");
        QCOMPARE(a.status, 431);
    }

    // Sends each kind of secret through the service once, then searches the log for them. The
    // hardware id gets a fixed prefix to look for, and the device code is put in a query string on
    // purpose.
    void requestLogHoldsNoSecrets() {
        const QJsonObject r = registerDevice(QStringLiteral("hw-log-check-") + newHardwareId());
        const QString token = r[u"token"].toString();
        call("POST", "/playlists", token, playlist("Günlük"));
        call("GET", "/playlists", token);
        const PageSession s = openPage(r[u"device_code"].toString().toLatin1());
        postForm("/aktivasyon", s,
                 {{"csrf", QString::fromLatin1(s.csrf)},
                  {"code", r[u"device_code"].toString()},
                  {"key", r[u"device_key"].toString()}});
        // The log arrives through a pipe after the answer, so it is polled. Waiting for the last
        // request matters, because the searches below would pass on a log that is still empty.
        // log() holds the whole run, so this test has to come before others that post to
        // /aktivasyon successfully.
        QTRY_VERIFY(backend_.log().contains("POST /aktivasyon 200"));
        const QByteArray log = backend_.log();
        QVERIFY(log.contains("GET /api/v1/playlists 200"));
        QVERIFY(!log.contains(token.toLatin1()));
        QVERIFY(!log.contains("gizli"));
        QVERIFY(!log.contains("hw-log-check"));
        QVERIFY(!log.contains(r[u"device_key"].toString().toLatin1()));
        QVERIFY(!log.contains(r[u"device_code"].toString().toLatin1())); // the query string stays out
    }

    // The code from the address is shown in the page, so it is a way in for markup. It must come
    // back upper-cased and with angle brackets and both kinds of quotes escaped.
    void activationPageHeadersAndEscaping() {
        const HttpAnswer a =
            request(port(), "GET", "/aktivasyon?code=%3Cscript%3Ealert(1)%3C%2Fscript%3E%22'");
        QCOMPARE(a.status, 200);
        QVERIFY(!a.body.contains("<script"));
        QVERIFY(a.body.contains("&lt;SCRIPT&gt;ALERT(1)&lt;/SCRIPT&gt;&quot;&#39;"));
        const QByteArray csp = a.header("Content-Security-Policy");
        QVERIFY(csp.contains("default-src 'none'"));
        QVERIFY(csp.contains("form-action 'self'"));
        QVERIFY(csp.contains("frame-ancestors 'none'"));
        // With this and default-src 'none' the browser runs no script on the page, even if some
        // markup got past the escaping.
        QVERIFY(!csp.contains("unsafe-inline"));
        QVERIFY(a.header("Set-Cookie").contains("HttpOnly"));
        QVERIFY(a.header("Set-Cookie").contains("SameSite=Strict"));
    }

    void activationNeedsCsrf() {
        const QJsonObject r = registerDevice(newHardwareId());
        PageSession s = openPage(r[u"device_code"].toString().toLatin1());
        const QList<QPair<QString, QString>> form{{"code", r[u"device_code"].toString()},
                                                  {"key", r[u"device_key"].toString()}};
        // The code and key are right in all the attempts here, so each 403 can only come from the
        // CSRF check.
        QCOMPARE(postForm("/aktivasyon", s, form).status, 403); // no token
        QCOMPARE(postForm("/aktivasyon", s,
                          QList<QPair<QString, QString>>{{"csrf", "x" + QString::fromLatin1(s.csrf)}} + form)
                     .status,
                 403);
        // A second visit without a cookie gets a new one, as another browser would. The code in
        // the address does not matter for that.
        PageSession otherBrowser = openPage("X");
        otherBrowser.csrf = s.csrf; // a token of another browser's cookie
        QCOMPARE(postForm("/aktivasyon", otherBrowser,
                          QList<QPair<QString, QString>>{{"csrf", QString::fromLatin1(s.csrf)}} + form)
                     .status,
                 403);
        // The untouched pair of cookie and token still works after three refusals, and the page
        // then carries the grant that activationAddsPlaylistWithoutBrowser goes on with.
        const HttpAnswer ok = postForm(
            "/aktivasyon", s, QList<QPair<QString, QString>>{{"csrf", QString::fromLatin1(s.csrf)}} + form);
        QCOMPARE(ok.status, 200);
        QVERIFY(ok.body.contains("name=\"grant\""));
    }

    // Walks through the page in two steps: code and key give a grant, and the grant lets the
    // second form add a playlist without the key. The device then finds the playlist with its own
    // token.
    void activationAddsPlaylistWithoutBrowser() {
        const QJsonObject r = registerDevice(newHardwareId());
        const PageSession s = openPage(r[u"device_code"].toString().toLatin1());
        const QString csrf = QString::fromLatin1(s.csrf);
        const HttpAnswer keyPage = postForm(
            "/aktivasyon", s,
            {{"csrf", csrf}, {"code", r[u"device_code"].toString()}, {"key", r[u"device_key"].toString()}});
        static const QRegularExpression grantRe(QStringLiteral("name=\"grant\" value=\"([^\"]+)\""));
        // Without a match this is empty, so the check below stops the test at its real cause
        // instead of at a 403 further on.
        const QString grant = grantRe.match(QString::fromUtf8(keyPage.body)).captured(1);
        QVERIFY(!grant.isEmpty());
        HttpAnswer a = postForm("/aktivasyon/playlist", s,
                                {{"csrf", csrf},
                                 {"grant", grant},
                                 {"kind", "m3u"},
                                 {"name", "<b>Liste</b> %1 %11"},
                                 {"m3u_url", "ftp://x"}});
        QCOMPARE(a.status, 422);
        // echoed escaped, and what the user typed is never read as a placeholder of the page
        QVERIFY(a.body.contains("value=\"&lt;b&gt;Liste&lt;/b&gt; %1 %11\""));
        a = postForm("/aktivasyon/playlist", s,
                     {{"csrf", csrf},
                      {"grant", grant + "0"},
                      {"kind", "m3u"},
                      {"name", "Liste"},
                      {"m3u_url", "https://l.example/a.m3u"}});
        QCOMPARE(a.status, 403); // a forged grant
        // The same grant is used a third time: neither the invalid address nor the altered grant
        // has used it up, so a user can correct the form and send it again. The plus and ampersand
        // must arrive unchanged.
        a = postForm("/aktivasyon/playlist", s,
                     {{"csrf", csrf},
                      {"grant", grant},
                      {"kind", "m3u"},
                      {"name", "Liste + 1"},
                      {"m3u_url", "https://l.example/a.m3u?x=1&y=2"}});
        QCOMPARE(a.status, 200);
        QVERIFY(a.body.contains("Playlist eklendi"));
        const QJsonArray list = json(call("GET", "/playlists", r[u"token"].toString()))[u"data"].toArray();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0][u"name"].toString(), QStringLiteral("Liste + 1"));
        QCOMPARE(list[0][u"type"].toString(), QStringLiteral("m3u"));
        QCOMPARE(list[0][u"url"].toString(), QStringLiteral("https://l.example/a.m3u?x=1&y=2"));
    }

    // The grant a right key earns ends 30 minutes after the check, however many forms follow it.
    // (Before the rate-limit tests, which use up this address's key checks.)
    void activationGrantDoesNotSlide() {
        const QJsonObject r = registerDevice(newHardwareId());
        const PageSession s = openPage(r[u"device_code"].toString().toLatin1());
        const QString csrf = QString::fromLatin1(s.csrf);
        static const QRegularExpression grantRe(QStringLiteral("name=\"grant\" value=\"([^\"]+)\""));
        const HttpAnswer keyPage = postForm(
            "/aktivasyon", s,
            {{"csrf", csrf}, {"code", r[u"device_code"].toString()}, {"key", r[u"device_key"].toString()}});
        const QString grant = grantRe.match(QString::fromUtf8(keyPage.body)).captured(1);
        QVERIFY(!grant.isEmpty());
        QTest::qWait(1100); // a grant made now would end a second later
        const HttpAnswer next = postForm("/aktivasyon/yeni", s, {{"csrf", csrf}, {"grant", grant}});
        QCOMPARE(next.status, 200);
        QCOMPARE(grantRe.match(QString::fromUtf8(next.body)).captured(1), grant);
        const HttpAnswer added = postForm("/aktivasyon/playlist", s,
                                          {{"csrf", csrf},
                                           {"grant", grant},
                                           {"kind", "m3u"},
                                           {"name", "Liste"},
                                           {"m3u_url", "https://l.example/a.m3u"}});
        QCOMPARE(added.status, 200);
        QCOMPARE(grantRe.match(QString::fromUtf8(added.body)).captured(1), grant);
    }

    // Two limits are tested in one go, and the counts depend on each other: wrong keys sent from
    // this address by an earlier test would make the second part fail too soon.
    void wrongKeysAreRateLimited() {
        const QJsonObject r = registerDevice(newHardwareId());
        const QString code = r[u"device_code"].toString();
        const QString key = r[u"device_key"].toString();
        // Picks a key that is certainly wrong, even when the device happened to get 000000.
        const QString wrong = key == u"000000" ? QStringLiteral("111111") : QStringLiteral("000000");
        const PageSession s = openPage(code.toLatin1());
        const QString csrf = QString::fromLatin1(s.csrf);
        for (int i = 0; i < 5; ++i) {
            const HttpAnswer a = postForm("/aktivasyon", s, {{"csrf", csrf}, {"code", code}, {"key", wrong}});
            QCOMPARE(a.status, 422);
            QVERIFY(a.body.contains("Cihaz ID veya anahtar hatalı."));
        }
        // Past five wrong keys for this code even the right one is refused for now.
        HttpAnswer a = postForm("/aktivasyon", s, {{"csrf", csrf}, {"code", code}, {"key", key}});
        QCOMPARE(a.status, 429);
        QVERIFY(a.body.contains("Çok fazla hatalı deneme"));
        QVERIFY(!a.header("Retry-After").isEmpty());

        // Per address: 20 wrong keys in all (this address has 5), spread over fresh codes.
        const QJsonObject other = registerDevice(newHardwareId());
        for (int i = 0; i < 15; ++i) {
            // Gives ZZZZZZ00 to ZZZZZZ14. Each holds a 0 or 1, which real codes do not use, and
            // each is used once, so the limit per code stays out of play. With the 5 before they
            // make 20, which works only if the refused attempt above was not counted: otherwise
            // the last guess would already get 429.
            const QString guess = QStringLiteral("ZZZZZZ%1").arg(i, 2, 10, QLatin1Char('0'));
            QCOMPARE(postForm("/aktivasyon", s, {{"csrf", csrf}, {"code", guess}, {"key", "123456"}}).status,
                     422);
        }
        a = postForm("/aktivasyon", s,
                     {{"csrf", csrf},
                      {"code", other[u"device_code"].toString()},
                      {"key", other[u"device_key"].toString()}});
        // This device has had no wrong key and the right one is given, so the refusal can only
        // come from the address.
        QCOMPARE(a.status, 429);
    }

    // Reads the rows directly from the database while the service is running, because its API
    // returns passwords and keys in clear and cannot show how they are stored.
    void secretsAreNotStoredInClear() {
        const QString hw = QStringLiteral("hw-clear-") + newHardwareId();
        const QJsonObject r = registerDevice(hw);
        QCOMPARE(call("POST", "/playlists", r[u"token"].toString(), playlist("Gizli")).status, 201);
        QSqlDatabase db = database_.isEmpty()
                              ? QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"))
                              : PgDatabase::open(database_, QStringLiteral("peek"));
        // PgDatabase::open() has already opened its connection, while the SQLite one still needs
        // its file name, taken from the data folder of the service.
        if (database_.isEmpty()) {
            db.setDatabaseName(backend_.dataDir() + QStringLiteral("/velmor.sqlite"));
            QVERIFY(db.open());
        }
        {
            // The query lives in its own block so that it is gone before the connection is
            // removed.
            QSqlQuery q(db);
            q.prepare(QStringLiteral(
                "SELECT d.device_key, d.token_hash, d.hardware_hash, p.password FROM devices d "
                "JOIN playlists p ON p.device_id = d.id WHERE d.code = ?"));
            q.addBindValue(r[u"device_code"].toString());
            QVERIFY(q.exec());
            QVERIFY(q.next());
            const QString key = q.value(0).toString(), tokenHash = q.value(1).toString(),
                          hardwareHash = q.value(2).toString(), password = q.value(3).toString();
            QVERIFY(key.startsWith(u"v1:"));
            QVERIFY(!key.contains(r[u"device_key"].toString()));
            // The token is stored as the hex SHA-256 of its text. That is enough to recognise a
            // token but not to show it again, which fits with a new one being issued at each
            // registration.
            QCOMPARE(tokenHash,
                     QString::fromLatin1(QCryptographicHash::hash(r[u"token"].toString().toLatin1(),
                                                                  QCryptographicHash::Sha256)
                                             .toHex()));
            QVERIFY(!hardwareHash.contains(hw));
            // The password must be given back to the device, so it cannot be hashed like the
            // token. The test asks for the v1: prefix and that no clear text is left in the value.
            QVERIFY(password.startsWith(u"v1:"));
            QVERIFY(!password.contains(u"gizli"));
        }
        db.close();
        // Drops the last handle to the connection; removeDatabase() warns that it is still in use
        // as long as one exists.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    }

    // Stream and guide addresses are sealed: neither the database nor, on SQLite, its files on disk
    // hold the account; the device gets its addresses back as sent.
    void playlistAddressesAreNotStoredInClear() {
        const QJsonObject r = registerDevice(newHardwareId());
        const QString token = r[u"token"].toString();
        QCOMPARE(call("POST", "/playlists", token, accountM3u()).status, 201);
        const QJsonArray list = json(call("GET", "/playlists", token))[u"data"].toArray();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0][u"url"], accountM3u()[u"url"]);
        QCOMPARE(list[0][u"epg_url"], accountM3u()[u"epg_url"]);
        const auto stored = storedAddresses(database_, backend_.dataDir(), QStringLiteral("Hesaplı M3U"));
        QVERIFY(!stored.isEmpty());
        for (const auto& [url, epg] : stored) {
            QVERIFY2(url.startsWith(u"v1:") && !url.contains(QLatin1String(m3uSecret)), qPrintable(url));
            QVERIFY2(epg.startsWith(u"v1:") && !epg.contains(QLatin1String(m3uSecret)), qPrintable(epg));
        }
        if (database_.isEmpty()) {
            QCOMPARE(clearBytesOnDisk(backend_.dataDir(), m3uSecret), 0);
            QCOMPARE(clearBytesOnDisk(backend_.dataDir(), "hesapuser"), 0);
        }
    }

    // A database whose addresses an earlier version stored in the clear is sealed at start, and on
    // SQLite no clear copy stays behind in the file or its log.
    void clearAddressesAreSealedOnStart() {
        std::unique_ptr<PgDatabase> fresh;
        if (pg_) fresh = std::make_unique<PgDatabase>();
        const QString database = fresh ? fresh->url() : QString();
        BackendProcess b;
        QVERIFY2(b.start(database), qPrintable(b.startError()));
        const QJsonObject r = registerDevice(newHardwareId(), b.port());
        QCOMPARE(call("POST", "/playlists", r[u"token"].toString(), playlist("Şifreli"), b.port()).status,
                 201);
        b.stop();
        {
            // As the previous version wrote them: addresses in the clear, schema version 3.
            QSqlDatabase db = database.isEmpty() ? QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                                             QStringLiteral("old"))
                                                 : PgDatabase::open(database, QStringLiteral("old"));
            if (database.isEmpty()) {
                db.setDatabaseName(b.dataDir() + QStringLiteral("/velmor.sqlite"));
                QVERIFY(db.open());
            }
            auto q = std::make_unique<QSqlQuery>(db);
            QVERIFY(q->exec(QStringLiteral("DELETE FROM schema_migrations WHERE version >= 4")));
            QVERIFY(q->prepare(QStringLiteral(
                "INSERT INTO playlists (device_id, name, type, url, epg_url, created_at, updated_at) "
                "SELECT id, 'Eski M3U', 'm3u', ?, ?, 0, 0 FROM devices WHERE code = ?")));
            q->addBindValue(accountM3u()[u"url"].toString());
            q->addBindValue(accountM3u()[u"epg_url"].toString());
            q->addBindValue(r[u"device_code"].toString());
            QVERIFY(q->exec());
            q.reset();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("old"));
        if (database.isEmpty())
            QVERIFY(clearBytesOnDisk(b.dataDir(), m3uSecret) > 0); // what the old version left
        QVERIFY2(b.start(database), qPrintable(b.startError()));
        const QJsonArray list =
            json(call("GET", "/playlists", r[u"token"].toString(), {}, b.port()))[u"data"].toArray();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0][u"name"].toString(), QStringLiteral("Şifreli"));
        QCOMPARE(list[0][u"password"].toString(), QStringLiteral("gizli şifre"));
        QCOMPARE(list[1][u"url"], accountM3u()[u"url"]);
        QCOMPARE(list[1][u"epg_url"], accountM3u()[u"epg_url"]);
        for (const QString& name : {QStringLiteral("Eski M3U"), QStringLiteral("Şifreli")})
            for (const auto& [url, epg] : storedAddresses(database, b.dataDir(), name))
                QVERIFY2(url.startsWith(u"v1:") && (epg.isEmpty() || epg.startsWith(u"v1:")),
                         qPrintable(url));
        if (database.isEmpty()) QCOMPARE(clearBytesOnDisk(b.dataDir(), m3uSecret), 0);
        b.stop();
    }

    // PostgreSQL restarted or away for a while: no request fails with 500; while it cannot be
    // reached the service answers 503 with Retry-After and says so once in its log; afterwards it
    // serves again on new connections, requests that may not be repeated included.
    void survivesADatabaseRestart() {
        if (!pg_) QSKIP("PostgreSQL only");
        if (!PgCluster::available()) QSKIP("no PostgreSQL server programs");
        PgCluster cluster;
        QVERIFY2(cluster.start(), qPrintable(cluster.error()));
        BackendProcess b;
        QVERIFY2(b.start(cluster.url(), {"--registrations-per-address", "0"}), qPrintable(b.startError()));
        const QString token = registerDevice(newHardwareId(), b.port())[u"token"].toString();
        const HttpAnswer added = call("POST", "/playlists", token, playlist("Yeniden"), b.port());
        QCOMPARE(added.status, 201);
        const QByteArray playlistPath = "/playlists/" + QByteArray::number(qint64(json(added)[u"data"][u"id"].toDouble()));

        // Requests from four clients all along: reads, an idempotent write and new devices.
        struct Tally {
            std::mutex mutex;
            QMap<int, int> statuses;
            int unavailableWithoutRetryAfter = 0;
        } tally;
        std::atomic<bool> loading{true};
        const quint16 port = b.port();
        const auto load = [&](int client) {
            for (int i = 0; loading; ++i) {
                QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"},
                                                             {"Authorization", "Bearer " + token.toLatin1()}};
                HttpAnswer a;
                switch ((client + i) % 4) {
                case 0: a = request(port, "GET", "/api/v1/playlists", {}, headers); break;
                case 1: a = request(port, "GET", "/api/v1/device/status", {}, headers); break;
                case 2:
                    a = request(port, "PUT", "/api/v1" + playlistPath,
                                QJsonDocument(playlist("Yeniden")).toJson(QJsonDocument::Compact), headers);
                    break;
                default:
                    a = request(port, "POST", "/api/v1/device/register",
                                R"({"hardware_id":")" + newHardwareId().toLatin1() + R"("})", headers);
                }
                std::lock_guard lock(tally.mutex);
                ++tally.statuses[a.status];
                if (a.status == 503 && a.header("Retry-After").toInt() <= 0) ++tally.unavailableWithoutRetryAfter;
            }
        };
        std::vector<std::thread> clients;
        for (int c = 0; c < 4; ++c)
            clients.emplace_back(load, c);
        QTest::qWait(1000);
        const bool restarted = cluster.restart();
        QTest::qWait(3000);
        loading = false;
        for (auto& t : clients)
            t.join();
        QVERIFY2(restarted, qPrintable(cluster.error()));
        qInfo() << "answers around pg_ctl restart:" << tally.statuses;
        QCOMPARE(tally.statuses.value(500), 0);
        QCOMPARE(tally.unavailableWithoutRetryAfter, 0);
        for (auto it = tally.statuses.cbegin(); it != tally.statuses.cend(); ++it)
            QVERIFY2(it.key() == 200 || it.key() == 201 || it.key() == 503,
                     qPrintable(QStringLiteral("%1 answered %2 times").arg(it.key()).arg(it.value())));

        // A restart with nobody asking: the next request of each worker, even one that may not be
        // repeated, finds its connection ended and makes a new one before it starts.
        QVERIFY2(cluster.restart(), qPrintable(cluster.error()));
        for (int i = 0; i < 12; ++i)
            QCOMPARE(call("POST", "/device/register", {}, {{"hardware_id", newHardwareId()}}, b.port()).status, 201);

        // Away for a while: 503 with Retry-After, one line in the log however many requests.
        const qsizetype linesBefore = b.log().count("database: unreachable");
        QVERIFY2(cluster.stop(), qPrintable(cluster.error()));
        for (int i = 0; i < 30; ++i) {
            const HttpAnswer a = i % 2 ? call("GET", "/playlists", token, {}, b.port())
                                       : call("POST", "/device/register", {}, {{"hardware_id", newHardwareId()}}, b.port());
            QCOMPARE(a.status, 503);
            QVERIFY(a.header("Retry-After").toInt() > 0);
            QVERIFY(json(a)[u"message"].toString().contains(u"kullanılamıyor"));
            QTest::qWait(20);
        }
        QCOMPARE(request(b.port(), "GET", "/aktivasyon").status, 503);
        QCOMPARE(b.log().count("database: unreachable") - linesBefore, 1);
        QVERIFY(!b.log().contains("request error"));
        QVERIFY2(cluster.up(), qPrintable(cluster.error()));
        QTRY_COMPARE_WITH_TIMEOUT(call("GET", "/playlists", token, {}, b.port()).status, 200, 10000);
        QCOMPARE(call("POST", "/device/register", {}, {{"hardware_id", newHardwareId()}}, b.port()).status, 201);
        QVERIFY(b.log().contains("database: connection back after"));
        QCOMPARE(b.log().count("database: unreachable") - linesBefore, 1);
    }

    void parallelWrongKeysStayWithinTheLimit() {
        // A service of its own: this address has used up its failures in the other tests.
        std::unique_ptr<PgDatabase> fresh;
        if (pg_) fresh = std::make_unique<PgDatabase>();
        BackendProcess b;
        QVERIFY2(b.start(fresh ? fresh->url() : QString()), qPrintable(b.startError()));
        const QJsonObject r = registerDevice(newHardwareId(), b.port());
        const QString code = r[u"device_code"].toString();
        const QString wrong =
            r[u"device_key"].toString() == u"000000" ? QStringLiteral("111111") : QStringLiteral("000000");
        const PageSession s = openPage(code.toLatin1(), b.port());
        QUrlQuery form;
        form.addQueryItem("csrf", QString::fromLatin1(s.csrf));
        form.addQueryItem("code", code);
        form.addQueryItem("key", wrong);
        const QByteArray body = form.toString(QUrl::FullyEncoded).toLatin1();
        const QByteArray bytes =
            "POST /aktivasyon HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nCookie: " + s.cookie +
            "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        // All at once, spread over the worker threads.
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < 16; ++i) {
            sockets.push_back(std::make_unique<QTcpSocket>());
            sockets.back()->connectToHost(QStringLiteral("127.0.0.1"), b.port());
        }
        for (auto& socket : sockets)
            QVERIFY(socket->waitForConnected(5000));
        for (auto& socket : sockets)
            socket->write(bytes);
        int refusedForKey = 0, limited = 0;
        for (auto& socket : sockets) {
            QByteArray in;
            while (socket->state() == QAbstractSocket::ConnectedState && socket->waitForReadyRead(5000))
                in += socket->readAll();
            in += socket->readAll();
            if (in.startsWith("HTTP/1.1 422"))
                ++refusedForKey;
            else if (in.startsWith("HTTP/1.1 429"))
                ++limited;
        }
        QCOMPARE(refusedForKey, 5);
        QCOMPARE(limited, 11);
    }

    void migrationsUpgradeAnExistingDatabase() {
        // A database as the previous release left it: schema version 1 with data in it.
        BackendProcess b;
        QVERIFY2(b.start(database_.isEmpty() ? QString() : database_), qPrintable(b.startError()));
        const QJsonObject r = registerDevice(newHardwareId(), b.port());
        QCOMPARE(call("POST", "/playlists", r[u"token"].toString(), playlist("Eski"), b.port()).status, 201);
        b.stop();
        {
            QSqlDatabase db = database_.isEmpty() ? QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                                              QStringLiteral("downgrade"))
                                                  : PgDatabase::open(database_, QStringLiteral("downgrade"));
            if (database_.isEmpty()) {
                db.setDatabaseName(b.dataDir() + QStringLiteral("/velmor.sqlite"));
                QVERIFY(db.open());
            }
            QVERIFY(db.isOpen());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("DROP TABLE registrations")));
            QVERIFY(q.exec(QStringLiteral("DROP TABLE key_failures")));
            QVERIFY(q.exec(QStringLiteral("DELETE FROM schema_migrations WHERE version >= 2")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("downgrade"));

        QVERIFY2(b.start(database_), qPrintable(b.startError()));
        const QJsonArray list =
            json(call("GET", "/playlists", r[u"token"].toString(), {}, b.port()))[u"data"].toArray();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0][u"password"].toString(), QStringLiteral("gizli şifre"));
        // The tables of versions 2 and 3 are back and in use.
        QCOMPARE(call("POST", "/device/register", {}, {{"hardware_id", newHardwareId()}}, b.port()).status,
                 201);
        const PageSession s = [&] {
            const HttpAnswer g = request(b.port(), "GET", "/aktivasyon");
            static const QRegularExpression csrf(QStringLiteral("name=\"csrf\" value=\"([^\"]+)\""));
            return PageSession{g.header("Set-Cookie").split(';').value(0),
                               csrf.match(QString::fromUtf8(g.body)).captured(1).toLatin1()};
        }();
        QUrlQuery form;
        form.addQueryItem("csrf", QString::fromLatin1(s.csrf));
        form.addQueryItem("code", r[u"device_code"].toString());
        form.addQueryItem("key", "x");
        QCOMPARE(request(b.port(), "POST", "/aktivasyon", form.toString(QUrl::FullyEncoded).toLatin1(),
                         {{"Cookie", s.cookie}})
                     .status,
                 422);
        b.stop();

        // A database from a newer release is left alone.
        {
            QSqlDatabase db = database_.isEmpty() ? QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                                              QStringLiteral("future"))
                                                  : PgDatabase::open(database_, QStringLiteral("future"));
            if (database_.isEmpty()) {
                db.setDatabaseName(b.dataDir() + QStringLiteral("/velmor.sqlite"));
                QVERIFY(db.open());
            }
            QSqlQuery q(db);
            QVERIFY(
                q.exec(QStringLiteral("INSERT INTO schema_migrations (version, applied_at) VALUES (99, 0)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("future"));
        QVERIFY(!b.start(database_));
        QVERIFY2(b.startError().contains("newer than this program"), qPrintable(b.startError()));
        if (!database_.isEmpty()) {
            QSqlDatabase db = PgDatabase::open(database_, QStringLiteral("undo"));
            QSqlQuery(db).exec(QStringLiteral("DELETE FROM schema_migrations WHERE version = 99"));
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("undo"));
        }
    }

    // One address registers a few new devices, then waits; a known device and another address do not.
    void newRegistrationsAreLimitedPerAddress() {
        std::unique_ptr<PgDatabase> fresh;
        if (pg_) fresh = std::make_unique<PgDatabase>();
        BackendProcess b;
        QVERIFY2(b.start(fresh ? fresh->url() : QString(),
                         {QStringLiteral("--registrations-per-address"), QStringLiteral("3")}),
                 qPrintable(b.startError()));
        const auto registerFrom = [&b](const QString& hardwareId, const char* from) {
            const QByteArray body =
                QJsonDocument(QJsonObject{{"hardware_id", hardwareId}}).toJson(QJsonDocument::Compact);
            return rawExchange(b.port(),
                               "POST /api/v1/device/register HTTP/1.1\r\nHost: a\r\nConnection: close\r\n"
                               "Content-Length: " +
                                   QByteArray::number(body.size()) + "\r\n\r\n" + body,
                               10'000, QHostAddress(QString::fromLatin1(from)));
        };
        const QString first = newHardwareId();
        QCOMPARE(registerFrom(first, "127.0.0.1").status, 201);
        QCOMPARE(registerFrom(newHardwareId(), "127.0.0.1").status, 201);
        QCOMPARE(registerFrom(newHardwareId(), "127.0.0.1").status, 201);
        const HttpAnswer limited = registerFrom(newHardwareId(), "127.0.0.1");
        QCOMPARE(limited.status, 429);
        QCOMPARE(json(limited)[u"error"].toString(), QStringLiteral("too_many_registrations"));
        const int retry = limited.header("Retry-After").toInt();
        QVERIFY2(retry > 0 && retry <= 600, limited.header("Retry-After").constData());
        QCOMPARE(registerFrom(first, "127.0.0.1").status, 200);
        QCOMPARE(registerFrom(newHardwareId(), "127.0.0.2").status, 201);
    }

    // Many first registrations of one hardware id at once: every caller gets the one device.
    void parallelFirstRegistrationsShareOneDevice() {
        std::unique_ptr<PgDatabase> fresh;
        if (pg_) fresh = std::make_unique<PgDatabase>();
        BackendProcess b;
        QVERIFY2(
            b.start(fresh ? fresh->url() : QString(), {QStringLiteral("--threads"), QStringLiteral("8")}),
            qPrintable(b.startError()));
        // A few rounds, each a new hardware id sent on 32 connections by 32 threads at once.
        constexpr int callers = 32;
        for (int round = 0; round < 4; ++round) {
            const QByteArray body =
                QJsonDocument(QJsonObject{{"hardware_id", newHardwareId()}}).toJson(QJsonDocument::Compact);
            const QByteArray bytes =
                "POST /api/v1/device/register HTTP/1.1\r\nHost: a\r\nConnection: close\r\n"
                "Content-Length: " +
                QByteArray::number(body.size()) + "\r\n\r\n" + body;
            std::vector<int> fds;
            for (int i = 0; i < callers; ++i) {
                fds.push_back(::socket(AF_INET, SOCK_STREAM, 0));
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_port = htons(b.port());
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                timeval tv{10, 0};
                ::setsockopt(fds.back(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
                QCOMPARE(::connect(fds.back(), reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
            }
            QTest::qWait(200); // taken in by the server's threads before the requests come
            std::vector<QByteArray> answers(callers);
            std::latch go(callers);
            std::vector<std::thread> threads;
            for (int i = 0; i < callers; ++i)
                threads.emplace_back([&, i] {
                    go.arrive_and_wait();
                    ::send(fds[i], bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
                    char chunk[4096];
                    ssize_t n;
                    while ((n = ::recv(fds[i], chunk, sizeof chunk, 0)) > 0)
                        answers[i].append(chunk, n);
                    ::close(fds[i]);
                });
            for (auto& t : threads)
                t.join();
            int created = 0, known = 0;
            QSet<QString> codes;
            for (const QByteArray& in : answers) {
                created += in.startsWith("HTTP/1.1 201");
                known += in.startsWith("HTTP/1.1 200");
                codes.insert(QJsonDocument::fromJson(in.mid(in.indexOf("\r\n\r\n") + 4))
                                 .object()[u"device_code"]
                                 .toString());
            }
            QCOMPARE(created, 1);
            QCOMPARE(known, callers - 1);
            QCOMPARE(codes.size(), 1);
        }
    }

    // Text with half a surrogate pair has no exact stored form: refused, and nothing is stored.
    void loneSurrogatesAreRefused_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("field");
        const QByteArray rest = R"(,"type":"xtream","url":"http://p.example","username":"u")";
        QTest::newRow("high half in name") << QByteArray("/playlists") << R"({"name":"\ud800x")" + rest + "}"
                                           << "name";
        QTest::newRow("high half in password")
            << QByteArray("/playlists") << R"({"name":"L")" + rest + R"(,"password":"\ud800p"})"
            << "password";
        QTest::newRow("low half alone") << QByteArray("/playlists") << R"({"name":"\uDC00")" + rest + "}"
                                        << "name";
        QTest::newRow("high half before another escape")
            << QByteArray("/playlists") << R"({"name":"a\ud800\u0041")" + rest + "}"
            << "name";
        QTest::newRow("two high halves")
            << QByteArray("/playlists") << R"({"name":"\ud800\ud800")" + rest + "}"
            << "name";
        QTest::newRow("hardware id") << QByteArray("/device/register")
                                     << QByteArray(R"({"hardware_id":"\ud800"})") << "hardware_id";
    }
    void loneSurrogatesAreRefused() {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, field);
        const QString token = registerDevice(newHardwareId())[u"token"].toString();
        const HttpAnswer a = request(port(), "POST", "/api/v1" + path, body,
                                     {{"Authorization", "Bearer " + token.toLatin1()}});
        QCOMPARE(a.status, 422);
        QCOMPARE(json(a)[u"errors"].toObject().keys(), QStringList{field});
        QCOMPARE(json(call("GET", "/playlists", token))[u"data"].toArray().size(), 0);
    }
    void pairedSurrogatesAreStoredAsSent() {
        const QString token = registerDevice(newHardwareId())[u"token"].toString();
        const QByteArray body =
            R"({"name":"\ud83d\ude00 Liste","type":"m3u","url":"http://p.example/a.m3u"})";
        const HttpAnswer a = request(port(), "POST", "/api/v1/playlists", body,
                                     {{"Authorization", "Bearer " + token.toLatin1()}});
        QCOMPARE(a.status, 201);
        QCOMPARE(json(call("GET", "/playlists", token))[u"data"].toArray()[0][u"name"].toString(),
                 QString::fromUtf8("\xF0\x9F\x98\x80 Liste"));
    }

    void keepAliveServesSeveralRequestsOnOneConnection() {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), port());
        QVERIFY(s.waitForConnected());
        // Both requests are written at once, so the service must keep the bytes after the first
        // one and answer them too. Without Connection: close, HTTP/1.1 keeps the connection open.
        s.write("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\nGET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
        QByteArray in;
        // rawExchange() reads until the service closes, which must not happen here, so this loop
        // counts the answers and gives up after five seconds without data.
        while (in.count("{\"ok\":true}") < 2 && s.waitForReadyRead(5000))
            in += s.readAll();
        QCOMPARE(in.count("HTTP/1.1 200 OK"), 2);
        QCOMPARE(s.state(), QAbstractSocket::ConnectedState);
    }
};

// Creates a QCoreApplication, which the sockets, processes and SQL drivers need, but no graphical
// one, so the tests run without a display.
QTEST_GUILESS_MAIN(BackendServiceTest)
#include "tst_backendservice.moc"
