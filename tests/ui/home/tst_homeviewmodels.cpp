// SPDX-License-Identifier: GPL-3.0-or-later
// The home tab's counters, account strip and shelves; the account screen's rows, server text and
// choices; the days-left arithmetic on the local clock; the refresh that runs once at a time.
#include "accountviewmodel.h"
#include "categorymanagerviewmodel.h"
#include "daysleft.h"
#include "homeviewmodel.h"
#include "refreshrunner.h"

#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorotimer.h>

using namespace velmor;
using namespace velmor::ui;

Q_DECLARE_METATYPE(std::optional<AccountInfo>)
Q_DECLARE_METATYPE(AccountStripView)
Q_DECLARE_METATYPE(std::optional<PlaylistSource>)

namespace {

const QTimeZone berlin("Europe/Berlin");
const QTimeZone istanbul("Europe/Istanbul");

// A row's tone as the tables write it: "" plain, "ok" green, "bad" red.
QString toneWord(Tone::Value tone) {
    return tone == Tone::Good ? QStringLiteral("ok") : tone == Tone::Bad ? QStringLiteral("bad") : QString();
}

QDateTime at(int y, int m, int d, int h, int min, const QTimeZone& zone) {
    return QDateTime(QDate(y, m, d), QTime(h, min), zone);
}

AccountInfo accountExpiring(const QDateTime& when, const QString& status = QStringLiteral("Active")) {
    AccountInfo a;
    a.status = status;
    a.expiresAt = when;
    return a;
}

PlaylistSource panel(const QString& url) {
    PlaylistSource p;
    p.id = 7;
    p.name = QStringLiteral("Ev");
    p.type = SourceType::xtream;
    p.url = url;
    p.username = QStringLiteral("ayse");
    p.password = QStringLiteral("gizli123");
    return p;
}

} // namespace

class TestHomeViewModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(berlin.isValid() && istanbul.isValid(), "time-zone data is missing"); }

    // now and expiry as the user's clock in the zone shows them
    void daysLeft_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("expiry");
        QTest::addColumn<QTimeZone>("zone");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("text");
        const QDateTime noon = at(2026, 6, 10, 12, 0, istanbul);
        QTest::newRow("6 d 23 h") << noon << noon.addSecs(6 * 86400 + 23 * 3600) << istanbul << 6LL << true
                                  << "6 gün kaldı";
        QTest::newRow("exactly 7 d") << noon << noon.addDays(7) << istanbul << 7LL << false << "7 gün kaldı";
        QTest::newRow("later today") << noon << noon.addSecs(5 * 3600) << istanbul << 0LL << true
                                     << "bugün bitiyor";
        QTest::newRow("this very moment") << noon << noon << istanbul << 0LL << true << "bugün bitiyor";
        QTest::newRow("an hour ago") << noon << noon.addSecs(-3600) << istanbul << 0LL << true << "doldu";
        QTest::newRow("3 days ago") << noon << noon.addDays(-3) << istanbul << -3LL << true << "doldu";
        QTest::newRow("30 days") << noon << noon.addDays(30) << istanbul << 30LL << false << "30 gün kaldı";
        // Berlin springs forward on 29 March 2026 and falls back on 25 October 2026: a week on the
        // clock is 167 h or 169 h of elapsed time, and still 7 days.
        QTest::newRow("week over spring forward")
            << at(2026, 3, 25, 0, 0, berlin) << at(2026, 4, 1, 0, 0, berlin) << berlin << 7LL << false
            << "7 gün kaldı";
        QTest::newRow("week over fall back")
            << at(2026, 10, 21, 9, 0, berlin) << at(2026, 10, 28, 9, 0, berlin) << berlin << 7LL << false
            << "7 gün kaldı";
        QTest::newRow("a minute short over spring forward")
            << at(2026, 3, 25, 0, 1, berlin) << at(2026, 4, 1, 0, 0, berlin) << berlin << 6LL << true
            << "6 gün kaldı";
        QTest::newRow("the clock's night of the change")
            << at(2026, 3, 28, 23, 0, berlin) << at(2026, 3, 29, 23, 0, berlin) << berlin << 1LL << true
            << "1 gün kaldı";
        // An expiry stored in UTC is read on the user's clock.
        QTest::newRow("utc expiry, local clock")
            << at(2026, 3, 25, 0, 0, berlin) << QDateTime(QDate(2026, 3, 31), QTime(22, 0), Qt::UTC) << berlin
            << 7LL << false << "7 gün kaldı";
    }
    void daysLeft() {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, expiry);
        QFETCH(QTimeZone, zone);
        QFETCH(qint64, days);
        QFETCH(bool, warning);
        QFETCH(QString, text);
        const DaysLeft left = DaysLeft::between(now, expiry, zone);
        QCOMPARE(left.days(), days);
        QCOMPARE(left.warning(), warning);
        QCOMPARE(left.text(), text);
    }

    void counters_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("flagA"); // live: error set; vod: panel playlist
        QTest::addColumn<int>("total");  // live: channels in the catalog
        QTest::addColumn<bool>("loading");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("value");
        QTest::newRow("live failed, nothing loaded") << "live" << true << 0 << false << 0 << ""
                                                     << "—";
        QTest::newRow("live failed, old channels kept") << "live" << true << 40 << false << 31 << ""
                                                        << "31";
        QTest::newRow("live loading, none counted") << "live" << false << 0 << true << 0 << ""
                                                    << "…";
        QTest::newRow("live loading, counted") << "live" << false << 50 << true << 12 << ""
                                               << "12";
        QTest::newRow("live all hidden") << "live" << false << 50 << false << 0 << ""
                                         << "0";
        QTest::newRow("m3u movies") << "vod" << false << 0 << false << 120 << ""
                                    << "—";
        QTest::newRow("m3u while loading") << "vod" << false << 0 << true << 0 << ""
                                           << "—";
        QTest::newRow("panel loading empty") << "vod" << true << 0 << true << 0 << ""
                                             << "…";
        QTest::newRow("panel loading with items") << "vod" << true << 0 << true << 8 << ""
                                                  << "8";
        QTest::newRow("panel loaded") << "vod" << true << 0 << false << 50000 << ""
                                      << "50000";
        QTest::newRow("panel error") << "vod" << true << 0 << false << 0 << "Sunucuya ulaşılamadı."
                                     << "—";
    }
    void counters() {
        QFETCH(QString, kind);
        QFETCH(bool, flagA);
        QFETCH(int, total);
        QFETCH(bool, loading);
        QFETCH(int, count);
        QFETCH(QString, error);
        QFETCH(QString, value);
        QCOMPARE(kind == "live" ? HomeViewModel::liveCounter(flagA, total, loading, count)
                                : HomeViewModel::vodCounter(flagA, error, loading, count),
                 value);
    }

    void strip_data() {
        QTest::addColumn<std::optional<AccountInfo>>("account");
        QTest::addColumn<bool>("listExpired");
        QTest::addColumn<AccountStripView>("view");
        const QDateTime now = at(2026, 6, 10, 12, 0, istanbul);
        QTest::newRow("no account") << std::optional<AccountInfo>() << false << AccountStripView{};
        QTest::newRow("no expiry") << std::optional<AccountInfo>(AccountInfo{}) << false
                                   << AccountStripView{};
        QTest::newRow("10 days") << std::optional(accountExpiring(now.addDays(10))) << false
                                 << AccountStripView{
                                        true, false, false, "Playlist aboneliği: ", "20 Haz 2026", ""};
        QTest::newRow("3 days")
            << std::optional(accountExpiring(now.addDays(3))) << false
            << AccountStripView{true, false, true, "Playlist aboneliği: ", "13 Haz 2026", "  · 3 gün kaldı"};
        QTest::newRow("later today")
            << std::optional(accountExpiring(now.addSecs(3 * 3600))) << false
            << AccountStripView{true, false, true, "Playlist aboneliği: ", "10 Haz 2026", "  · bugün bitiyor"};
        QTest::newRow("passed") << std::optional(accountExpiring(now.addDays(-2))) << false
                                << AccountStripView{true, true,
                                                    true, "Playlist hesabının süresi 8 Haz 2026 tarihinde doldu",
                                                    "",   ""};
        QTest::newRow("status expired, no date")
            << std::optional(
                   AccountInfo{QStringLiteral("EXPIRED"), std::nullopt, std::nullopt, std::nullopt, false})
            << false << AccountStripView{true, true, true, "Playlist hesabının süresi dolmuş", "", ""};
        QTest::newRow("list expired, no account")
            << std::optional<AccountInfo>() << true
            << AccountStripView{true, true, true, "Playlist hesabının süresi dolmuş", "", ""};
    }
    void strip() {
        QFETCH(std::optional<AccountInfo>, account);
        QFETCH(bool, listExpired);
        QFETCH(AccountStripView, view);
        const AccountStripView got =
            HomeViewModel::strip(account, listExpired, at(2026, 6, 10, 12, 0, istanbul), istanbul);
        QCOMPARE(got.shown, view.shown);
        QCOMPARE(got.expired, view.expired);
        QCOMPARE(got.warning, view.warning);
        QCOMPARE(got.lead, view.lead);
        QCOMPARE(got.date, view.date);
        QCOMPARE(got.suffix, view.suffix);
    }

    void shelves_data() {
        QTest::addColumn<QList<int>>("counts"); // continue, favourite channels, favourite vod, recent
        QTest::addColumn<QList<bool>>("shown"); // the four shelves, then the hint
        QTest::newRow("nothing") << QList<int>{0, 0, 0, 0} << QList<bool>{false, false, false, false, true};
        QTest::newRow("recent only keeps the hint")
            << QList<int>{0, 0, 0, 20} << QList<bool>{false, false, false, true, true};
        QTest::newRow("one favourite channel")
            << QList<int>{0, 1, 0, 0} << QList<bool>{false, true, false, false, false};
        QTest::newRow("continue only")
            << QList<int>{2, 0, 0, 0} << QList<bool>{true, false, false, false, false};
        QTest::newRow("favourite vod only")
            << QList<int>{0, 0, 3, 0} << QList<bool>{false, false, true, false, false};
        QTest::newRow("everything") << QList<int>{1, 2, 3, 4} << QList<bool>{true, true, true, true, false};
    }
    void shelves() {
        QFETCH(QList<int>, counts);
        QFETCH(QList<bool>, shown);
        const HomeShelves s = HomeViewModel::shelves(counts[0], counts[1], counts[2], counts[3]);
        QCOMPARE((QList<bool>{s.continueWatching, s.favoriteChannels, s.favoriteVod, s.recentMovies, s.hint}),
                 shown);
    }

    void accountRows_data() {
        QTest::addColumn<std::optional<PlaylistSource>>("active");
        QTest::addColumn<std::optional<AccountInfo>>("account");
        QTest::addColumn<QStringList>("rows"); // label=value(tone)
        const QDateTime now = at(2026, 6, 10, 12, 0, istanbul);
        PlaylistSource m3u;
        m3u.type = SourceType::m3u;
        m3u.url = QStringLiteral("http://list.example/tv.m3u");
        const auto p = std::optional(panel(QStringLiteral("http://ayse:gizli123@panel.example.com:8080/")));
        QTest::newRow("nothing selected") << std::optional<PlaylistSource>() << std::optional<AccountInfo>()
                                          << QStringList{"Bilgi=M3U listelerde gösterilemez()"};
        QTest::newRow("m3u") << std::optional(m3u) << std::optional(AccountInfo{})
                             << QStringList{"Bilgi=M3U listelerde gösterilemez()"};
        QTest::newRow("panel without account")
            << p << std::optional<AccountInfo>() << QStringList{"Durum=Bilgi alınamadı()"};
        AccountInfo full = accountExpiring(now.addSecs(6 * 86400 + 23 * 3600));
        full.maxConnections = 2;
        full.isTrial = true;
        QTest::newRow("6 d 23 h, trial, connections")
            << p << std::optional(full)
            << QStringList{"Durum=Aktif(ok)", "Bitiş=17 Haz 2026 · 6 gün kaldı(bad)",
                           "Bağlantı=0 / 2 kullanımda()", "Tür=Deneme hesabı()",
                           "Sunucu=panel.example.com:8080()"};
        QTest::newRow("exactly 7 d") << p << std::optional(accountExpiring(now.addDays(7)))
                                     << QStringList{"Durum=Aktif(ok)", "Bitiş=17 Haz 2026 · 7 gün kaldı()",
                                                    "Sunucu=panel.example.com:8080()"};
        QTest::newRow("later today") << p << std::optional(accountExpiring(now.addSecs(600)))
                                     << QStringList{"Durum=Aktif(ok)",
                                                    "Bitiş=10 Haz 2026 · bugün bitiyor(bad)",
                                                    "Sunucu=panel.example.com:8080()"};
        QTest::newRow("an hour ago") << p << std::optional(accountExpiring(now.addSecs(-3600)))
                                     << QStringList{"Durum=Süresi doldu(bad)",
                                                    "Bitiş=10 Haz 2026 · doldu(bad)",
                                                    "Sunucu=panel.example.com:8080()"};
        AccountInfo banned;
        banned.status = QStringLiteral("Banned");
        banned.maxConnections = 3;
        banned.activeConnections = 1;
        QTest::newRow("other status, no expiry")
            << p << std::optional(banned)
            << QStringList{"Durum=Banned(bad)", "Bitiş=Sınırsız()", "Bağlantı=1 / 3 kullanımda()",
                           "Sunucu=panel.example.com:8080()"};
    }
    void accountRows() {
        QFETCH(std::optional<PlaylistSource>, active);
        QFETCH(std::optional<AccountInfo>, account);
        QFETCH(QStringList, rows);
        QStringList got;
        for (const InfoRow& r :
             AccountViewModel::subscriptionRows(active, account, at(2026, 6, 10, 12, 0, istanbul), istanbul))
            got << r.label + u'=' + r.value + u'(' + toneWord(r.tone) + u')';
        QCOMPARE(got, rows);
    }

    void serverText_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");
        QTest::newRow("credentials left out") << "http://ayse:gizli123@panel.example.com:8080/get.php"
                                              << "panel.example.com:8080";
        QTest::newRow("no port") << "https://panel.example.com"
                                 << "panel.example.com";
        QTest::newRow("no scheme") << "panel.example.com:25461"
                                   << "panel.example.com:25461";
        QTest::newRow("ipv6") << "http://[::1]:8080/"
                              << "[::1]:8080";
        QTest::newRow("empty") << ""
                               << "—";
        QTest::newRow("not an address") << "http://"
                                        << "—";
    }
    void serverText() {
        QFETCH(QString, url);
        QFETCH(QString, shown);
        QCOMPARE(AccountViewModel::serverText(url), shown);
    }

    // "Hızlı kanal değiştirme" shows for M3U lists only: a panel account's connection limit
    // decides by itself, and without a list there is nothing to open ahead.
    void fastZapShown_data() {
        QTest::addColumn<std::optional<SourceType>>("type");
        QTest::addColumn<bool>("shown");
        QTest::newRow("m3u list") << std::optional(SourceType::m3u) << true;
        QTest::newRow("panel account") << std::optional(SourceType::xtream) << false;
        QTest::newRow("no list") << std::optional<SourceType>() << false;
    }
    void fastZapShown() {
        QFETCH(std::optional<SourceType>, type);
        QFETCH(bool, shown);
        QCOMPARE(AccountViewModel::fastZapShownFor(type), shown);
        QVERIFY(AccountViewModel::fastZapSubtitle().contains(QStringLiteral("bağlantı")));
    }

    void wording() {
        QCOMPARE(AccountViewModel::categoriesSubtitleFor(0), "İstemediğin kategorileri kapat");
        QCOMPARE(AccountViewModel::categoriesSubtitleFor(3), "3 kanal kategorisi gizli");
        QCOMPARE(AccountViewModel::adultSubtitleFor(true), "Açmak için aile PIN'i gerekir");
        QCOMPARE(AccountViewModel::adultSubtitleFor(false), "Kanallar, filmler ve diziler için");
        const QVariantList subs = AccountViewModel::subtitleOptions();
        QStringList keys;
        for (const QVariant& o : subs)
            keys << o.toMap().value("key").toString();
        QCOMPARE(keys, (QStringList{"off", "auto", "tr", "en"}));
        QCOMPARE(AccountViewModel::labelOf(subs, "off"), "Kapalı");
        QCOMPARE(AccountViewModel::labelOf(AccountViewModel::audioOptions(), "en"), "İngilizce");
        QCOMPARE(AccountViewModel::labelOf(AccountViewModel::audioOptions(), "de"), "de");
        QCOMPARE(CategoryManagerViewModel::tabsFor(false, true), QStringList{"Canlı TV"});
        QCOMPARE(CategoryManagerViewModel::tabsFor(true, true),
                 (QStringList{"Canlı TV", "Filmler", "Diziler"}));
    }

    // Two quick presses start one reload; a later press after it ended starts the next; a reload
    // that throws still ends the refresh.
    void refreshRunsOnce() {
        AccountViewModel account(nullptr, nullptr, nullptr);
        int started = 0;
        bool fail = false;
        account.setRefresher([&]() -> QCoro::Task<> {
            ++started;
            QTimer timer;
            timer.start(50);
            co_await timer;
            if (fail) throw std::runtime_error("panel down");
        });
        QSignalSpy done(&account, &AccountViewModel::refreshed);
        account.refresh();
        account.refresh();
        QVERIFY(account.refreshing());
        QVERIFY(done.wait(2000));
        QCOMPARE(started, 1);
        QVERIFY(!account.refreshing());
        fail = true;
        account.refresh();
        QVERIFY(done.wait(2000));
        QCOMPARE(started, 2);
        QCOMPARE(done.count(), 2);
        QVERIFY(!account.refreshing());
    }
};

QTEST_GUILESS_MAIN(TestHomeViewModels)
#include "tst_homeviewmodels.moc"
