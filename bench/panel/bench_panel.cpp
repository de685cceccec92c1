// SPDX-License-Identifier: GPL-3.0-or-later
// Figures for reading large panel answers:
//   velmor-bench-panel decode LIVE.json VOD.json      decoding + building the catalog, MB/s
//   velmor-bench-panel ui PORT BYTES_LIVE BYTES_VOD     UI-thread CPU time of whole loads over HTTP
//   velmor-bench-panel memory PORT BYTES_VOD            peak memory above baseline while loading movies
//   velmor-bench-panel guide MB                         short guide with one title of MB megabytes (base64):
//                                                       time, peak memory above the answer, text kept
//   velmor-bench-panel memory PORT KIND BYTES           peak memory of one load (live, movies, series,
//                                                       m3u:/PATH) and of its library, against the answer
// The loopback panel (velmor-testpanel) runs in its own process so that it counts in none of them.
#include "catalogloader.h"
#include "jsondecode.h"
#include "library.h"
#include "movie.h"
#include "series.h"
#include "xtreamclient.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

using namespace velmor;

namespace {

// Ends the process with status 2 when the file cannot be opened, so callers use the result without
// checking it. An empty file is not an error and gives an empty array.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(2);
    }
    return f.readAll();
}

// A private, padded copy, as the network code hands bodies over.
QByteArray freshCopy(const QByteArray& b) {
    // Assigning b would only share its buffer, and a decoder that writes to its input would then
    // pay for the copy inside the timed part. Reserving first gives c its own buffer with
    // HttpFetch::padding spare bytes behind the body; size() still reports the body alone.
    QByteArray c;
    c.reserve(b.size() + HttpFetch::padding);
    c.append(b);
    return c;
}

// Counts only the calling thread, so neither work on other threads nor time spent blocked in the
// event loop shows up. Only the difference of two readings on the same thread means anything. A
// reading of 2 s and 500000000 ns gives 2500 ms.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The field is passed without its colon. The colon is part of the key, so only a line whose whole
// name matches is taken. stoll skips the blanks before the number and stops at the unit behind it.
// Returns -1 if the file or the field is not there.
qint64 statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stoll(line.substr(key.size()));
    return -1;
}

// Waits for a task in a nested event loop on this thread, so network replies are still handled
// while the caller stands still. A load that throws ends the process with status 1, which is why
// the result can be read unchecked at the end.
template <class T> T run(QCoro::Task<T>&& task) {
    QEventLoop loop;
    std::optional<T> result;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            result.emplace(co_await task);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "load failed: %s\n", e.what());
            std::exit(1);
        }
        done = true;
        loop.quit();
    }();
    // A task that finishes without suspending has already called quit(), which does nothing to a
    // loop that is not running yet. Entering exec() after that would wait forever.
    if (!done) loop.exec();
    return std::move(*result);
}

const QByteArray kCategories =
    R"([{"category_id":"1","category_name":"TR | Ulusal"},{"category_id":"2","category_name":"Spor"}])";

// Times seven decodes of the same body. The copy is made before the clock starts and then moved
// in, so the decoder owns its input as it would after a download. With seven sorted samples index
// 3 is the median, and the shortest time gives the best rate. A 100 MB body decoded in 250 ms
// counts as 100 / 0.25 = 400 MB/s, with a MB of 1000000 bytes.
template <class F> void throughput(const char* what, const QByteArray& body, F decode) {
    std::vector<double> ms;
    qsizetype items = 0;
    for (int i = 0; i < 7; ++i) {
        QByteArray copy = freshCopy(body);
        QElapsedTimer t;
        t.start();
        auto catalog = decode(std::move(copy));
        // Read while the catalog is still alive, so freeing it is not part of the figure.
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        items = catalog.items.size();
    }
    std::sort(ms.begin(), ms.end());
    const double mb = double(body.size()) / 1e6;
    std::printf("decode+build %-6s %6.1f MB, %lld items: median %.1f ms = %.0f MB/s (best %.0f MB/s)\n", what,
                mb, qlonglong(items), ms[ms.size() / 2], mb / (ms[ms.size() / 2] / 1e3),
                mb / (ms.front() / 1e3));
}

XtreamClient client(QNetworkAccessManager* nam, const QString& port) {
    return XtreamClient(QStringLiteral("http://127.0.0.1:") + port, QStringLiteral("user"),
                        QStringLiteral("pass"), nam);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0);

    if (mode == QLatin1String("decode") && args.size() == 3) {
        const QByteArray live = readFile(args[1]);
        const QByteArray vod = readFile(args[2]);
        const XtreamClient x(QStringLiteral("http://provider.example:8080"), QStringLiteral("user"),
                             QStringLiteral("pass"), nullptr);
        throughput("live", live, [&](QByteArray b) { return x.decodeLive(kCategories, std::move(b)); });
        throughput("movies", vod,
                   [&](QByteArray b) { return XtreamClient::decodeMovies(kCategories, std::move(b)); });
        return 0;
    }

    if (mode == QLatin1String("ui") && args.size() == 4) {
        QNetworkAccessManager nam;
        const XtreamClient x = client(&nam, args[1]);
        run(x.account()); // connection set-up outside the figures
        for (int kind = 0; kind < 2; ++kind) {
            std::vector<double> cpu, wall;
            for (int i = 0; i < 5; ++i) {
                std::optional<ChannelCatalog> live;
                std::optional<MovieCatalog> movies;
                QElapsedTimer t;
                t.start();
                const double c0 = threadCpuMs();
                if (kind == 0)
                    live = run(x.loadLive());
                else
                    movies = run(x.loadMovies());
                cpu.push_back(threadCpuMs() - c0);
                wall.push_back(double(t.nsecsElapsed()) / 1e6);
                // Dropping the catalog is the next load's business, not this answer's.
                const qsizetype n = live ? live->items.size() : movies->items.size();
                if (n != 50000) std::fprintf(stderr, "note: %lld items\n", qlonglong(n));
            }
            std::sort(cpu.begin(), cpu.end());
            std::sort(wall.begin(), wall.end());
            std::printf(
                "UI thread %-6s %5.1f MB answer over loopback HTTP: median %.1f ms CPU on the UI thread "
                "(max %.1f), whole load %.0f ms\n",
                kind == 0 ? "live" : "movies", args[2 + kind].toDouble() / 1e6, cpu[cpu.size() / 2],
                cpu.back(), wall[wall.size() / 2]);
        }
        return 0;
    }

    if (mode == QLatin1String("memory") && (args.size() == 3 || args.size() == 4)) {
        // memory PORT BYTES_VOD (movies), or memory PORT live|movies|series|m3u:PATH BYTES
        const QString kind = args.size() == 3 ? QStringLiteral("movies") : args[2];
        const double body = args.last().toDouble();
        QNetworkAccessManager nam;
        const XtreamClient x = client(&nam, args[1]);
        run(x.account());
        const qint64 baseline = statusKb("VmRSS");
        // Reset the peak so that it measures this load only.
        if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);
            std::fclose(f);
        }
        qsizetype items = 0;
        qint64 loaded = 0;
        std::optional<MovieCatalog> movies;
        std::optional<SeriesCatalog> series;
        std::optional<ChannelCatalog> channels;
        if (kind == QLatin1String("movies")) {
            movies = run(x.loadMovies());
            items = movies->items.size();
        } else if (kind == QLatin1String("series")) {
            series = run(x.loadSeries());
            items = series->items.size();
        } else if (kind == QLatin1String("live")) {
            channels = run(x.loadLive());
            items = channels->items.size();
        } else if (kind.startsWith(QLatin1String("m3u:"))) {
            PlaylistSource source;
            source.type = SourceType::m3u;
            source.url = QStringLiteral("http://127.0.0.1:") + args[1] + kind.mid(4);
            channels = run(CatalogLoader(&nam).load(source));
            items = channels->items.size();
        }
        loaded = statusKb("VmHWM");
        // The libraries the screens index movies and series with, built as the app does after a load.
        std::optional<MovieLibrary> movieLibrary;
        std::optional<SeriesLibrary> seriesLibrary;
        if (movies) movieLibrary.emplace(std::make_shared<const MovieCatalog>(std::move(*movies)));
        if (series) seriesLibrary.emplace(std::make_shared<const SeriesCatalog>(std::move(*series)));
        const qint64 peak = statusKb("VmHWM");
        // The id index is made at the first look-up (a favourite, a resume point), later than the load.
        QElapsedTimer lookup;
        lookup.start();
        if (movieLibrary) (void)movieLibrary->byId(QStringLiteral("m1"));
        if (seriesLibrary) (void)seriesLibrary->byId(QStringLiteral("s1"));
        const double lookupMs = double(lookup.nsecsElapsed()) / 1e6;
        const qint64 indexed = statusKb("VmHWM");
        const qint64 after = statusKb("VmRSS");
        std::printf(
            "loader %-7s %6.1f MB answer, %7lld items: peak %6.1f MB = %.2f x the answer (target <= 3; "
            "%.1f MB above the %.1f MB baseline)",
            qPrintable(kind.section(QLatin1Char(':'), 0, 0)), body / 1e6, qlonglong(items),
            double(loaded) / 1024.0, double(loaded) * 1024.0 / body, double(loaded - baseline) / 1024.0,
            double(baseline) / 1024.0);
        if (movieLibrary || seriesLibrary)
            std::printf(
                ", with the library %.1f MB = %.2f x, after its first look-up by id (%.0f ms) %.1f MB = "
                "%.2f x",
                double(peak) / 1024.0, double(peak) * 1024.0 / body, lookupMs, double(indexed) / 1024.0,
                double(indexed) * 1024.0 / body);
        std::printf(", %.1f MB held afterwards\n", double(after) / 1024.0);
        return 0;
    }

    if (mode == QLatin1String("guide") && args.size() == 2) {
        const qsizetype bytes = qsizetype(args[1].toDouble() * 1024 * 1024);
        const QByteArray answer =
            R"({"epg_listings":[{"title":")" + QByteArray(bytes / 4 * 3, 'T').toBase64() +
            R"(","start_timestamp":"100","stop_timestamp":"200"}]})";
        // The high-water mark from here on: the answer itself is not counted.
        std::ofstream("/proc/self/clear_refs") << "5";
        const qint64 baseline = statusKb("VmRSS");
        QElapsedTimer t;
        t.start();
        const QList<EpgEntry> guide = XtreamClient::readShortEpg(JsonDecode::parse(answer));
        const double ms = double(t.nsecsElapsed()) / 1e6;
        const qint64 peak = statusKb("VmHWM");
        std::printf("guide: %.1f MB title read in %.1f ms, peak %.1f MB above the answer, %lld characters kept\n",
                    answer.size() / 1048576.0, ms, double(peak - baseline) / 1024.0,
                    qlonglong(guide.value(0).title.size()));
        return 0;
    }

    std::fprintf(
        stderr,
        "usage: velmor-bench-panel decode LIVE VOD | ui PORT BYTES_LIVE BYTES_VOD | memory PORT BYTES_VOD | guide MB\n"
        "       velmor-bench-panel memory PORT live|movies|series|m3u:/PATH BYTES\n");
    return 2;
}
