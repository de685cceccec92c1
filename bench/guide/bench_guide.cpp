// SPDX-License-Identifier: GPL-3.0-or-later
// The programme guide's figures on a generated guide (velmor-gen-guide):
//   parsers FILE   expat (our reader) against libxml2's xmlTextReader doing the same reading
//   store FILE     parse, match (a 10 000-channel catalog) and store: MB/s of XML
//   ui FILE        the background refresh from a loopback server: UI-thread stalls meanwhile
//   reopen GUIDE   opening a stored guide after a restart, matching it and the first now/next of all
//   rss GUIDE      resident memory before and after opening a stored guide and reading it as a screen
//   sqlite FILE    the same guide stored in SQLite through Qt SQL: rate, size, reading, memory
#include "guide.h"
#include "guidefile.h"
#include "guideloader.h"
#include "m3uparser.h"
#include "testpanel.h"
#include "xmltvreader.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>
#include <QCoroTask>
#include <cstdio>
#include <expat.h>
#include <libxml/xmlreader.h>

using namespace velmor;

namespace {

double mb(qint64 bytes) {
    return double(bytes) / 1e6;
}

// Gives XmltvReader::readFile a sink that keeps nothing, so the time parsers() takes holds the
// reading and the virtual calls but no storage.
struct Count : XmltvSink {
    qint64 channels = 0, programmes = 0, textBytes = 0;
    void channel(const XmltvChannel&) override { ++channels; }
    void programme(const XmltvProgramme& p) override {
        ++programmes;
        textBytes += p.title.size() + p.description.size();
    }
};

// expat alone, its handlers doing nothing: what the library costs.
double expatAlone(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // A null encoding leaves expat to take it from the document itself.
    XML_Parser p = XML_ParserCreate(nullptr);
    XML_SetElementHandler(p, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
    XML_SetCharacterDataHandler(p, [](void*, const XML_Char*, int) {});
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    QElapsedTimer t;
    // The clock starts after the file and parser exist but covers the f.read calls, so the figure
    // is disk or page cache plus parsing.
    t.start();
    for (;;) {
        const qint64 n = f.read(buffer.data(), buffer.size());
        // The end of the file and a read error both give n <= 0, which becomes an empty final call
        // and ends the loop. A file of 2.5 MiB normally takes four calls: two full buffers, a half
        // one, then the final call with length 0.
        if (XML_Parse(p, buffer.constData(), int(std::max<qint64>(n, 0)), n <= 0) == XML_STATUS_ERROR || n <= 0) break;
    }
    XML_ParserFree(p);
    return t.nsecsElapsed() / 1e9;
}

// libxml2's streaming reader doing nothing with what it reads.
double libxml2Alone(const QString& path) {
    QElapsedTimer t;
    t.start();
    // NONET keeps the reader from fetching DTDs or entities over the network, and HUGE lifts
    // libxml2's built-in size limits, which a large guide could hit.
    xmlTextReaderPtr r = xmlReaderForFile(path.toLocal8Bit().constData(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    if (!r) return 0;
    // Read returns 1 for each node, 0 at the end and -1 on an error, so both of the latter end the
    // loop.
    while (xmlTextReaderRead(r) == 1) {
    }
    xmlFreeTextReader(r);
    return t.nsecsElapsed() / 1e9;
}

// The same reading with libxml2's streaming reader: the programme's attributes and its texts.
void libxml2Read(const QString& path, qint64& programmes, qint64& textBytes) {
    xmlTextReaderPtr r = xmlReaderForFile(path.toLocal8Bit().constData(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    if (!r) return;
    int depth = 0;
    bool inText = false;
    while (xmlTextReaderRead(r) == 1) {
        const int type = xmlTextReaderNodeType(r);
        if (type == XML_READER_TYPE_ELEMENT) {
            const xmlChar* name = xmlTextReaderConstLocalName(r);
            // The root element has depth 0, so a programme sits at 1 and its title or desc at 2.
            // The depth tests keep elements of the same name elsewhere in the tree out of the
            // counts.
            depth = xmlTextReaderDepth(r);
            if (depth == 1 && xmlStrEqual(name, BAD_CAST "programme")) {
                ++programmes;
                // GetAttribute returns a newly allocated copy, or null when the attribute is
                // absent. Hence the null checks before parsing and the xmlFree of all three. The
                // channel is fetched only so that its cost is part of the reading.
                xmlChar* a = xmlTextReaderGetAttribute(r, BAD_CAST "start");
                xmlChar* b = xmlTextReaderGetAttribute(r, BAD_CAST "stop");
                xmlChar* c = xmlTextReaderGetAttribute(r, BAD_CAST "channel");
                if (a) XmltvReader::parseTime(QByteArrayView(reinterpret_cast<const char*>(a)));
                if (b) XmltvReader::parseTime(QByteArrayView(reinterpret_cast<const char*>(b)));
                xmlFree(a), xmlFree(b), xmlFree(c);
            }
            // Set anew at each element start, not at its end. The indentation after a closing
            // title is still not counted, because libxml2 reports blank text as a whitespace node
            // type rather than TEXT.
            inText = depth == 2 && (xmlStrEqual(name, BAD_CAST "title") || xmlStrEqual(name, BAD_CAST "desc"));
        } else if ((type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA) && inText) {
            // The value belongs to the reader and must not be freed. xmlStrlen counts UTF-8 bytes,
            // not characters.
            textBytes += xmlStrlen(xmlTextReaderConstValue(r));
        }
    }
    xmlFreeTextReader(r);
}

// Builds the catalog through the real M3U parser. Channel 7 gets the tvg-id "ch7.tr", the same
// spelling velmor-gen-guide writes as its channel id, so the two must change together or the
// generated guide no longer shares ids with this catalog.
std::shared_ptr<const ChannelCatalog> catalogOf(int channels) {
    QByteArray m3u = "#EXTM3U\n";
    for (int c = 0; c < channels; ++c)
        m3u += "#EXTINF:-1 tvg-id=\"ch" + QByteArray::number(c) + ".tr\" catchup=\"shift\" catchup-days=\"3\",Kanal " +
               QByteArray::number(c) + "\nhttp://s.example/" + QByteArray::number(c) + ".ts\n";
    return std::make_shared<const ChannelCatalog>(M3uParser::parseUtf8(m3u));
}

// Reads one figure of /proc/self/status, in kB, or -1 if the file or the key is missing. The key
// must include its colon: for "VmRSS:   12345 kB" the rest after the key is trimmed to "12345 kB"
// and its first word gives 12345.
qint64 statusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(qstrlen(key)).trimmed().split(' ').first().toLongLong();
    return -1;
}
// The split tells growth of the heap from pages of mapped files, which the kernel can drop and
// read again. Each figure is a separate read of the status file, so the three are not one exact
// snapshot.
void printRss(const char* when) {
    std::printf("  %-44s VmRSS %6.1f MB  (anonymous %6.1f MB, file %6.1f MB)\n", when, statusKb("VmRSS:") / 1024.0,
                statusKb("RssAnon:") / 1024.0, statusKb("RssFile:") / 1024.0);
}

int parsers(const QString& path) {
    const qint64 size = QFileInfo(path).size();
    // In the first round the XmltvReader pass may also pay for bringing the file into the page
    // cache, while later passes can find it there. The second round is therefore the fairer
    // comparison.
    for (int round = 0; round < 2; ++round) {
        QElapsedTimer t;
        t.start();
        Count c;
        XmltvReader::readFile(path, c);
        const double expat = t.nsecsElapsed() / 1e9;
        t.restart();
        qint64 programmes = 0, text = 0;
        libxml2Read(path, programmes, text);
        const double libxml = t.nsecsElapsed() / 1e9;
        // Both programme counts are printed so that a difference shows the two readers did not do
        // the same work.
        std::printf("reading %.0f MB: XmltvReader (expat) %.2f s = %.0f MB/s, %lld programmes; "
                    "the same reading with libxml2's xmlTextReader %.2f s = %.0f MB/s, %lld programmes\n",
                    mb(size), expat, mb(size) / expat, c.programmes, libxml, mb(size) / libxml, programmes);
        const double e = expatAlone(path), l = libxml2Alone(path);
        std::printf("  the libraries alone (handlers doing nothing): expat %.0f MB/s, libxml2 xmlTextReader %.0f MB/s\n",
                    mb(size) / e, mb(size) / l);
    }
    return 0;
}

int store(const QString& path) {
    const qint64 size = QFileInfo(path).size();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("bench.vguide"));
    const auto catalog = catalogOf(10000);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int round = 0; round < 2; ++round) {
        QElapsedTimer t;
        t.start();
        GuideLoader::store({path}, out, now);
        const double stored = t.nsecsElapsed() / 1e9;
        // Restarting here keeps the two phases apart, and the combined rate divides by their sum:
        // 100 MB stored in 0.8 s and matched in 0.2 s is 100 MB/s.
        t.restart();
        const auto file = GuideFile::open(out);
        const auto guide = Guide::make(file, catalog);
        const double matched = t.nsecsElapsed() / 1e9;
        std::printf("parse + store %.0f MB of XML: %.2f s; open + match 10 000 channels: %.3f s; "
                    "together %.0f MB/s (%lld programmes, %lld channels matched, file %.0f MB)\n",
                    mb(size), stored, matched, mb(size) / (stored + matched), qlonglong(file->programmeCount()),
                    qlonglong(guide->matched()), mb(file->fileSize()));
    }
    // VmHWM is the highest resident size since the process began, so it covers the catalog and
    // both rounds. It can be read as this mode's figure because main runs one mode per process.
    std::printf("  peak resident memory of this process (VmHWM) %.1f MB\n", statusKb("VmHWM:") / 1024.0);
    return 0;
}

// Runs on the main thread and gives control back to the event loop at co_await, which lets the
// tick timer measure the thread during the refresh. The path is taken by value because the
// coroutine outlives the call that starts it; code is a reference, so the caller must keep it
// alive until quit().
QCoro::Task<void> refreshWhileTicking(QString xml, int& code) {
    test::TestPanel panel;
    panel.listen();
    QFile f(xml);
    f.open(QIODevice::ReadOnly);
    const QByteArray plain = f.readAll();
    const qint64 plainSize = plain.size();
    panel.setPath(QStringLiteral("/guide.xml.gz"), {200, test::TestPanel::gzip(plain), "application/gzip"});
    QTemporaryDir dir;
    QNetworkAccessManager http;
    GuideLoader loader(&http, dir.path());
    for (const char* name : {"/guide.xml.gz"}) {
        // The UI thread's ticks: every gap over 16 ms is a stall the screen would show.
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed(), worst = 0;
        int stalls = 0, ticks = 0;
        QTimer tick;
        tick.setInterval(1);
        // Times are in nanoseconds. Ticks at 10, 11 and 41 ms give gaps of 1 and 30 ms: worst
        // becomes 30 ms and stalls goes up by one, however long the gap was.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 at = clock.nsecsElapsed();
            worst = std::max(worst, at - last);
            stalls += at - last > 16'000'000;
            ++ticks;
            last = at;
        });
        tick.start();
        const qint64 started = clock.nsecsElapsed();
        auto refreshing = loader.refresh(1, {panel.baseUrl() + QLatin1String(name)}, QDateTime::currentSecsSinceEpoch());
        const auto file = co_await refreshing;
        const double secs = (clock.nsecsElapsed() - started) / 1e9;
        tick.stop();
        std::printf("refresh from %s (%.0f MB of XML): %.2f s = %.0f MB/s; UI thread: %d ticks, worst gap %.1f ms, "
                    "%d gaps over 16 ms\n",
                    name, mb(plainSize), secs, mb(plainSize) / secs, ticks, worst / 1e6, stalls);
        if (!file) code = 1;
    }
    // Ends the app.exec() in main, which would otherwise keep running after the figures are
    // printed.
    QCoreApplication::quit();
}

// The same guide stored in SQLite through Qt SQL instead of our file, for the choice between them:
// one table of programmes (channel, start, stop, texts), one transaction, the index made at the end.
struct SqliteSink : XmltvSink {
    QSqlQuery insert;
    // Maps a channel id to a small number, in order of first appearance among the programmes.
    QHash<QByteArray, int> channels;
    explicit SqliteSink(QSqlDatabase& db)
        : insert(db) {
        // Prepared once and reused for every row. The programme table must exist by now, since
        // SQLite resolves its columns while preparing.
        insert.prepare(QStringLiteral("INSERT INTO programme (channel, start, stop, title, description, category) "
                                      "VALUES (?, ?, ?, ?, ?, ?)"));
    }
    void channel(const XmltvChannel&) override {}
    void programme(const XmltvProgramme& p) override {
        const QByteArray id = p.channel.toByteArray();
        // A new id gets the current size as its number, a known one gets its old number back:
        // ch0.tr, ch0.tr, ch1.tr become 0, 0, 1. The numbers have no gaps, which lets sqlite()
        // query channels by counting up from 0.
        const int c = channels.value(id, int(channels.size()));
        channels.insert(id, c);
        insert.bindValue(0, c);
        insert.bindValue(1, p.start);
        // A programme without a stop is stored with zero length, so the "stop > ?" query finds it
        // only while its start is still ahead.
        insert.bindValue(2, p.stop.value_or(p.start));
        insert.bindValue(3, QString::fromUtf8(p.title));
        insert.bindValue(4, QString::fromUtf8(p.description));
        insert.bindValue(5, QString::fromUtf8(p.categories));
        insert.exec();
    }
};

int sqlite(const QString& path) {
    const qint64 size = QFileInfo(path).size();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("guide.sqlite"));
    qint64 rows = 0;
    {
        // Named connections keep the writing and reading phases apart. Each lives in its own block
        // because removeDatabase needs every QSqlDatabase and QSqlQuery on the connection to be
        // gone first.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("write"));
        db.setDatabaseName(file);
        if (!db.open()) return 1;
        QSqlQuery q(db);
        // Without a journal or syncing there is no rollback and no waiting for the disk, so these
        // are SQLite's fast settings. A crash could ruin the file, which matters little in a
        // temporary directory.
        q.exec(QStringLiteral("PRAGMA journal_mode=OFF"));
        q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        q.exec(QStringLiteral("CREATE TABLE programme (channel INTEGER, start INTEGER, stop INTEGER, title TEXT, "
                              "description TEXT, category TEXT)"));
        QElapsedTimer t;
        t.start();
        // Without an explicit transaction SQLite would commit after every insert.
        db.transaction();
        {
            // The inner block destroys the sink, and with it the prepared insert, before the index
            // is made.
            SqliteSink sink(db);
            XmltvReader::readFile(path, sink);
        }
        // Building the index once over the finished table is cheaper than updating it on each
        // insert. It counts towards the time, as does the commit.
        q.exec(QStringLiteral("CREATE INDEX programme_at ON programme (channel, start)"));
        db.commit();
        const double secs = t.nsecsElapsed() / 1e9;
        q.exec(QStringLiteral("SELECT count(*) FROM programme"));
        if (q.next()) rows = q.value(0).toLongLong();
        std::printf("SQLite (Qt SQL) instead: parse + insert + index %.0f MB: %.2f s = %.0f MB/s, %lld rows, "
                    "database %.0f MB\n",
                    mb(size), secs, mb(size) / secs, rows, mb(QFileInfo(file).size()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("write"));
    {
        // This baseline is taken after the writing phase in the same process, so it includes any
        // heap that phase left behind.
        printRss("before opening the database");
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("read"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        // Ordering by start among programmes that have not ended gives now and next. At 20:10,
        // with programmes at 20:00-20:30 and 20:30-21:00, both rows come back; in a gap, both
        // would be upcoming ones.
        q.prepare(QStringLiteral("SELECT start, stop, title, description FROM programme WHERE channel = ? AND "
                                 "stop > ? ORDER BY start LIMIT 2"));
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QElapsedTimer t;
        t.start();
        int found = 0;
        // Numbers beyond the channels in the file return no rows, so a smaller guide still costs
        // 10 000 queries.
        for (int c = 0; c < 10000; ++c) {
            q.bindValue(0, c);
            q.bindValue(1, now);
            q.exec();
            while (q.next())
                found += !q.value(2).toString().isEmpty();
        }
        std::printf("  now/next of 10 000 channels from SQLite: %.1f ms (%d programmes)\n", t.nsecsElapsed() / 1e6,
                    found);
        printRss("after reading them");
    }
    QSqlDatabase::removeDatabase(QStringLiteral("read"));
    return 0;
}

int reopen(const QString& path) {
    const auto catalog = catalogOf(10000);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        const auto file = GuideFile::open(path);
        if (!file) return 1;
        // The next three figures are cumulative, as the clock is not restarted between them: 2, 30
        // and 45 ms mean 2 for opening, 28 for matching and 15 for now/next.
        const double opened = t.nsecsElapsed() / 1e6;
        const auto guide = Guide::make(file, catalog);
        const double matched = t.nsecsElapsed() / 1e6;
        int onAir = 0;
        for (const Ptr<Channel>& c : catalog->items)
            onAir += guide->nowNext(*c, now).now.has_value();
        const double all = t.nsecsElapsed() / 1e6;
        // what the guide screen asks first: 20 rows of 6 hours
        t.restart();
        int blocks = 0;
        for (int i = 0; i < 20; ++i)
            blocks += int(guide->programmes(*catalog->items[i], now - 3600, now + 5 * 3600, now).size());
        const double screen = t.nsecsElapsed() / 1e6;
        std::printf("stored guide after a restart: open %.1f ms, + match 10 000 channels %.1f ms, + now/next of all "
                    "%.1f ms (%d on air); first screen of 20 rows x 6 h: %.2f ms (%d blocks)\n",
                    opened, matched, all, onAir, screen, blocks);
    }
    return 0;
}

// Each step reads more of the guide within the same process, so a printed line includes all the
// steps before it and only the difference between two lines belongs to one step.
int rss(const QString& path) {
    const auto catalog = catalogOf(10000);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    printRss("10 000-channel catalog, no guide");
    const auto file = GuideFile::open(path);
    const auto guide = Guide::make(file, catalog);
    printRss("guide open and matched");
    for (int i = 0; i < 200; ++i)
        guide->programmes(*catalog->items[i], now - 12 * 3600, now + 12 * 3600, now);
    printRss("the grid: a day of 200 channels");
    // Takes every tenth channel, 0 to 9990, which stays inside the 10 000-channel catalog. Those
    // from 2000 on were not part of the grid above.
    for (int i = 0; i < 1000; ++i)
        guide->shortGuide(*catalog->items[i * 10], now);
    printRss("+ the short guide of 1 000 channels");
    for (const Ptr<Channel>& c : catalog->items)
        guide->nowNext(*c, now);
    printRss("+ now/next of every channel");
    // The eight-day window starts before the generator's first programme, two days before today,
    // and takes in the starts of a guide of up to 7 DAYS generated the same day.
    for (const Ptr<Channel>& c : catalog->items)
        guide->programmes(*c, now - 3 * 86400, now + 5 * 86400, now);
    printRss("+ every programme read once");
    return 0;
}

} // namespace

// Exits with 2 for wrong arguments or an unknown mode and with 1 for a caught exception; otherwise
// the mode's own result is the exit code.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fputs("usage: velmor-bench-guide parsers|store|ui|reopen|rss|sqlite FILE\n", stderr);
        return 2;
    }
    const QString mode = args[1], path = args[2];
    try {
        if (mode == u"parsers") return parsers(path);
        if (mode == u"store") return store(path);
        if (mode == u"reopen") return reopen(path);
        if (mode == u"rss") return rss(path);
        if (mode == u"sqlite") return sqlite(path);
        if (mode == u"ui") {
            int code = 0;
            // Started from the event loop rather than called directly, because a quit() made
            // before exec() has no effect.
            QTimer::singleShot(0, [&] { auto t = refreshWhileTicking(path, code); });
            app.exec();
            return code;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 2;
}
