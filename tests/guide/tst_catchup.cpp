// SPDX-License-Identifier: GPL-3.0-or-later
#include "catchup.h"
#include "channel.h"
#include "m3uparser.h"

#include <QTest>

using namespace velmor;

namespace {
// 2027-01-02 15:30:00 UTC, an hour long, watched at 18:00
constexpr qint64 start = 1798903800, end = start + 3600, now = start + 9000;

// Builds a playlist with a single entry and returns its channel, so the tests cover the attribute
// parsing along with the catch-up code. If nothing was parsed, value(0) gives an empty Ptr instead
// of reading out of range; a caller has to check it before use.
Ptr<Channel> listChannel(const QString& attributes, const QString& url) {
    // The two-argument arg() fills both places in one pass, so a percent sign inside the
    // attributes is not taken for a place of its own.
    const auto c = M3uParser::parse(QStringLiteral("#EXTM3U\n#EXTINF:-1 %1,K\n%2\n").arg(attributes, url));
    return c.items.value(0);
}
} // namespace

// Runs from playlist text to finished archive address: token expansion is tested alone first, then
// the address per catch-up kind, then how far back an archive reaches. The slots share only the
// fixed times above, never the clock, so the expected numbers can be written out in full.
class TestCatchup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected numbers follow from the constants: end is 1798903800 + 3600 = 1798907400 and
    // now is 1798903800 + 9000 = 1798912800.
    void tokens_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expanded");
        QTest::newRow("utc") << "{utc}" << "1798903800";
        QTest::newRow("start") << "{start}" << "1798903800";
        QTest::newRow("end") << "{end}" << "1798907400";
        QTest::newRow("utcend") << "{utcend}" << "1798907400";
        // lutc, now and timestamp all give the moment of watching, not a time of the programme.
        QTest::newRow("lutc") << "{lutc}" << "1798912800";
        QTest::newRow("now") << "{now}" << "1798912800";
        QTest::newRow("timestamp") << "{timestamp}" << "1798912800";
        QTest::newRow("duration") << "{duration}" << "3600";
        // A number after the colon divides the seconds: 3600 / 60 = 60.
        QTest::newRow("duration in minutes") << "{duration:60}" << "60";
        QTest::newRow("offset") << "{offset}" << "9000";
        // The offset is now minus start, 9000 s, and 9000 / 60 = 150.
        QTest::newRow("offset in minutes") << "{offset:60}" << "150";
        // The date parts are those of the start in UTC, whatever zone the machine is in.
        QTest::newRow("date and time") << "{Y}-{m}-{d} {H}:{M}:{S}" << "2027-01-02 15:30:00";
        // The dollar sign belongs to the token and goes away with it.
        QTest::newRow("dollar spellings") <<"${start}/${end}/${duration}/${offset}/${timestamp}/${Y}${m}${d}"
                                          << "1798903800/1798907400/3600/9000/1798912800/20270102";
        // What cannot be expanded is left letter for letter: an unknown name, a divisor that is no
        // number, and a divisor on utc, which takes none.
        QTest::newRow("unknown tokens stay") << "{foo}/${bar}/{duration:x}/{utc:60}" << "{foo}/${bar}/{duration:x}/{utc:60}";
        QTest::newRow("unclosed") << "a{utc" << "a{utc";
        QTest::newRow("plain") << "http://h/a.ts" << "http://h/a.ts";
    }
    void tokens() {
        QFETCH(QString, pattern);
        QFETCH(QString, expanded);
        QCOMPARE(catchup::expand(pattern, start, end, now), expanded);
    }

    void addresses_data() {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("address"); // "" for none
        QTest::newRow("default with a full template")
            << "catchup=\"default\" catchup-source=\"http://arc/k/{Y}/{m}/{d}/{H}{M}.m3u8?d={duration}\""
            << "http://live/k.m3u8" << "http://arc/k/2027/01/02/1530.m3u8?d=3600";
        // A template beginning with a question mark is no address by itself, so it is put behind
        // the live one.
        QTest::newRow("default with a relative template")
            << "catchup=\"default\" catchup-source=\"?archive=${start}&end=${end}\"" << "http://live/k.m3u8"
            << "http://live/k.m3u8?archive=1798903800&end=1798907400";
        // Without a template, default builds the same query as shift.
        QTest::newRow("default without a template")
            << "catchup=\"default\"" << "http://live/k.m3u8" << "http://live/k.m3u8?utc=1798903800&lutc=1798912800";
        // The template is joined on as it stands; its leading & continues the query already there.
        QTest::newRow("append") << "catchup=\"append\" catchup-source=\"&s={utc}&o={offset}\"" << "http://live/k.m3u8?t=1"
                                << "http://live/k.m3u8?t=1&s=1798903800&o=9000";
        QTest::newRow("shift") << "catchup=\"shift\"" << "http://live/k.m3u8" << "http://live/k.m3u8?utc=1798903800&lutc=1798912800";
        // The joining sign depends on the address: ? when it has no query yet, & when it has one.
        // The kind is also read from catchup-type.
        QTest::newRow("shift onto a query") << "catchup-type=\"shift\"" << "http://live/k.m3u8?token=9"
                                            << "http://live/k.m3u8?token=9&utc=1798903800&lutc=1798912800";
        QTest::newRow("timeshift days alone mean shift") << "timeshift=\"3\"" << "http://live/k.m3u8"
                                                         << "http://live/k.m3u8?utc=1798903800&lutc=1798912800";
        // Start and duration go into the file name, in front of the extension, and the token query
        // stays at the end.
        QTest::newRow("flussonic HLS") << "catchup=\"flussonic\"" << "http://fs/ch1/index.m3u8?token=a"
                                       << "http://fs/ch1/index-1798903800-3600.m3u8?token=a";
        // The last path segment is replaced, and this form carries the start without a duration.
        QTest::newRow("flussonic mpegts") << "catchup=\"fs\"" << "http://fs/ch1/mpegts"
                                          << "http://fs/ch1/timeshift_abs-1798903800.ts";
        QTest::newRow("flussonic bare") << "catchup=\"flussonic\"" << "http://fs/ch1" << "http://fs/ch1/index-1798903800-3600.m3u8";
        // The live segment gives way to timeshift, and the duration in minutes (3600 / 60 = 60)
        // and the UTC start come before the stream id. The extension is kept; the short form below
        // has none and gets .ts.
        QTest::newRow("xc panel form") << "catchup=\"xc\"" << "http://p:8080/live/u/p/77.m3u8"
                                       << "http://p:8080/timeshift/u/p/60/2027-01-02:15-30/77.m3u8";
        QTest::newRow("xc short form") << "catchup=\"xc\"" << "http://p/u/p/77"
                                       << "http://p/timeshift/u/p/60/2027-01-02:15-30/77.ts";
        // The path fits neither of the two forms above, so no address is made up for it.
        QTest::newRow("xc other form") << "catchup=\"xc\"" << "http://p/a/b/c/d/77" << "";
        // The programme began 9000 s before now, well inside the 86400 s of one day, so there is
        // an address.
        QTest::newRow("beyond the days") << "catchup=\"shift\" catchup-days=\"0\"" << "http://live/k" // 0: one day
                                         << "http://live/k?utc=1798903800&lutc=1798912800";
        QTest::newRow("no archive") << "tvg-id=\"k\"" << "http://live/k" << "";
        QTest::newRow("unknown kind") << "catchup=\"vod\"" << "http://live/k" << "";
    }
    void addresses() {
        QFETCH(QString, attributes);
        QFETCH(QString, url);
        QFETCH(QString, address);
        const Ptr<Channel> c = listChannel(attributes, url);
        QVERIFY(c);
        // value_or turns a missing address into a null QString, which compares equal to the "" of
        // the table.
        QCOMPARE(catchup::address(*c, start, end, now).value_or(QString()), address);
    }

    // The limit is measured from the programme's start and includes its edge: with one day, 86400
    // s back is reached and 86401 s is not. A programme that has not begun is out of reach.
    void reach_data() {
        QTest::addColumn<int>("days");
        QTest::addColumn<qint64>("programmeStart");
        QTest::addColumn<bool>("reached");
        QTest::newRow("on air") << 1 << now - 60 << true;
        QTest::newRow("not begun") << 1 << now + 60 << false;
        QTest::newRow("just within a day") << 1 << now - 86400 << true;
        QTest::newRow("just beyond a day") << 1 << now - 86401 << false;
        QTest::newRow("within seven days") << 7 << now - 6 * 86400 << true;
        QTest::newRow("beyond seven days") << 7 << now - 8 * 86400 << false;
    }
    // Asks reaches() and address() about the same programme, so the two cannot drift apart: an
    // address exists exactly when the programme is in reach. In the "on air" row the end lies 540
    // s after now, and that must not matter.
    void reach() {
        QFETCH(int, days);
        QFETCH(qint64, programmeStart);
        QFETCH(bool, reached);
        const Ptr<Channel> c = listChannel(QStringLiteral("catchup=\"shift\" catchup-days=\"%1\"").arg(days), "http://l/k");
        QCOMPARE(c->catchupDays(), days);
        QCOMPARE(catchup::reaches(*c, programmeStart, now), reached);
        QCOMPARE(catchup::address(*c, programmeStart, programmeStart + 600, now).has_value(), reached);
    }

    // Compares a channel that has a logo alone with one that has the guide fields too. The first
    // must report empty values and kind none; in the second, logo and URL must read exactly as
    // without those fields.
    void channelFieldsCostNothingWhenAbsent() {
        const Ptr<Channel> c = listChannel(QStringLiteral("tvg-logo=\"http://l/x.png\""), "http://l/k");
        QVERIFY(c->epgId().isEmpty());
        QCOMPARE(c->catchup(), CatchupKind::none);
        QVERIFY(c->catchupSource().isEmpty());
        QCOMPARE(c->logo(), std::optional<QString>(QStringLiteral("http://l/x.png")));
        const Ptr<Channel> g = listChannel(
            QStringLiteral("tvg-id=\"k.tr\" tvg-logo=\"http://l/x.png\" catchup=\"append\" catchup-source=\"?a={utc}\" catchup-days=\"5\""),
            "http://l/k");
        QCOMPARE(g->epgId(), QByteArrayView("k.tr"));
        QCOMPARE(g->catchup(), CatchupKind::append);
        QCOMPARE(g->catchupSource(), QByteArrayView("?a={utc}"));
        QCOMPARE(g->catchupDays(), 5);
        QCOMPARE(g->logo(), c->logo()); // the guide fields sit behind the logo in the same buffer
        QCOMPARE(g->url(), QStringLiteral("http://l/k"));
    }
};

QTEST_GUILESS_MAIN(TestCatchup)
#include "tst_catchup.moc"
