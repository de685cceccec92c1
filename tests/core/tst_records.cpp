// SPDX-License-Identifier: GPL-3.0-or-later
#include "accountinfo.h"
#include "channel.h"
#include "epgentry.h"
#include "errors.h"
#include "movie.h"
#include "playlistsource.h"
#include "series.h"
#include "seriesinfo.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace velmor;

namespace {
// Pins the derived values of the program's small records: episode codes and order, guide times,
// account expiry, saved playlist sources, and what channels, films and series read out of their
// names. The slots build their records in memory and compare exact results. A slot whose name ends
// in _data fills a table, and the slot with the same stem runs once per row of it. The class has
// no fields, so the tests do not depend on each other's order. Times are fixed UTC seconds made by
// at(), so the machine's clock and time zone play no part.
QDateTime at(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
}
// The fourth member stays value-initialised, because the tests here look at id, season and number
// alone.
Episode ep(const char* id, int season, int num) {
    return Episode{QString::fromLatin1(id), season, num, {}};
}
} // namespace

class TestRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Both numbers are padded to at least two digits and never cut: 3 and 7 give S03B07, 10 and
    // 120 give S10B120.
    void episodeCode_data() {
        QTest::addColumn<int>("season");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("code");
        QTest::newRow("3/7") << 3 << 7 << "S03B07";
        QTest::newRow("1/5") << 1 << 5 << "S01B05";
        QTest::newRow("10/120") << 10 << 120 << "S10B120";
        QTest::newRow("12/105") << 12 << 105 << "S12B105";
    }
    void episodeCode() {
        QFETCH(int, season);
        QFETCH(int, number);
        // QTEST reads the expected text from the row's "code" column itself, so that column needs
        // no QFETCH.
        QTEST(ep("x", season, number).code(), "code");
    }

    void nextAfter() {
        SeriesInfo info;
        // seasons in order of first appearance: 2, 1, 4 (and an empty 5)
        info.episodes = {{2, {ep("21", 2, 1), ep("22", 2, 2)}},
                         {1, {ep("11", 1, 1), ep("12", 1, 2)}},
                         {4, {ep("41", 4, 1)}},
                         {5, {}}};
        // The list comes out sorted by number although the map was filled as 2, 1, 4, 5, and a
        // season without episodes is still listed.
        QCOMPARE(info.seasons(), (QList<int>{1, 2, 4, 5}));
        QCOMPARE(info.nextAfter(ep("11", 1, 1))->id, QStringLiteral("12"));
        // The end of season 1 leads to season 2, the next higher number. Following the stored
        // order instead would give 41.
        QCOMPARE(info.nextAfter(ep("12", 1, 2))->id, QStringLiteral("21"));
        // A gap in the numbers is stepped over: there is no season 3, so 2 leads to 4.
        QCOMPARE(info.nextAfter(ep("22", 2, 2))->id, QStringLiteral("41"));
        QVERIFY(!info.nextAfter(ep("41", 4, 1))); // season 5 has no episodes
        // An episode its season does not hold counts as past that season's end, so the answer is
        // the first of season 2, not 11.
        QCOMPARE(info.nextAfter(ep("missing", 1, 9))->id, QStringLiteral("21"));
        QCOMPARE(info.nextAfter(ep("a", 3, 1))->id, QStringLiteral("41")); // unknown season
        QVERIFY(!SeriesInfo::empty().nextAfter(ep("a", 1, 1)));
    }

    void epg() {
        const EpgEntry e{QStringLiteral("Haber"), at(1000), at(2000)};
        // The span is half-open: the start second is live, the end second is not, so of two
        // entries back to back one is live at the border.
        QVERIFY(e.isLiveAt(at(1000)));
        QVERIFY(!e.isLiveAt(at(2000)));
        QVERIFY(!e.isLiveAt(at(999)));
        // Progress is clamped. Plain division would give -0.5 here, 250 / 1000 = 0.25 on the next
        // line and 2.0 on the one after.
        QCOMPARE(e.progressAt(at(500)), 0.0);
        QCOMPARE(e.progressAt(at(1250)), 0.25);
        QCOMPARE(e.progressAt(at(3000)), 1.0);
        QCOMPARE(e.progressAt(at(1000).addMSecs(999)), 0.0); // whole seconds only
        const EpgEntry point{QString(), at(1000), at(1000)};
        // Start equals end, so the length is zero and must not be divided by.
        QCOMPARE(point.progressAt(at(1000)), 0.0);
        const EpgEntry reversed{QString(), at(2000), at(1000)};
        // With the end before the start, plain division would give -500 / -1000 = 0.5; a length
        // that is not positive has to give 0.
        QCOMPARE(reversed.progressAt(at(1500)), 0.0);
    }

    void accountExpiry() {
        const QDateTime now = at(1'700'000'000);
        AccountInfo a;
        // The status is enough by itself, here in capitals, even with an expiry date 30 days
        // ahead.
        a.status = QStringLiteral("EXPIRED");
        a.expiresAt = now.addDays(30);
        QVERIFY(a.expiredAt(now));
        AccountInfo b;
        // Without a date or a status the account counts as running.
        QVERIFY(!b.expiredAt(now));
        b.expiresAt = now.addSecs(-1);
        QVERIFY(b.expiredAt(now));
        b.expiresAt = now.addSecs(1);
        QVERIFY(!b.expiredAt(now));
    }

    void playlistJsonRoundTrip() {
        PlaylistSource p{7,
                         QStringLiteral("Ev"),
                         SourceType::xtream,
                         QStringLiteral("http://h:8080"),
                         QStringLiteral("ali"),
                         QStringLiteral("şifre"),
                         std::nullopt};
        const QJsonObject o = p.toJson();
        // All seven keys are written even when a value is unset. The next line tells null from a
        // missing key, since a missing one reads as undefined and isNull() is then false.
        QCOMPARE(o.size(), 7);
        QVERIFY(o.value(QLatin1String("epg_url")).isNull());
        QCOMPARE(o.value(QLatin1String("type")).toString(), QStringLiteral("xtream"));
        QCOMPARE(PlaylistSource::fromJson(o), p);
        // The exact text fixes the key order too. QJsonObject sorts its keys, so printing toJson()
        // would put epg_url first and fail here.
        QCOMPARE(p.toJsonText(), QByteArray(R"({"id":7,"name":"Ev","type":"xtream","url":"http://h:8080",)"
                                            R"("username":"ali","password":"şifre","epg_url":null})"));
        QCOMPARE(PlaylistSource::fromJson(QJsonDocument::fromJson(p.toJsonText()).object()), p);
    }

    void playlistFromJson_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("type");
        // Without a type the source is read as m3u.
        QTest::newRow("minimal m3u") << QByteArray(R"({"id":1,"name":"a","url":"u"})") << true
                                     << int(SourceType::m3u);
        // The type is matched by exact case, and an unknown one falls back to m3u instead of
        // throwing.
        QTest::newRow("XTREAM is not xtream")
            << QByteArray(R"({"id":1,"name":"a","url":"u","type":"XTREAM"})") << true << int(SourceType::m3u);
        QTest::newRow("xtream") << QByteArray(R"({"id":1,"name":"a","url":"u","type":"xtream"})") << true
                                << int(SourceType::xtream);
        // In the rows that must throw, the last column is filler: the test returns before reading
        // it.
        QTest::newRow("id as text") << QByteArray(R"({"id":"1","name":"a","url":"u"})") << false << 0;
        QTest::newRow("fractional id") << QByteArray(R"({"id":1.5,"name":"a","url":"u"})") << false << 0;
        QTest::newRow("missing name") << QByteArray(R"({"id":1,"url":"u"})") << false << 0;
        QTest::newRow("url number") << QByteArray(R"({"id":1,"name":"a","url":5})") << false << 0;
        // An optional field may be absent, but if present it must have the right type.
        QTest::newRow("username number")
            << QByteArray(R"({"id":1,"name":"a","url":"u","username":3})") << false << 0;
    }
    void playlistFromJson() {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        // Keep the rows well-formed JSON: text that does not parse becomes an empty object, which
        // lacks the required fields and would throw for that reason instead.
        const QJsonObject o = QJsonDocument::fromJson(json).object();
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(TypeError, PlaylistSource::fromJson(o));
            return;
        }
        const PlaylistSource p = PlaylistSource::fromJson(o);
        QTEST(int(p.type), "type");
        QVERIFY(!p.username && !p.password && !p.epgUrl);
    }

    void channelDerived() {
        // TR is taken off the front and HD off the end; the remaining SHOW TV becomes "Show TV",
        // with the two-letter word left in capitals.
        const Channel c(QStringLiteral("m1"), 1, QStringLiteral("TR: SHOW TV HD"), QStringLiteral("logo.png"),
                        QStringLiteral("g"), QStringLiteral("http://s"));
        QCOMPARE(c.displayName(), QStringLiteral("Show TV"));
        QCOMPARE(c.prefix(), std::optional<QString>(QStringLiteral("TR")));
        QCOMPARE(c.quality(), std::optional<QString>(QStringLiteral("HD")));
        QCOMPARE(c.initials(), QStringLiteral("ST"));
        QCOMPARE(c.searchKey(), QByteArray("show tv"));
        QVERIFY(!c.logo());                           // relative address
        QCOMPARE(&c.displayName(), &c.displayName()); // computed once, kept
        // A name with no letter or digit still needs something to show, hence the question mark.
        const Channel bang(QStringLiteral("m2"), 2, QStringLiteral("!!"), std::nullopt, {}, {});
        QCOMPARE(bang.initials(), QStringLiteral("?"));
        // A single word gives its first two letters, where two words give the first letter of
        // both. Turkish rules would make this İS.
        const Channel one(QStringLiteral("m3"), 3, QStringLiteral("istanbul"), std::nullopt, {}, {});
        QCOMPARE(one.initials(), QStringLiteral("IS")); // default upper-casing, not Turkish
    }

    void titles_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("quality");
        QTest::newRow("year in parentheses") << "Yeşil Işık (2019)"
                                             << "Yeşil Işık" << 2019 << "";
        // The prefix, the year with its dash, and the quality all leave the name; VE keeps its
        // capitals while the longer words are recased.
        QTest::newRow("year and quality") << "TR: BABAM VE OĞLUM - 2005 FHD"
                                          << "Babam VE Oğlum" << 2005 << "FHD";
        // Taking the year out here would leave an empty name, so it stays as the name and no year
        // is reported. Year 0 and an empty quality mean "none" in this table.
        QTest::newRow("only a year") << "2012"
                                     << "2012" << 0 << "";
        QTest::newRow("out of range") << "Film 1899"
                                      << "Film 1899" << 0 << "";
        // A run of five digits is not split into 2020 and a rest.
        QTest::newRow("five digits") << "Film 20201"
                                     << "Film 20201" << 0 << "";
    }
    void titles() {
        QFETCH(QString, raw);
        QFETCH(int, year);
        QFETCH(QString, quality);
        const Movie m(1, raw, std::nullopt, 0.0, {});
        QTEST(m.displayName(), "name");
        QCOMPARE(m.year().value_or(0), year);
        QCOMPARE(m.quality().value_or(QString()), quality);
        QCOMPARE(m.id(), QStringLiteral("m1"));
        // The rating passed in was 0.0, which counts as not rated.
        QVERIFY(!m.rating());
    }

    void seriesYearFallsBackToReleaseYear() {
        const Series s(9, QStringLiteral("Dizi"), QStringLiteral(" http://x"), 7.5, QString(), QString(),
                       2018, {});
        // The name holds no year, so the release year is used; further down, 2001 in the name wins
        // over the same 2018.
        QCOMPARE(s.year(), std::optional<int>(2018));
        QCOMPARE(s.id(), QStringLiteral("s9"));
        // Empty texts are reported as no value, not as empty strings.
        QVERIFY(!s.plot() && !s.genre());
        QVERIFY(!s.cover()); // the reader trims; the record keeps only addresses that begin with http
        const Series t(9, QStringLiteral("Dizi (2001)"), std::nullopt, std::nullopt, {}, {}, 2018, {});
        QCOMPARE(t.year(), std::optional<int>(2001));
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
