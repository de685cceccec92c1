// SPDX-License-Identifier: GPL-3.0-or-later
// CatalogLoader over the loopback panel and M3U host: downloads, validity, panel login and the
// operations that never fail.
#include "catalogloader.h"
#include "errors.h"
#include "jsondecode.h"
#include "m3uparser.h"
#include "paneltest.h"
#include "testpanel.h"

#include <QNetworkAccessManager>
#include <QTest>

using namespace velmor;
using namespace velmor::test;
using namespace std::chrono_literals;

// Drives CatalogLoader against a panel on loopback that also serves M3U lists, and checks the
// catalogs it builds and the errors it raises. A test sets the panel's reply, makes a source with
// m3u() or xtream(), and runs the loader's coroutine to its end with await() or failureOf(), whose
// nested event loop also lets the panel answer. Errors are compared by kind and by the Turkish
// sentence shown to users. The panel's record of requests proves what was asked for and what was
// not. Panel and network manager are made anew for each test and data row.
class TestCatalogLoader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void m3uDownloads_data();
    void m3uDownloads();
    void m3uTimeout();
    void m3uLargeParsedOffThread();
    void m3uReadWhileArriving();
    void m3uOverCap_data();
    void m3uOverCap();
    void m3uBadAddress();
    void panelLoad();
    void panelExpired();
    void neverFailing();
    void m3uHasNoPanelParts();
    void unknownHost();

private:
    // The path is joined to the panel's address, so init() must have run; tests that need another
    // address overwrite url afterwards.
    PlaylistSource m3u(const QString& path) const {
        PlaylistSource s;
        s.id = 1;
        s.name = u"Liste"_qs;
        s.type = SourceType::m3u;
        s.url = panel->baseUrl() + path;
        return s;
    }
    PlaylistSource xtream(const QString& password = u"pass"_qs) const {
        PlaylistSource s;
        s.id = 2;
        s.name = u"Panel"_qs;
        s.type = SourceType::xtream;
        s.url = panel->baseUrl() + u"/player_api.php"_qs; // as a user might paste it
        s.username = u"user"_qs;
        s.password = password;
        return s;
    }
    // Each call makes a new loader on the shared network manager. In await(loader().load(...)) the
    // temporary loader and source live until the full expression ends, which is after the
    // coroutine has finished.
    CatalogLoader loader(CatalogLimits limits = {}) const { return CatalogLoader(nam.get(), limits); }

    std::unique_ptr<QNetworkAccessManager> nam;
    std::unique_ptr<TestPanel> panel;
};

void TestCatalogLoader::init() {
    nam = std::make_unique<QNetworkAccessManager>();
    panel = std::make_unique<TestPanel>();
    QVERIFY(panel->listen());
}

// The panel goes first; the manager goes with it, so no open connection is carried over into the
// next test.
void TestCatalogLoader::cleanup() {
    panel.reset();
    nam.reset();
}

void TestCatalogLoader::m3uDownloads_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected"); // channel names joined by "|", or the error sentence
    const QByteArray list = "#EXTM3U\n#EXTINF:-1 group-title=\"Ulusal\",TRT 1 HD\nhttp://s/1.ts\n"
                            "#EXTINF:-1,Kanal İki\nhttp://s/2.ts\n";
    QTest::newRow("plain") << 200 << list << "TRT 1 HD|Kanal İki";
    QTest::newRow("blank line first") << 200 << QByteArray("\r\n  \n") + list << "TRT 1 HD|Kanal İki";
    // a byte-order mark counts as leading white space: an empty list is still a list
    QTest::newRow("byte-order mark, no entries") << 200 << QByteArray("\xEF\xBB\xBF \u00a0#EXTM3U\n") << "";
    QTest::newRow("no header but entries") << 200 << QByteArray("#EXTINF:-1,Tek\nhttp://s/t.ts\n") << "Tek";
    // Each of the two invalid bytes becomes one replacement character; bad text in a name must not
    // cost the user the list.
    QTest::newRow("invalid utf-8") << 200
                                   << QByteArray("#EXTM3U\n#EXTINF:-1,Bozuk \xff\xfe Ad\nhttp://s/b.ts\n")
                                   << "Bozuk \uFFFD\uFFFD Ad";
    // Status 200 is not enough: a login page is told from a list by its content.
    QTest::newRow("html page") << 200 << QByteArray("<html><body>Giriş yap</body></html>")
                               << "Bu adres geçerli bir M3U listesi değil";
    // Nothing at all is an error, unlike the header without entries above, which loads as an empty
    // catalog.
    QTest::newRow("empty") << 200 << QByteArray() << "Bu adres geçerli bir M3U listesi değil";
    QTest::newRow("404") << 404 << QByteArray("<html>Not Found</html>") << "Liste indirilemedi (404)";
    QTest::newRow("400") << 400 << QByteArray("<html>Bad Request</html>") << "Liste indirilemedi (400)";
    // The body is a good list, but the status decides and it is not read as one.
    QTest::newRow("500") << 500 << list << "Liste indirilemedi (500)";
}

void TestCatalogLoader::m3uDownloads() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    panel->setPath(u"/list.m3u"_qs, TestPanel::Reply{status, body, "audio/x-mpegurl"});
    try {
        const ChannelCatalog c = await(loader().load(m3u(u"/list.m3u"_qs)));
        QStringList names;
        for (const auto& ch : c.items)
            names << ch->name();
        QCOMPARE(names.join(u'|'), expected);
    } catch (const std::exception& e) {
        // One column serves both outcomes. A row that expects a sentence fails if the load
        // succeeds, as the joined names differ from it, and a row that expects names fails if the
        // load throws.
        QCOMPARE(friendlyError(e, u"Liste yüklenemedi"_qs), expected);
    }
}

void TestCatalogLoader::m3uTimeout() {
    panel->setPath(u"/slow.m3u"_qs, TestPanel::Reply{200, "#EXTM3U\n#EXTINF:-1,A\nhttp://a\n", "text/plain",
                                                     0, TestPanel::Mode::stall});
    CatalogLimits limits;
    // The reply stalls, so the loader's own limit has to end the wait; half a second keeps the
    // test short.
    limits.m3u = 500ms;
    const std::exception_ptr e = failureOf(loader(limits).load(m3u(u"/slow.m3u"_qs)));
    QCOMPARE(kindOf(e), u"timeout"_qs);
    QCOMPARE(friendlyError(e, u"Liste yüklenemedi"_qs),
             u"Sunucu zamanında yanıt vermedi. Biraz sonra tekrar dene."_qs);
}

void TestCatalogLoader::m3uLargeParsedOffThread() {
    QByteArray text = "#EXTM3U\n";
    for (int i = 1; i <= 8000; ++i)
        text += "#EXTINF:-1 tvg-logo=\"http://l/" + QByteArray::number(i) + ".png\" group-title=\"Grup " +
                QByteArray::number(i % 5) + "\",Kanal " + QByteArray::number(i) + "\nhttp://s/" +
                QByteArray::number(i) + ".ts\n";
    // Guards the test itself: if the threshold were raised above this text, the list would be
    // parsed in place and the count below would prove nothing.
    QVERIFY(text.size() > JsonDecode::backgroundThreshold);
    panel->setPath(u"/big.m3u"_qs, TestPanel::Reply{200, text, "text/plain"});
    // The counter belongs to the whole process and other tests may have raised it, so only the
    // difference counts: exactly one more run.
    const int before = JsonDecode::backgroundRuns();
    const ChannelCatalog c = await(loader().load(m3u(u"/big.m3u"_qs)));
    QCOMPARE(JsonDecode::backgroundRuns(), before + 1);
    QCOMPARE(c.items.size(), 8000);
    QCOMPARE(c.items.last()->name(), u"Kanal 8000"_qs);
    // i % 5 takes the values 0 to 4, hence five groups.
    QCOMPARE(c.categories.size(), 5);
}

// A list of several parser windows comes in pieces; the windows are read while the rest arrives, and
// the catalog is the one the whole text gives.
void TestCatalogLoader::m3uReadWhileArriving() {
    QByteArray text = "#EXTM3U\n";
    // Every third entry asks for number 7, so 50000 entries clash over it and number handling has
    // to agree across windows. The group is i / 30001, from 0 up to 150000 / 30001 = 4: five
    // groups, each a long stretch that can span a window's edge.
    for (int i = 1; i <= 150000; ++i)
        text += "#EXTINF:-1 tvg-chno=\"" + QByteArray::number(i % 3 ? i : 7) + "\" group-title=\"Grup " +
                QByteArray::number(i / 30001) + "\",Kanal " + QByteArray::number(i) + "\nhttp://s/" +
                QByteArray::number(i) + ".ts\n";
    // With less text there might be no window to read before the end, and the test would say
    // nothing about reading in pieces.
    QVERIFY(text.size() > 2 * M3uParser::windowBytes);
    panel->setPath(u"/big.m3u"_qs, TestPanel::Reply{200, text, "text/plain"});
    const ChannelCatalog c = await(loader().load(m3u(u"/big.m3u"_qs)));
    const ChannelCatalog whole = M3uParser::parseUtf8(text);
    // Must come before the loop, which uses the same index in both lists.
    QCOMPARE(c.items.size(), whole.items.size());
    for (qsizetype i = 0; i < c.items.size(); ++i) {
        const Channel &a = *c.items[i], &b = *whole.items[i];
        if (a.id() != b.id() || a.number() != b.number() || a.name() != b.name() ||
            a.categoryId() != b.categoryId() || a.urlUtf8() != b.urlUtf8())
            QFAIL(qPrintable(u"channel %1: %2 %3 %4 against %5 %6 %7"_qs.arg(i).arg(a.id()).arg(a.number())
                                 .arg(a.name(), b.id()).arg(b.number()).arg(b.name())));
    }
    QCOMPARE(c.categories.size(), 5);
    // Categories are compared by position, so their order has to match as well as their ids and
    // counts.
    for (qsizetype k = 0; k < c.categories.size(); ++k) {
        QCOMPARE(c.categories[k]->id(), whole.categories[k]->id());
        QCOMPARE(c.categories[k]->count(), whole.categories[k]->count());
    }
}

// Over the cap (lowered here to 1 MiB): the list is too large, with its announced size or, without
// one, the cap's; never an unexpected answer.
void TestCatalogLoader::m3uOverCap_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("sentence");
    // Sizes are given in millions of bytes and rounded up: the text is 2097208 bytes, so 3 MB.
    QTest::newRow("announced") << int(TestPanel::Mode::normal) << u"Liste çok büyük (3 MB)"_qs;
    // Without an announced length only the cap is known: 1048576 bytes are 1.05 million, so 2 MB.
    QTest::newRow("no length, endless") << int(TestPanel::Mode::endless) << u"Liste çok büyük (2 MB)"_qs;
}

void TestCatalogLoader::m3uOverCap() {
    QFETCH(int, mode);
    QFETCH(QString, sentence);
    const QByteArray entry = "#EXTINF:-1 group-title=\"Grup\",Kanal\nhttp://s/1.ts\n";
    // An entry is 50 bytes; 2097152 / 50 is 41943, plus one makes 41944 entries, just over 2 MiB
    // with the header.
    const QByteArray text = "#EXTM3U\n" + entry.repeated(2 * 1024 * 1024 / entry.size() + 1); // over 2 MiB
    panel->setPath(u"/big.m3u"_qs, TestPanel::Reply{200, text, "audio/x-mpegurl", 0, TestPanel::Mode(mode)});
    CatalogLimits limits;
    limits.m3uMaxBody = 1024 * 1024;
    const std::exception_ptr e = failureOf(loader(limits).load(m3u(u"/big.m3u"_qs)));
    QCOMPARE(kindOf(e), u"too large"_qs);
    QCOMPARE(friendlyError(e, u"Liste yüklenemedi"_qs), sentence);
    // the same list under the cap loads
    limits.m3uMaxBody = 4 * 1024 * 1024;
    // Only the announced list can load under the higher cap, as the endless one passes whatever
    // limit is set.
    if (mode == int(TestPanel::Mode::normal))
        QCOMPARE(await(loader(limits).load(m3u(u"/big.m3u"_qs))).items.size(), text.count("#EXTINF"));
}

void TestCatalogLoader::m3uBadAddress() {
    PlaylistSource s = m3u(QString());
    s.url = u"not an address"_qs;
    const std::exception_ptr e = failureOf(loader().load(s));
    QCOMPARE(kindOf(e), u"format"_qs);
    // The address is rejected before anything is sent.
    QCOMPARE(panel->requests().size(), 0);
}

void TestCatalogLoader::panelLoad() {
    const ChannelCatalog c = await(loader().load(xtream()));
    QCOMPARE(c.items.size(), 3);
    // Login first, then the two live lists.
    QCOMPARE(panel->requests().size(), 3);
    // The login is the request without an action.
    QVERIFY(!panel->requests().first().query.hasQueryItem(u"action"_qs));
    QCOMPARE(c.items[0]->url(), panel->baseUrl() + u"/live/user/pass/101.m3u8"_qs);

    const XtreamClient x = loader().xtream(xtream());
    // The pasted /player_api.php is cut off, leaving the bare server address that the client
    // builds on.
    QCOMPARE(x.server(), panel->baseUrl());
    QCOMPARE(x.liveExtension(), u"m3u8"_qs);

    const std::exception_ptr wrong = failureOf(loader().load(xtream(u"nope"_qs)));
    QCOMPARE(friendlyError(wrong, u"Liste yüklenemedi"_qs), u"Kullanıcı adı veya şifre hatalı"_qs);

    const MovieCatalog m = await(loader().movies(xtream()));
    QCOMPARE(m.items.size(), 2);
    const SeriesCatalog s = await(loader().series(xtream()));
    QCOMPARE(s.items.size(), 1);
    // A panel error on the series list reaches the caller, unlike in epgFor() and account(), which
    // turn it into an empty result.
    panel->setAction(u"get_series"_qs, TestPanel::Reply{500, "[]"});
    QCOMPARE(kindOf(failureOf(loader().series(xtream()))), u"xtream"_qs); // passed on, not swallowed
}

void TestCatalogLoader::panelExpired() {
    // Expired on 5 March 2025 (noon UTC; the tests run with TZ=UTC).
    panel->setAction(QString(),
                     QByteArray(R"({"user_info":{"auth":1,"status":"Active","exp_date":"1741176000"}})"));
    const std::exception_ptr e = failureOf(loader().load(xtream()));
    QCOMPARE(
        friendlyError(e, u"Liste yüklenemedi"_qs),
        u"Liste hesabının süresi 05.03.2025 tarihinde dolmuş. Yenilemek için liste sağlayıcınla görüş."_qs);
    // The expiry found at login stops the load, so the channel list is never asked for.
    QCOMPARE(panel->countAction(u"get_live_streams"_qs), 0);
    // account() does not judge the expiry.
    const std::optional<AccountInfo> a = await(loader().account(xtream()));
    QVERIFY(a.has_value());
    QCOMPARE(a->expiresAt->toSecsSinceEpoch(), 1741176000);
    QVERIFY(a->expired());
}

void TestCatalogLoader::neverFailing() {
    // The last argument is the stream id, which the guide request needs; the address plays no part
    // here.
    const Channel withId(u"x101"_qs, 1, u"A"_qs, std::nullopt, u"1"_qs, u"http://a"_qs, 101);
    QCOMPARE(await(loader().epgFor(xtream(), withId)).size(), 2);

    // A failing status and a body that is not JSON must both end as an empty guide, so a broken
    // guide never stops playback or the list.
    panel->setAction(u"get_short_epg"_qs, TestPanel::Reply{500, "{}"});
    QVERIFY(await(loader().epgFor(xtream(), withId)).isEmpty());
    panel->setAction(u"get_short_epg"_qs, TestPanel::Reply{200, "not json"});
    QVERIFY(await(loader().epgFor(xtream(), withId)).isEmpty());

    // The connection is now cut on the account request itself, and the loss shows up as an empty
    // optional rather than an exception.
    panel->setAction(QString(), TestPanel::Reply{200, "{}", "application/json", 0, TestPanel::Mode::reset});
    QVERIFY(!await(loader().account(xtream())).has_value());
    QVERIFY(!await(loader().account(xtream(u"wrong"_qs))).has_value());
}

void TestCatalogLoader::m3uHasNoPanelParts() {
    const PlaylistSource s = m3u(u"/list.m3u"_qs);
    const Channel m3uChannel(u"m1"_qs, 1, u"A"_qs, std::nullopt, u"g"_qs, u"http://a"_qs);
    // This channel has a stream id and the one above has none. Paired with the opposite kind of
    // source, each shows that both a panel source and a stream id are needed for a guide.
    const Channel panelChannel(u"x5"_qs, 1, u"A"_qs, std::nullopt, u"g"_qs, u"http://a"_qs, 5);
    QVERIFY(await(loader().epgFor(s, panelChannel)).isEmpty());
    QVERIFY(await(loader().epgFor(xtream(), m3uChannel)).isEmpty()); // no stream id: no request
    QVERIFY(!await(loader().account(s)).has_value());
    QVERIFY(await(loader().movies(s)).isEmpty());
    QVERIFY(await(loader().series(s)).isEmpty());
    // Holds for all five calls above: each answered without a request.
    QCOMPARE(panel->requests().size(), 0);
}

void TestCatalogLoader::unknownHost() {
    PlaylistSource s = m3u(QString());
    // The .invalid ending is reserved and never resolves, so the test needs no network.
    s.url = u"http://no-such-host.invalid/list.m3u"_qs;
    CatalogLimits limits;
    limits.m3u = 20s;
    const std::exception_ptr e = failureOf(loader(limits).load(s));
    // A slow resolver says nothing about the loader, so that case is skipped rather than failed.
    if (kindOf(e) == u"timeout"_qs) QSKIP("this machine's resolver did not answer in time");
    QCOMPARE(kindOf(e), u"network"_qs);
    QCOMPARE(friendlyError(e, u"Liste yüklenemedi"_qs),
             u"Sunucuya ulaşılamıyor. İnternet bağlantını ve liste adresini kontrol et."_qs);
}

QTEST_GUILESS_MAIN(TestCatalogLoader)
#include "tst_catalogloader.moc"
