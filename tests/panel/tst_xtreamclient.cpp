// SPDX-License-Identifier: GPL-3.0-or-later
// XtreamClient over real HTTP against the loopback panel: answers, failures and time limits.
#include "errors.h"
#include "fieldlimits.h"
#include "jsondecode.h"
#include "paneltest.h"
#include "testpanel.h"
#include "xtreamclient.h"

#include <QNetworkAccessManager>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <functional>
#include <thread>

using namespace velmor;
using namespace velmor::test;
using namespace std::chrono_literals;

// Drives XtreamClient end to end against a small HTTP panel on the loopback address. A test sets
// the panel's reply for an action, starts a load through client(), and either awaits the catalog
// or catches the exception with failureOf and compares its kind and the sentence shown to the
// user. init makes a new network manager and panel before each test and each data row, so replies
// and counted requests do not carry over. Tests of time and size hand client() short limits, and a
// few call JsonDecode or the decoders directly to watch the worker and the windows or to get a
// reference result.
class TestXtreamClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void account_data();
    void account();
    void authenticateExpired_data();
    void authenticateExpired();
    void liveCatalog();
    void moviesAndSeries();
    void details();
    void credentialsInQuery();
    void failures_data();
    void failures();
    void listAnsweredWithAccount();
    void refusedConnection();
    void untrustedCertificate();
    void requestsRunInParallel();
    void earliestFailureWins();
    void largeBodyOffThread();
    void firstFailureCancelsTheOther_data();
    void firstFailureCancelsTheOther();
    void compressionBomb();
    void lateDecodeIsDropped();
    void lateDecodeStops();
    void listLimitBoundsTheWholeLoad();
    void hugeFieldsAreClipped();
    void hugeMalformedAndEscapedStrings();

private:
    // The first limit is for a plain request, the second for a whole list load, the third caps the
    // size of an answer in bytes. The client only borrows nam, so it must not be used after
    // cleanup.
    XtreamClient client(XtreamLimits limits = {}) const {
        return XtreamClient(panel->baseUrl(), QStringLiteral("user"), QStringLiteral("pass"), nam.get(),
                            QStringLiteral("m3u8"), limits);
    }
    // Declared before the panel, so that it is also destroyed after it, the same order cleanup
    // uses.
    std::unique_ptr<QNetworkAccessManager> nam;
    std::unique_ptr<TestPanel> panel;
};

void TestXtreamClient::init() {
    nam = std::make_unique<QNetworkAccessManager>();
    panel = std::make_unique<TestPanel>();
    // When this fails, Qt Test skips the test function, so no test runs against a panel that is
    // not listening.
    QVERIFY(panel->listen());
}

void TestXtreamClient::cleanup() {
    // A test may have closed the panel already, as refusedConnection does; resetting an empty
    // pointer does nothing.
    panel.reset();
    nam.reset();
}

void TestXtreamClient::account_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("expected"); // status|expiry|max|active|trial, or the error message
    const QString wrong = QStringLiteral("Kullanıcı adı veya şifre hatalı");
    const QString closed =
        QStringLiteral("Liste hesabın sağlayıcı tarafından kapatılmış. Liste sağlayıcınla görüş.");
    // This expiry date is long past, and the account is returned all the same: account() reports
    // the date, and turning it into a failure is left to authenticate().
    QTest::newRow("texts") << QByteArray(
                                  R"({"user_info":{"auth":"1","status":"Active","exp_date":"1741176000",
        "max_connections":"2","active_cons":"0","is_trial":"1"}})")
                           << "Active|1741176000|2|0|true";
    // The same fields as JSON numbers must read alike. The status is missing and is taken as
    // Active.
    QTest::newRow("numbers") << QByteArray(
                                    R"({"user_info":{"auth":1,"exp_date":1741176000,"max_connections":3,
        "active_cons":1,"is_trial":0}})")
                             << "Active|1741176000|3|1|false";
    // Values that cannot be read become "-" and do not fail the answer. A trial is marked by 1, so
    // the JSON value true gives false.
    QTest::newRow("unreadable values")
        << QByteArray(R"({"user_info":{"auth":1,"status":"Trial","exp_date":"never",
        "max_connections":null,"is_trial":true}})")
        << "Trial|-|-|-|false";
    // Zero is kept as a date and is not mistaken for a missing one, which would print "-".
    QTest::newRow("expiry zero") << QByteArray(R"({"user_info":{"auth":1,"exp_date":"0"}})")
                                 << "Active|0|-|-|false";
    QTest::newRow("values simdjson cannot hold, unread")
        << QByteArray(R"({"user_info":{"auth":1,"status":"Active","note":"\udc00"},
        "server_info":{"timestamp_now":99999999999999999999999,"load":1e400}})")
        << "Active|-|-|-|false";
    // simdjson's own lookup stops at the first key that matches, which would give auth 0 here and
    // refuse a valid account. The next row turns the two round, so taking the first value fails
    // there as well.
    QTest::newRow("duplicate auth, the last counts")
        << QByteArray(R"({"user_info":{"auth":0,"status":"Active","auth":1}})") << "Active|-|-|-|false";
    QTest::newRow("duplicate auth, the last refuses")
        << QByteArray(R"({"user_info":{"auth":1,"status":"Active","auth":0}})") << wrong;
    // An active status does not outweigh a refused login. An answer without user_info, or one that
    // is no object at all, gets the same sentence.
    QTest::newRow("auth 0") << QByteArray(R"({"user_info":{"auth":0,"status":"Active"}})") << wrong;
    QTest::newRow("no user_info") << QByteArray(R"({"server_info":{}})") << wrong;
    QTest::newRow("a list") << QByteArray("[]") << wrong;
    // The login is accepted in both rows, but the status closes the account. The capitals in
    // DISABLED check that case does not matter.
    QTest::newRow("banned") << QByteArray(R"({"user_info":{"auth":1,"status":"Banned"}})") << closed;
    QTest::newRow("disabled") << QByteArray(R"({"user_info":{"auth":1,"status":"DISABLED"}})") << closed;
}

void TestXtreamClient::account() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, expected);
    // The account request carries no action, hence the empty name.
    panel->setAction(QString(), answer);
    // Rows for success and for failure share one column: the summary is compared when the call
    // returns, the message when it throws.
    try {
        const AccountInfo a = await(client().account());
        const auto opt = [](const auto& o) { return o ? QString::number(*o) : QStringLiteral("-"); };
        const QString got =
            QStringLiteral("%1|%2|%3|%4|%5")
                .arg(a.status, a.expiresAt ? QString::number(a.expiresAt->toSecsSinceEpoch()) : u"-"_qs,
                     opt(a.maxConnections), opt(a.activeConnections), a.isTrial ? u"true"_qs : u"false"_qs);
        QCOMPARE(got, expected);
    } catch (const XtreamException& e) {
        // ListExpiredException would be caught here too, being a kind of XtreamException, so it
        // has to be ruled out: a wrong password or a closed account must not be reported as an
        // expired one.
        QVERIFY(!dynamic_cast<const ListExpiredException*>(&e));
        QCOMPARE(e.message(), expected);
    }
}

void TestXtreamClient::authenticateExpired_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
    // The timestamp is noon UTC on 5 March 2025, so the printed day is the same in zones from
    // UTC-12 to UTC+11.
    QTest::newRow("dated")
        << QByteArray(R"({"user_info":{"auth":1,"status":"Active","exp_date":"1741176000"}})")
        << "Liste hesabının süresi 05.03.2025 tarihinde dolmuş. Yenilemek için liste sağlayıcınla görüş.";
    QTest::newRow("status only")
        << QByteArray(R"({"user_info":{"auth":1,"status":"Expired"}})")
        << "Liste sağlayıcısı erişime izin vermiyor. Hesabının süresi dolmuş olabilir; liste "
           "sağlayıcınla görüş.";
    // The status alone is enough to refuse, even with a date still ahead, and the sentence then
    // prints that date as it was sent.
    QTest::newRow("status beats future date")
        << QByteArray(R"({"user_info":{"auth":1,"status":"EXPIRED","exp_date":"4102444800"}})")
        << "Liste hesabının süresi 01.01.2100 tarihinde dolmuş. Yenilemek için liste sağlayıcınla görüş.";
    // An empty message marks the row in which authenticate() has to succeed.
    QTest::newRow("valid") << QByteArray(R"({"user_info":{"auth":1,"exp_date":"4102444800"}})") << QString();
}

void TestXtreamClient::authenticateExpired() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    panel->setAction(QString(), answer);
    // failureOf runs the call to its end and hands back the exception; without one, kindOf gives
    // "none".
    const std::exception_ptr e = failureOf(client().authenticate());
    if (message.isEmpty()) {
        QCOMPARE(kindOf(e), u"none"_qs);
        return;
    }
    QCOMPARE(kindOf(e), u"expired"_qs);
    // The second argument is a text no row expects, so a failure that falls back to it does not go
    // unnoticed.
    QCOMPARE(friendlyError(e, u"fallback"_qs), message);
}

void TestXtreamClient::liveCatalog() {
    // No reply is set here, so the panel's default lists are what is decoded.
    const ChannelCatalog c = await(client().loadLive());
    QCOMPARE(c.items.size(), 3);
    QCOMPARE(c.categories.size(), 2); // "Boş" has no channel
    const Channel& show = *c.items[0];
    QCOMPARE(show.id(), u"x101"_qs);
    QCOMPARE(show.displayName(), u"Show TV"_qs);
    // The address is put together from the server, the credentials, the stream id and the m3u8
    // extension that client() passes.
    QCOMPARE(show.url(), panel->baseUrl() + u"/live/user/pass/101.m3u8"_qs);
    QCOMPARE(show.logo(), std::optional<QString>(u"http://logo/101.png"_qs));
    QCOMPARE(show.addedAt()->toSecsSinceEpoch(), 1700000000);
    QCOMPARE(c.items[1]->categoryId(), u"2"_qs); // a number in the answer
    QVERIFY(!c.items[1]->addedAt());
    QCOMPARE(c.categories[0]->count(), 2);
    QCOMPARE(c.categories[1]->name(), u"Spor"_qs);
    // One load asks for each of the two lists exactly once.
    QCOMPARE(panel->countAction(u"get_live_categories"_qs), 1);
    QCOMPARE(panel->countAction(u"get_live_streams"_qs), 1);
}

void TestXtreamClient::moviesAndSeries() {
    // The same client serves both loads and also builds the address, which shows that a load does
    // not use it up.
    const XtreamClient x = client();
    const MovieCatalog m = await(x.loadMovies());
    QCOMPARE(m.items.size(), 2);
    QCOMPARE(m.items[0]->displayName(), u"The Movie"_qs);
    QCOMPARE(m.items[0]->year(), std::optional<int>(2019));
    QCOMPARE(x.movieUrl(*m.items[0]), panel->baseUrl() + u"/movie/user/pass/501.mkv"_qs);
    QVERIFY(!m.items[1]->rating());
    QCOMPARE(m.categories.size(), 1);
    QCOMPARE(m.categories[0]->count(), 2);

    const SeriesCatalog s = await(x.loadSeries());
    QCOMPARE(s.items.size(), 1);
    QCOMPARE(s.items[0]->id(), u"s901"_qs);
    QCOMPARE(s.items[0]->year(), std::optional<int>(2019));
    QCOMPARE(s.items[0]->rating(), std::optional<double>(8));
}

void TestXtreamClient::details() {
    const XtreamClient x = client();
    // Built by hand, as only its id goes into the request. Its poster differs from the image in
    // the answer, so the check on image shows that the panel's picture goes first.
    const Movie movie(501, u"The Movie"_qs, u"https://img/501.jpg"_qs, std::nullopt, u"10"_qs);
    const MovieInfo mi = await(x.movieInfo(movie));
    QCOMPARE(mi.plot, std::optional<QString>(u"Konu"_qs));
    QCOMPARE(mi.duration, std::optional<qint64>(5400));
    QCOMPARE(mi.backdrop, std::optional<QString>(u"https://img/b.jpg"_qs));
    QCOMPARE(mi.image, std::optional<QString>(u"https://img/m.jpg"_qs));
    // The last request seen is read at once, before the next call adds its own to the log.
    QCOMPARE(panel->requests().last().query.queryItemValue(u"vod_id"_qs), u"501"_qs);

    const Series series(901, u"Aile"_qs, std::nullopt, std::nullopt, u"own"_qs, std::nullopt, std::nullopt,
                        u"20"_qs);
    // The plot "own" is only a substitute, and the panel sends a plot, so it must not appear in
    // the result.
    const SeriesInfo si = await(x.seriesInfo(series));
    // seasons() is sorted, while the stored list keeps the order of the answer; the next check
    // relies on that difference.
    QCOMPARE(si.seasons(), (QList<int>{1, 2}));
    QCOMPARE(si.episodes[0].first, 2); // first seen first
    const QList<Episode>& one = si.episodesOf(1);
    QCOMPARE(one.size(), 2);
    QCOMPARE(one[0].id, u"7000"_qs);
    QCOMPARE(one[0].title, u"Bölüm 1"_qs);
    QCOMPARE(one[0].image, std::optional<QString>(u"https://img/e.jpg"_qs));
    QCOMPARE(one[1].title, u"Bölüm iki"_qs);
    QCOMPARE(one[1].duration, std::optional<qint64>(2700));
    QCOMPARE(x.episodeUrl(one[1]), panel->baseUrl() + u"/series/user/pass/7001.mp4"_qs);
    QCOMPARE(si.plot, std::optional<QString>(u"Dizi konusu"_qs));
    QCOMPARE(panel->requests().last().query.queryItemValue(u"series_id"_qs), u"901"_qs);

    // The first title arrives in Base64 and is decoded. The second is not valid Base64 and is
    // shown as it stands.
    const QList<EpgEntry> epg = await(x.shortEpg(101));
    QCOMPARE(epg.size(), 2);
    QCOMPARE(epg[0].title, u"Haberler"_qs);
    QCOMPARE(epg[1].title, u"not base64!"_qs);
    QCOMPARE(epg[1].end.toSecsSinceEpoch(), 1700007200);
    const QUrlQuery q = panel->requests().last().query;
    QCOMPARE(q.queryItemValue(u"stream_id"_qs), u"101"_qs);
    // The caller names no limit, so this pins the number of entries asked for by default.
    QCOMPARE(q.queryItemValue(u"limit"_qs), u"4"_qs);
}

void TestXtreamClient::credentialsInQuery() {
    // Sent as they are, & and = would break the query apart, and + could be read as a blank. The
    // password contains the literal text %20, whose percent sign must itself be escaped to %25, or
    // the panel would decode it to a blank.
    const QString user = u"a b+c&d=é"_qs, pass = u"p%20+/"_qs;
    panel->setCredentials(user, pass);
    const XtreamClient x(panel->baseUrl(), user, pass, nam.get());
    const AccountInfo a = await(x.account());
    QCOMPARE(a.status, u"Active"_qs);
    QCOMPARE(x.cred(), u"a%20b%2Bc%26d%3D%C3%A9/p%2520%2B%2F"_qs);
}

void TestXtreamClient::failures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("mode");
    QTest::addColumn<qint64>("hugeLength");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("sentence");
    using M = TestPanel::Mode;
    const QString down = u"Liste sunucusu şu an yanıt vermiyor. Biraz sonra tekrar dene."_qs;
    const QString invalid = u"Sunucu geçersiz yanıt verdi"_qs;
    const QString denied =
        u"Liste sağlayıcısı erişime izin vermiyor. Hesabının süresi dolmuş olabilir; liste sağlayıcınla görüş."_qs;
    const QString timeout = u"Sunucu zamanında yanıt vermedi. Biraz sonra tekrar dene."_qs;
    const QString unreachable =
        u"Sunucuya ulaşılamıyor. İnternet bağlantını ve liste adresini kontrol et."_qs;
    const QByteArray list = R"([{"stream_id":1,"name":"A"}])";
    // The body is a valid list even under an error status, so these rows fail on the status alone
    // and show that such a body is not decoded.
    QTest::newRow("500") << 500 << list << int(M::normal) << qint64(0) << "xtream" << down;
    QTest::newRow("404") << 404 << list << int(M::normal) << qint64(0) << "xtream" << down;
    // statuses Qt reports under protocol or proxy error codes
    QTest::newRow("400") << 400 << list << int(M::normal) << qint64(0) << "xtream" << down;
    QTest::newRow("407") << 407 << list << int(M::normal) << qint64(0) << "xtream" << down;
    QTest::newRow("418") << 418 << list << int(M::normal) << qint64(0) << "xtream" << down;
    // These two statuses mean that access is denied and get the kind and sentence of an expired
    // account, unlike the other error codes.
    QTest::newRow("401") << 401 << list << int(M::normal) << qint64(0) << "expired" << denied;
    QTest::newRow("403") << 403 << list << int(M::normal) << qint64(0) << "expired" << denied;
    QTest::newRow("not json") << 200 << QByteArray("hello") << int(M::normal) << qint64(0) << "xtream"
                              << invalid;
    QTest::newRow("html with 200") << 200
                                   << QByteArray("<!DOCTYPE html><html><body>Maintenance</body></html>")
                                   << int(M::normal) << qint64(0) << "xtream" << invalid;
    // Here the HTTP answer is complete and only its JSON is cut, so decoding fails. In the next
    // row the connection breaks off before the announced end, which is a network failure with a
    // sentence of its own.
    QTest::newRow("cut-off json") << 200 << QByteArray(R"([{"stream_id":1,"name":"A"},{"stream_)")
                                  << int(M::normal) << qint64(0) << "xtream" << invalid;
    QTest::newRow("connection closed early")
        << 200 << list << int(M::truncated) << qint64(0) << "network" << unreachable;
    QTest::newRow("reset") << 200 << list << int(M::reset) << qint64(0) << "network" << unreachable;
    // One row stops in the middle of the body and the other sends nothing; both must end at the
    // time limit, so a first piece of data does not switch it off.
    QTest::newRow("stalls mid-body") << 200 << list << int(M::stall) << qint64(0) << "timeout" << timeout;
    QTest::newRow("never answers") << 200 << list << int(M::silent) << qint64(0) << "timeout" << timeout;
    // over the cap: worded as too large, with the size announced, or the cap's (256 KiB) when none is
    QTest::newRow("never ends") << 200 << QByteArray(300 * 1024, ' ') << int(M::endless) << qint64(0)
                                << "too large" << u"Liste çok büyük (1 MB)"_qs;
    // The announced length is enough to refuse the answer. 500 * 1024 * 1024 is 524288000 bytes,
    // which rounds up to 525 MB.
    QTest::newRow("announces 500 MB") << 200 << QByteArray() << int(M::hugeLength)
                                      << qint64(500) * 1024 * 1024 << "too large" << u"Liste çok büyük (525 MB)"_qs;
}

void TestXtreamClient::failures() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, mode);
    QFETCH(qint64, hugeLength);
    QFETCH(QString, kind);
    QFETCH(QString, sentence);
    // Only the stream list is replaced. The categories keep their default answer, so the failure
    // can only come from the action under test.
    panel->setAction(u"get_live_streams"_qs, TestPanel::Reply{status, body, "application/json", 0,
                                                              TestPanel::Mode(mode), hugeLength});
    // Short limits so that the test does not wait; the list action has its own.
    XtreamLimits limits{2000ms, 3000ms, 256 * 1024};
    // Each failure is expected at the caller of loadLive, which awaits both lists, and not just at
    // the single request.
    const std::exception_ptr e = failureOf(client(limits).loadLive());
    QCOMPARE(kindOf(e), kind);
    QCOMPARE(friendlyError(e, u"Liste yüklenemedi"_qs), sentence);
}

void TestXtreamClient::listAnsweredWithAccount() {
    // The panel refuses this action with an account object where the list belongs.
    panel->setAction(u"get_vod_streams"_qs, QByteArray(R"({"user_info":{"auth":1,"status":"Active"}})"));
    // The account in the answer is active and accepted, and still the load fails as expired: what
    // counts is that an account stands where the list belongs.
    QCOMPARE(kindOf(failureOf(client().loadMovies())), u"expired"_qs);
    // Any other non-list answer is an empty list, not a failure.
    panel->setAction(u"get_vod_streams"_qs, QByteArray(R"({"error":"nothing"})"));
    panel->setAction(u"get_vod_categories"_qs, QByteArray("null"));
    const MovieCatalog m = await(client().loadMovies());
    QVERIFY(m.items.isEmpty() && m.categories.isEmpty());
    // Wrong credentials: the panel answers the category list with {"user_info":{"auth":0}}.
    const XtreamClient wrong(panel->baseUrl(), u"user"_qs, u"wrong"_qs, nam.get());
    QCOMPARE(kindOf(failureOf(wrong.loadSeries())), u"expired"_qs);
}

void TestXtreamClient::refusedConnection() {
    // The port has to be read before the panel is destroyed on the next line.
    const quint16 port = panel->port();
    panel.reset(); // nobody listens there any more
    const XtreamClient x(u"http://127.0.0.1:%1"_qs.arg(port), u"u"_qs, u"p"_qs, nam.get());
    const std::exception_ptr e = failureOf(x.account());
    QCOMPARE(kindOf(e), u"network"_qs);
    try {
        // Thrown again to reach the concrete type: kindOf says only that it was a network failure,
        // the refusal is told by kind().
        std::rethrow_exception(e);
    } catch (const NetworkError& n) {
        QCOMPARE(n.kind(), NetworkError::Kind::refused);
        // The request's query has a parameter called "password", so finding that word would mean
        // that the address, credentials included, had leaked into the message.
        QVERIFY2(!QString::fromUtf8(n.what()).contains(u"password"_qs), n.what());
    }
}

void TestXtreamClient::untrustedCertificate() {
    QTemporaryDir dir;
    QSslCertificate cert;
    QSslKey key;
    // The certificate is made by the openssl tool. Where that is missing the test is skipped and
    // does not fail.
    if (!TestPanel::makeSelfSigned(dir.path(), &cert, &key))
        QSKIP("openssl could not make a test certificate");
    TestPanel tls;
    // A second panel speaks TLS here; the one made by init stays unused.
    QVERIFY(tls.listenTls(cert, key));
    QVERIFY(tls.baseUrl().startsWith(u"https://"_qs));
    const XtreamClient x(tls.baseUrl(), u"user"_qs, u"pass"_qs, nam.get());
    // A self-signed certificate is not vouched for by any authority the system knows, so the
    // handshake must fail before an answer is read.
    const std::exception_ptr e = failureOf(x.account());
    QCOMPARE(kindOf(e), u"tls"_qs);
    QCOMPARE(friendlyError(e, u"x"_qs), u"Güvenli bağlantı kurulamadı (sertifika hatası)."_qs);
}

void TestXtreamClient::requestsRunInParallel() {
    // The category request never gets an answer. Had the client waited for it before asking for the
    // streams, the panel would never see the stream request.
    panel->setAction(u"get_vod_categories"_qs,
                     TestPanel::Reply{200, "[]", "application/json", 0, TestPanel::Mode::silent});
    // 800 ms for a plain request against 5 s for the load, so it is the silent category request
    // that times out.
    const std::exception_ptr e = failureOf(client(XtreamLimits{800ms, 5000ms}).loadMovies());
    QCOMPARE(kindOf(e), u"timeout"_qs);
    QCOMPARE(panel->countAction(u"get_vod_streams"_qs), 1);

    // Replies stay set until they are replaced, so the silent one from the first half has to be
    // undone. The roles are then swapped: the list is silent, and the load's limit is the short
    // one.
    panel->loadDefaults();
    panel->setAction(u"get_series"_qs,
                     TestPanel::Reply{200, "[]", "application/json", 0, TestPanel::Mode::silent});
    QCOMPARE(kindOf(failureOf(client(XtreamLimits{5000ms, 800ms}).loadSeries())), u"timeout"_qs);
    QCOMPARE(panel->countAction(u"get_series_categories"_qs), 1);
}

void TestXtreamClient::earliestFailureWins() {
    // Streams fail at once with 500; the categories fail later with 403: the 500 is reported,
    // although the categories were asked for first.
    panel->setAction(u"get_live_categories"_qs, TestPanel::Reply{403, "[]", "application/json", 300});
    panel->setAction(u"get_live_streams"_qs, TestPanel::Reply{500, "[]"});
    QCOMPARE(kindOf(failureOf(client().loadLive())), u"xtream"_qs);
    // And the other way round.
    panel->setAction(u"get_live_categories"_qs, TestPanel::Reply{403, "[]"});
    panel->setAction(u"get_live_streams"_qs, TestPanel::Reply{500, "[]", "application/json", 300});
    QCOMPARE(kindOf(failureOf(client().loadLive())), u"expired"_qs);
}

void TestXtreamClient::largeBodyOffThread() {
    QByteArray streams = "[";
    for (int i = 1; i <= 6000; ++i) {
        if (i > 1) streams += ',';
        // The category is i % 3 + 1, so each of the three categories gets 2000 of the 6000
        // channels and none is left out as empty.
        streams += R"({"num":)" + QByteArray::number(i) + R"(,"name":"TR: KANAL )" + QByteArray::number(i) +
                   R"( HD","stream_id":)" + QByteArray::number(1000 + i) + R"(,"stream_icon":"http://l/)" +
                   QByteArray::number(i) + R"(.png","category_id":")" + QByteArray::number(i % 3 + 1) +
                   R"(","added":"1700000000","epg_channel_id":"x"})";
    }
    streams += ']';
    QVERIFY(streams.size() > 600000);
    panel->setAction(u"get_live_streams"_qs, streams);
    // The counter belongs to the whole process and goes on from earlier tests, so only its
    // increase can be checked.
    const int before = JsonDecode::backgroundRuns();
    const XtreamClient x = client();
    const ChannelCatalog got = await(x.loadLive());
    QCOMPARE(JsonDecode::backgroundRuns(), before + 1);

    // Has to name the same categories as the panel's default answer, as it stands in for it in the
    // direct decode below.
    QByteArray categories = R"([{"category_id":"1","category_name":"TR | Ulusal","parent_id":0},
        {"category_id":"2","category_name":"Spor"},
        {"category_id":"3","category_name":"Boş"}])";
    // The reference: the same bytes decoded directly on this thread, without HTTP or a worker.
    const ChannelCatalog inPlace = x.decodeLive(categories, streams);
    QCOMPARE(got.items.size(), 6000);
    QCOMPARE(got.items.size(), inPlace.items.size());
    for (qsizetype i = 0; i < got.items.size(); ++i) {
        const Channel &a = *got.items[i], &b = *inPlace.items[i];
        // Compared pair by pair, so a worker that lost the order would fail here even with the
        // right number of channels.
        QVERIFY(a.id() == b.id() && a.name() == b.name() && a.url() == b.url() && a.number() == b.number() &&
                a.categoryId() == b.categoryId() && a.logo() == b.logo() && a.addedAt() == b.addedAt());
    }
    QCOMPARE(got.categories.size(), 3);
    for (qsizetype i = 0; i < 3; ++i)
        QCOMPARE(got.categories[i]->count(), inPlace.categories[i]->count());
}

// The remaining slots may follow main, because the class is fully declared above and moc works
// from that declaration.
QTEST_GUILESS_MAIN(TestXtreamClient)

void TestXtreamClient::firstFailureCancelsTheOther_data() {
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("silent");
    // Status 0 stands for a failing request that is silent as well and ends through its time
    // limit; any other value is the HTTP status to send.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("kind");
    // The silent request's own limit is an hour: only a cancel ends it within the test's time.
    QTest::newRow("categories time out")
        << u"get_live_categories"_qs << u"get_live_streams"_qs << 0 << u"timeout"_qs;
    QTest::newRow("streams fail at once")
        << u"get_live_streams"_qs << u"get_live_categories"_qs << 500 << u"xtream"_qs;
}

void TestXtreamClient::firstFailureCancelsTheOther() {
    QFETCH(QString, failing);
    QFETCH(QString, silent);
    QFETCH(int, status);
    QFETCH(QString, kind);
    using M = TestPanel::Mode;
    panel->setAction(silent, TestPanel::Reply{200, "[]", "application/json", 0, M::silent});
    panel->setAction(failing, status ? TestPanel::Reply{status, "[]"}
                                     : TestPanel::Reply{200, "[]", "application/json", 0, M::silent});
    // categories (a plain request) time out after 300 ms when they fail; the streams never would
    const bool categoriesFail = failing == u"get_live_categories"_qs;
    // Only in the row where the categories fail does a plain request get 300 ms. In the other row
    // both limits are an hour, so the 500 must end the load by itself.
    const XtreamLimits limits{categoriesFail ? 300ms : std::chrono::milliseconds(1h), 1h};
    const std::exception_ptr e = failureOf(client(limits).loadLive());
    QCOMPARE(kindOf(e), kind);
    // Shows that the silent request had really reached the panel, so there was something to
    // cancel.
    QCOMPARE(panel->countAction(silent), 1);
}

void TestXtreamClient::compressionBomb() {
    // 64 MiB of zeros in 64 KiB of gzip: refused at the cap on what it unpacks to, worded as any
    // answer over the cap.
    const QByteArray bomb = TestPanel::gzip(QByteArray(1024 * 1024, 0), 64);
    // The bytes received stay far below the 8 MiB cap, so a check on the transferred size alone
    // would let the answer through.
    QVERIFY(bomb.size() < 512 * 1024);
    panel->setAction(u"get_live_streams"_qs,
                     TestPanel::Reply{200, bomb, "application/json", 0, TestPanel::Mode::normal, 0,
                                      "Content-Encoding: gzip\r\n"});
    // The cap is 8388608 bytes, or 8.39 million, and is rounded up to the 9 MB named in the
    // sentence.
    const std::exception_ptr e = failureOf(client(XtreamLimits{5000ms, 20000ms, 8 * 1024 * 1024}).loadLive());
    QCOMPARE(kindOf(e), u"too large"_qs);
    // more than the 8 MiB (8.4 MB) cap
    QCOMPARE(friendlyError(e, u"Liste yüklenemedi"_qs), u"Liste çok büyük (9 MB)"_qs);
    // A compressed answer under the cap is read as usual.
    const QByteArray list = R"([{"num":1,"name":"Kanal","stream_id":7,"category_id":"1"}])";
    panel->setAction(u"get_live_streams"_qs,
                     TestPanel::Reply{200, TestPanel::gzip(list), "application/json", 0,
                                      TestPanel::Mode::normal, 0, "Content-Encoding: gzip\r\n"});
    const ChannelCatalog c = await(client(XtreamLimits{5000ms, 20000ms, 8 * 1024 * 1024}).loadLive());
    QCOMPARE(c.items.size(), 1);
    QCOMPARE(c.items[0]->name(), u"Kanal"_qs);
}

void TestXtreamClient::lateDecodeIsDropped() {
    // A decode that outlives its deadline: the caller gets the time-out at the deadline while the
    // worker still runs, and the worker's result is freed when it is done, never delivered.
    QSemaphore release;
    // The weak pointer shows when the value is freed without keeping it alive itself. The only
    // strong reference moves into the worker's function below.
    auto result = std::make_shared<int>(42);
    const std::weak_ptr<int> watch = result;
    const int before = JsonDecode::inFlight();
    // The size passed in is one byte over the threshold, which sends the work to a worker although
    // there is no body at all. The function blocks on the semaphore, so the 100 ms deadline is
    // certain to pass first.
    auto task = JsonDecode::run(
        JsonDecode::backgroundThreshold + 1,
        [&release, result = std::move(result)]() mutable {
            release.acquire();
            return std::move(result);
        },
        QDeadlineTimer(100ms));
    const std::exception_ptr e = failureOf(std::move(task));
    QCOMPARE(kindOf(e), u"timeout"_qs);
    QCOMPARE(friendlyError(e, u"Liste yüklenemedi"_qs),
             u"Sunucu zamanında yanıt vermedi. Biraz sonra tekrar dene."_qs);
    QCOMPARE(JsonDecode::inFlight(), before + 1); // the worker was still busy when the load ended
    release.release();
    // The worker uses the semaphore on this function's stack, so the test has to wait for it to
    // end before returning. The value is waited for separately, as it may be freed a moment after
    // the count drops.
    QTRY_COMPARE_WITH_TIMEOUT(JsonDecode::inFlight(), before, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(watch.expired(), 30000);
}

void TestXtreamClient::lateDecodeStops() {
    // A list whose windows each take a while to build: once the deadline has passed, the worker reads
    // no further window, instead of building all of them for nobody.
    QByteArray list = "[";
    for (int i = 1; i <= 200000; ++i)
        list += QByteArray(i > 1 ? "," : "") + R"({"num":)" + QByteArray::number(i) + R"(,"name":"Kanal"})";
    list += ']';
    const auto windowsOf = [](QByteArray body, const std::function<void()>& perWindow) {
        // simdjson reads some bytes past the end of its input, so the buffer needs spare room
        // behind the text. The body comes in by value, and the reserve therefore leaves the
        // caller's list as it was.
        body.reserve(body.size() + HttpFetch::padding);
        JsonDecode::readList(body, [&](size_t, simdjson::dom::array) { perWindow(); });
    };
    // Counts the windows of an undisturbed read, as the measure for the stopped one. It is atomic
    // because windows may be read on several threads.
    std::atomic<int> all{0};
    windowsOf(list, [&all] { ++all; });
    // More than 20 windows at 50 ms each are over a second of work, ten times the deadline, which
    // leaves a clear gap between a worker that stops and one that goes on.
    QVERIFY(all > 20);
    // Shared with the worker, which may still be counting after the load has ended for the caller.
    auto seen = std::make_shared<std::atomic<int>>(0);
    const int before = JsonDecode::inFlight();
    auto task = JsonDecode::run(
        JsonDecode::backgroundThreshold + 1,
        [list, seen, windowsOf] {
            windowsOf(list, [&seen] {
                ++*seen;
                std::this_thread::sleep_for(50ms);
            });
            return 0;
        },
        QDeadlineTimer(100ms));
    QCOMPARE(kindOf(failureOf(std::move(task))), u"timeout"_qs);
    // The count is final only when the worker has ended, so it is not read before that.
    QTRY_COMPARE_WITH_TIMEOUT(JsonDecode::inFlight(), before, 60000);
    QVERIFY2(*seen < all, qPrintable(u"%1 of %2 windows read"_qs.arg(seen->load()).arg(all.load())));
}

void TestXtreamClient::listLimitBoundsTheWholeLoad() {
    // The categories never come: their own limit is an hour, the load's 300 ms ends it.
    panel->setAction(u"get_live_categories"_qs,
                     TestPanel::Reply{200, "[]", "application/json", 0, TestPanel::Mode::silent});
    // The failure must come from the second limit alone, which covers the wait for the categories
    // too and not just the stream list.
    QCOMPARE(kindOf(failureOf(client(XtreamLimits{std::chrono::milliseconds(1h), 300ms}).loadLive())),
             u"timeout"_qs);
    // They come after 600 ms, within their own limit but past the load's: the time-out, not a
    // catalog delivered late.
    panel->loadDefaults();
    panel->setAction(u"get_live_categories"_qs, TestPanel::Reply{200, "[]", "application/json", 600});
    // 600 ms is well within the 25 s for a plain request but twice the 300 ms for the load, so
    // only the second limit can end this one.
    QCOMPARE(kindOf(failureOf(client(XtreamLimits{25000ms, 300ms}).loadLive())), u"timeout"_qs);
    // With room for both, the same panel gives its catalog.
    QCOMPARE(await(client(XtreamLimits{25000ms, 20000ms}).loadLive()).items.size(), 3);
}

void TestXtreamClient::hugeFieldsAreClipped() {
    // Elements of megabytes first, in the middle and last among thousands of small ones: each is
    // read in the body itself, names come out cut at 2048 characters, over-long logos are dropped.
    const QByteArray huge(3 * 1024 * 1024, 'n');
    // Only entry 2 gets a category id of 3 MiB; the others belong to category 1. This puts a huge
    // value into a field other than the name and the logo.
    const auto entry = [&huge](int id, const QByteArray& name, const QByteArray& icon = "http://l/1.png") {
        return R"({"num":)" + QByteArray::number(id) + R"(,"name":")" + name + R"(","stream_id":)" +
               QByteArray::number(id) + R"(,"stream_icon":")" + icon + R"(","category_id":")" +
               (id == 2 ? huge : QByteArray("1")) + R"("})";
    };
    // The first entry is huge in two fields at once. Together with entry 6000 and the last one,
    // the long names end up at the indexes 0, 5999 and 12001 checked below.
    QByteArray streams = "[" + entry(1, huge, "http://" + huge);
    for (int i = 2; i <= 12001; ++i)
        streams += ',' + entry(i, i == 6000 ? huge + " HD" : "Kanal " + QByteArray::number(i));
    streams += ',' + entry(12002, huge) + "]";
    QByteArray categories = R"([{"category_id":"1","category_name":")" + huge + R"("}])";
    const ChannelCatalog c = client().decodeLive(categories, streams);
    QCOMPARE(c.items.size(), 12002);
    const QString clipped(2048, u'n');
    for (int i : {0, 5999, 12001}) {
        QCOMPARE(c.items[i]->name(), clipped);
        QCOMPARE(c.items[i]->number(), i + 1);
    }
    // An address that is too long is dropped and not cut, since a shortened one would no longer
    // lead to the picture.
    QCOMPARE(c.items[0]->logo(), std::nullopt);
    QCOMPARE(c.items[1]->logo(), std::optional<QString>(u"http://l/1.png"_qs));
    // The direct neighbours of the huge entry 6000 must be untouched, so its size has not shifted
    // where the next element begins.
    QCOMPARE(c.items[5998]->name(), u"Kanal 5999"_qs);
    QCOMPARE(c.items[6000]->name(), u"Kanal 6001"_qs);
    QCOMPARE(c.categories.size(), 2);
    QCOMPARE(c.categories[0]->name(), clipped);
    // The id must be cut alike on the channel and on the category made from it, or the two would
    // no longer match.
    QCOMPARE(c.categories[1]->id(), clipped); // the long category id of stream 2, cut the same way
    QCOMPARE(c.items[1]->categoryId(), clipped);

    // Details: descriptions cut at 65 536 characters, an over-long image address dropped.
    const QByteArray plot(100000, 'p');
    // The plot is cut from 100000 characters to 65536. The image address of some 20000 characters
    // is dropped, which brings in the poster passed as the substitute.
    const MovieInfo m = XtreamClient::readMovieInfo(
        JsonDecode::parse(R"({"info":{"plot":")" + plot + R"(","genre":"Dram","movie_image":"https://i/)" +
                          QByteArray(20000, 'i') + R"("}})"),
        u"https://poster"_qs);
    QCOMPARE(m.plot, std::optional<QString>(QString(65536, u'p')));
    QCOMPARE(m.genre, std::optional<QString>(u"Dram"_qs));
    QCOMPARE(m.image, std::optional<QString>(u"https://poster"_qs));
}

void TestXtreamClient::hugeMalformedAndEscapedStrings() {
    // Strings of megabytes that are malformed UTF-8, all escapes, or hold an escape where a huge
    // one is shortened, among small entries that are malformed too. The windowed reader must give
    // what reading the whole answer at once gives.
    const QByteArray tail = QByteArray(512 * 1024 - 1, 'x');
    // The third name is built from runs of 524287 characters, one short of 512 KiB, so the first
    // escape has its backslash just before that mark and its quote just after it. The fourth
    // begins with an escaped surrogate pair, which decodes to one emoji of two units.
    const QList<QByteArray> hugeNames = {
        QByteArray(3 * 1024 * 1024, '\xff'),
        QByteArray("\\u0041").repeated(400000),
        tail + "\\\"" + tail + "\\\\" + tail + "\\u00e7" + tail,
        "\\ud83d\\ude00" + QByteArray(2 * 1024 * 1024, 'y'),
    };
    QByteArray streams = "[";
    int id = 0;
    const auto add = [&](const QByteArray& name) {
        ++id;
        // The id and the category are written by ordinary string literals where a raw byte is
        // needed, because a raw string would keep \xfe as four characters. FE cannot occur in
        // UTF-8, so each category id is malformed too.
        streams += QByteArray(id > 1 ? "," : "") + R"({"num":)" + QByteArray::number(id) + R"(,"name":")" +
                   name + R"(","stream_id":)" + QByteArray::number(id) + ",\"category_id\":\"c\xfe\"}";
    };
    for (const QByteArray& huge : hugeNames) {
        // The number in a small name is the id before add raises it, so the entry at index 1 is
        // called 1 although its "num" is 2. Each round adds 3000 small names and one huge one,
        // which puts the huge ones at the indexes 3000, 6001, 9002 and 12003.
        for (int i = 0; i < 3000; ++i)
            add("Kanal \xc3 " + QByteArray::number(id));
        add(huge);
    }
    streams += "]";
    const QByteArray categories = "[{\"category_id\":\"c\xfe\",\"category_name\":\"Ulusal \xe2\x82\"}]";
    const ChannelCatalog got = client().decodeLive(categories, streams);

    // the reference: the whole answer as one document, names cut as the records cut them
    const JsonValue whole = JsonDecode::parse(streams);
    const QList<JsonValue> elements = whole.elements();
    QCOMPARE(got.items.size(), elements.size());
    for (qsizetype i = 0; i < elements.size(); ++i) {
        // The name is cut first and trimmed afterwards, the order the records use; the other way
        // round, names with a blank near the cut could differ. The type check is skipped by
        // value_unsafe because each name written above is a string.
        const QString name = fieldlimits::decodeClipped(
                                 elements[i]["name"].raw()->get_string().value_unsafe(), fieldlimits::name)
                                 .trimmed();
        // Reports the index of the entry, which would otherwise be unknown among some 12000.
        QVERIFY2(got.items[i]->name() == name, qPrintable(QString::number(i)));
        QCOMPARE(got.items[i]->categoryId(), u"c\ufffd"_qs);
    }
    // Each bad byte becomes one U+FFFD of its own, and the limit counts the characters after
    // decoding, not the bytes sent.
    QCOMPARE(got.items[3000]->name(), QString(2048, QChar(0xFFFD)));
    QCOMPARE(got.items[6001]->name(), QString(2048, u'A'));
    // The escapes in this name lie far behind the cut, so the 2048 characters are plain x.
    QCOMPARE(got.items[9002]->name(), QString(2048, u'x'));
    // The emoji takes two of the 2048 units, which leaves 2046 for the y.
    QCOMPARE(got.items[12003]->name(), u"\U0001F600"_qs + QString(2046, u'y'));
    QCOMPARE(got.items[1]->name(), u"Kanal \ufffd 1"_qs);
    // The malformed id is repaired in the same way in both lists, so the channels find the listed
    // category and no second one is made.
    QCOMPARE(got.categories.size(), 1);
    QCOMPARE(got.categories[0]->name(), QString::fromUtf8("Ulusal \xe2\x82")); // as Qt replaces it
}

#include "tst_xtreamclient.moc"
