// SPDX-License-Identifier: GPL-3.0-or-later
// Figures for the local stores and the movie library. Usage: bench_persistence VOD_JSON WORK_DIR
#include "appprefs.h"
#include "filesecurestore.h"
#include "library.h"
#include "libraryprefs.h"
#include "movie.h"
#include "prefsstore.h"
#include "securestore.h"
#include "watchprogress.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmor;

namespace {

// Times the local stores and the movie library and prints one row per figure with its goal beside
// it. Each bench gathers milliseconds in a vector, reduces them with stats and prints them with
// line, while run drives the stores' coroutines to completion from plain code. The progress and
// start-up benches write real files under the work directory, so disk writes are part of the save
// figure; the library bench works in memory on a movie list read from JSON. Goals are only
// printed: missing one does not change the exit code.
double ms(qint64 ns) {
    return double(ns) / 1e6;
}

struct Stats {
    double median, p95, max;
};

// Takes the samples by value so that sorting leaves the caller's order alone, and needs at least
// one sample. With 200 samples the median is index 100 and p95 index 190; with 15 samples p95 is
// index 14, the same value as the maximum.
Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 95 / 100)], v.back()};
}

void line(const char* what, const Stats& s, const char* goal) {
    std::printf("%-48s median %8.3f ms  p95 %8.3f ms  max %8.3f ms   (goal %s)\n", what, s.median, s.p95,
                s.max, goal);
}

// Waits for a task from code that is not a coroutine. The runner starts at once and, if nothing
// suspends, has finished before the loop is reached; quit() has no effect on a loop that is not
// running, so done must be checked or exec() would never return.
template <class T> T run(QCoro::Task<T>&& task) {
    QEventLoop loop;
    // An optional of void cannot exist, so a void task stores a bool instead and the value is not
    // returned.
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> out;
    bool done = false;
    // The captures live in this closure and not in the coroutine frame, so the lambda has to stay
    // a named local until the task is finished. Calling a temporary lambda would leave them
    // dangling after the first suspension.
    auto runner = [&]() -> QCoro::Task<void> {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            out = true;
        } else {
            out = co_await task;
        }
        done = true;
        loop.quit();
    };
    auto r = runner();
    if (!done) loop.exec();
    if constexpr (!std::is_void_v<T>) return std::move(*out);
}

// Returns null when the file cannot be opened. Text that is not a JSON array gives a catalog with
// categories but no movies, which benchLibrary treats the same way.
std::shared_ptr<const MovieCatalog> readCorpus(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    const QJsonArray items = QJsonDocument::fromJson(f.readAll()).array();
    auto c = std::make_shared<MovieCatalog>();
    for (int i = 1; i <= 300; ++i) {
        // The 300 categories are made up, with ids "1" to "300". Multiples of 50 get an adult
        // name, six in all; of the rest, multiples of 3 are TR and the others UK.
        const QString name = i % 50 == 0 ? QStringLiteral("VIP | XXX Adult %1").arg(i)
                                         : QStringLiteral("%1 | Filmler %2")
                                               .arg(i % 3 == 0 ? QStringLiteral("TR") : QStringLiteral("UK"))
                                               .arg(i);
        c->categories.append(std::make_shared<const Category>(QString::number(i), name, 0));
    }
    for (const QJsonValue& v : items) {
        const QJsonObject o = v.toObject();
        // stream_id must be a JSON number, while rating and added must be strings: toString() on a
        // number yields an empty string, which becomes rating 0 or the epoch as addition date.
        c->items.append(std::make_shared<const Movie>(
            qint64(o.value(u"stream_id").toDouble()), o.value(u"name").toString(),
            o.value(u"stream_icon").toString(), o.value(u"rating").toString().toDouble(),
            o.value(u"category_id").toString(), o.value(u"container_extension").toString(),
            QDateTime::fromSecsSinceEpoch(o.value(u"added").toString().toLongLong())));
    }
    return c;
}

// The later figures share one library, and its hidden set only grows, so the order of the sections
// is part of what they measure.
void benchLibrary(const QString& corpus) {
    const auto catalog = readCorpus(corpus);
    if (!catalog || catalog->items.isEmpty()) {
        std::printf("library: no corpus at %s\n", qPrintable(corpus));
        return;
    }
    std::vector<double> build;
    for (int r = 0; r < 15; ++r) {
        QElapsedTimer t;
        t.start();
        const MovieLibrary lib(catalog);
        // The time is read while lib still exists, so destroying it is not counted.
        build.push_back(ms(t.nsecsElapsed()));
    }
    std::printf("library: %lld movies, %lld categories\n", static_cast<long long>(catalog->items.size()),
                static_cast<long long>(catalog->categories.size()));
    line("Library build", stats(build), "< 20 ms");

    MovieLibrary lib(catalog);
    (void)lib.all(false); // category adult flags computed once, as on screen
    std::vector<double> all;
    auto hidden = std::make_shared<QSet<QString>>();
    // Round r hides category 1 + 7r on top of the earlier ones, so the last round runs with 30
    // hidden, up to id 204. Inserting and setHidden stay outside the timer; only the read that
    // follows is measured.
    for (int r = 0; r < 30; ++r) {
        hidden->insert(QString::number(1 + r * 7));
        lib.setHidden(hidden);
        QElapsedTimer t;
        t.start();
        const auto visible = lib.all(false);
        all.push_back(ms(t.nsecsElapsed()));
        if (visible.isEmpty()) std::printf("unexpected: nothing visible\n");
    }
    line("all(adult) after setHidden", stats(all), "< 5 ms");

    // Single letters, digits, word pairs and letters outside ASCII are mixed so that the figure
    // does not rest on one kind of query.
    const QStringList queries{
        QStringLiteral("film"),   QStringLiteral("spor"),  QStringLiteral("istanbul"),
        QStringLiteral("gold m"), QStringLiteral("kanal"), QStringLiteral("sinema 19"),
        QStringLiteral("show"),   QStringLiteral("yesil"), QStringLiteral("premium arena"),
        QStringLiteral("x"),      QStringLiteral("müzik"), QStringLiteral("cocuk"),
        QStringLiteral("news"),   QStringLiteral("ışık"),  QStringLiteral("aile dizi"),
        QStringLiteral("2020"),   QStringLiteral("zzzz"),  QStringLiteral("max plus")};
    // This must remain the first search on lib, because it alone pays for the search keys; the
    // loop below counts as warm for that reason.
    QElapsedTimer cold;
    cold.start();
    (void)lib.search(queries.first(), false, {});
    std::printf("%-48s %8.3f ms (search keys of all titles made on first use)\n", "first search (cold)",
                ms(cold.nsecsElapsed()));
    std::vector<double> search;
    QSet<QString> favorites{QStringLiteral("m500010"), QStringLiteral("m500200")};
    // Three rounds over 18 queries give 54 samples.
    for (int r = 0; r < 3; ++r)
        for (const QString& q : queries) {
            QElapsedTimer t;
            t.start();
            (void)lib.search(q, false, favorites);
            search.push_back(ms(t.nsecsElapsed()));
        }
    line("search per query (warm)", stats(search), "median < 3 ms");
    std::vector<double> afterHide;
    // Adds categories 2, 13, 24 and so on up to 101 to the 30 hidden above. Round 5 inserts 57,
    // which is already in the set, so that round sets the same hidden categories again.
    for (int r = 0; r < 10; ++r) {
        hidden->insert(QString::number(2 + r * 11));
        lib.setHidden(hidden);
        QElapsedTimer t;
        t.start();
        (void)lib.search(queries[size_t(r) % size_t(queries.size())], false, favorites);
        afterHide.push_back(ms(t.nsecsElapsed()));
    }
    line("first search after setHidden (index rebuilt)", stats(afterHide), "-");
    std::vector<double> cats;
    for (const QString& q : queries) {
        QElapsedTimer t;
        t.start();
        (void)lib.searchCategories(q, false);
        cats.push_back(ms(t.nsecsElapsed()));
    }
    line("searchCategories per query", stats(cats), "-");
}

// The key depends on i alone, so a second call with the same i describes the same entry at another
// time. For i = 37 it is e700037 at 97 s with subtitle S01B37 and series 900003; when i is a
// multiple of 3 the series id keeps its default.
ProgressEntry entryFor(int i, qint64 time) {
    ProgressEntry e;
    e.key = QStringLiteral("e%1").arg(700000 + i);
    e.position = std::chrono::seconds(60 + i);
    e.duration = std::chrono::seconds(2700);
    e.time = time;
    e.title = QStringLiteral("Uzak Şehir — Bölüm %1").arg(i);
    e.subtitle = QStringLiteral("S01B%1").arg(i % 100, 2, 10, QLatin1Char('0'));
    e.image = QStringLiteral("https://image.example/t/p/w300/%1.jpg").arg(i);
    if (i % 3) e.seriesId = 900000 + i / 10;
    return e;
}

void benchProgress(const QString& dir) {
    auto store = std::make_shared<PrefsStore>(dir + QStringLiteral("/progress/prefs.jsonl"));
    // Some of everything else a real file holds.
    for (int p = 1; p <= 20; ++p)
        store->setList(QStringLiteral("pl.%1.fav").arg(p), {QStringLiteral("x1"), QStringLiteral("x2")});
    auto wp = run(WatchProgress::load(store, 7));
    // The first 400 saves only fill the store and are not timed, so that every measured save works
    // on a full set of entries.
    const qint64 t0 = 1760000000000;
    for (int i = 0; i < 400; ++i)
        run(wp->save(entryFor(i, t0 + i)));
    std::vector<double> save;
    for (int r = 0; r < 200; ++r) {
        // Even numbers from 0 to 398 reuse keys saved above, so these are updates and not
        // additions. Their times start at t0 + 1000, later than any of the first 400.
        ProgressEntry e = entryFor(r * 2, t0 + 1000 + r);
        e.position += std::chrono::seconds(10);
        QElapsedTimer t;
        t.start();
        run(wp->save(e));
        save.push_back(ms(t.nsecsElapsed()));
    }
    std::printf("progress: %lld entries, stored text %lld bytes, file %lld bytes\n",
                static_cast<long long>(wp->size()),
                static_cast<long long>(store->text(wp->storeKey())->size()),
                static_cast<long long>(QFileInfo(store->fileName()).size()));
    line("WatchProgress.save, 400 entries, incl. write", stats(save), "< 1 ms");
    // Serialising is measured alone to show how much of the save figure above is text building and
    // how much is left for the rest of the save.
    std::vector<double> serialize;
    for (int r = 0; r < 50; ++r) {
        QElapsedTimer t;
        t.start();
        const QByteArray text = WatchProgress::serialize(wp->entries());
        serialize.push_back(ms(t.nsecsElapsed()));
    }
    line("  of which serialising the 400 entries", stats(serialize), "-");
    std::vector<double> cont;
    for (int r = 0; r < 50; ++r) {
        QElapsedTimer t;
        t.start();
        (void)wp->continueWatching();
        cont.push_back(ms(t.nsecsElapsed()));
    }
    line("continueWatching over 400 entries", stats(cont), "-");
}

// First fills a secure store and a preferences file, then times reading them back with new objects
// in every round.
void benchStartup(const QString& base) {
    const QString dir = base + QStringLiteral("/startup");
    QDir(dir).removeRecursively();
    // A fixed key from a callback keeps the fetching of a real key out of the start-up figure;
    // that cost has its own row at the end.
    const DataProtection protection = SecretBox::protection(
        std::make_shared<SecretBox>([]() -> std::optional<QByteArray> { return QByteArray(32, 'k'); }));
    {
        // The writing objects live only in this block, so the timed rounds share none of them and
        // have to start from the files.
        SecureStore s(std::make_shared<FileKV>(std::make_shared<FileSecureStore>(dir, protection)));
        (void)run(s.hardwareId());
        run(s.setApiToken(QStringLiteral("tok_") + QString(40, QLatin1Char('a'))));
        run(s.setDevice(QStringLiteral("AB12CD"), QStringLiteral("k_") + QString(30, QLatin1Char('b'))));
        run(s.setActivePlaylistId(12));
        run(s.setLastChannelId(QStringLiteral("x100200")));
        QList<PlaylistSource> lists;
        for (int i = 1; i <= 20; ++i) {
            PlaylistSource p;
            p.id = i;
            p.name = QStringLiteral("Liste %1").arg(i);
            // Odd ids become xtream lists with a user name and password, even ids m3u lists
            // without them, ten of each.
            p.type = i % 2 ? SourceType::xtream : SourceType::m3u;
            p.url = QStringLiteral("http://panel%1.example:8080").arg(i);
            if (i % 2) {
                p.username = QStringLiteral("kullanici%1").arg(i);
                p.password = QStringLiteral("sifre%1").arg(i);
            }
            p.epgUrl = QStringLiteral("http://epg.example/%1.xml").arg(i);
            lists.append(p);
        }
        run(s.cachePlaylists(lists));
        PrefsStore prefs(dir + QStringLiteral("/prefs.jsonl"));
        // The deleter does nothing because prefs is a local object. It is declared before
        // everything that borrows it and is therefore destroyed last.
        AppPrefs app(std::shared_ptr<PrefsStore>(&prefs, [](PrefsStore*) {}));
        run(app.setAudioLang(QStringLiteral("tr")));
        run(app.setPin(QStringLiteral("1234")));
        for (int i = 1; i <= 20; ++i) {
            LibraryPrefs lp(std::shared_ptr<PrefsStore>(&prefs, [](PrefsStore*) {}), i);
            QStringList fav;
            for (int k = 0; k < 30; ++k)
                fav << QStringLiteral("x%1").arg(1000 + k);
            run(lp.setFavorites(fav));
            run(lp.setRecentChannels(fav));
            run(lp.setHiddenCategories({QStringLiteral("12"), QStringLiteral("13")}));
        }
    }
    std::vector<double> startup;
    for (int r = 0; r < 20; ++r) {
        QElapsedTimer t;
        t.start();
        SecureStore s(std::make_shared<FileKV>(std::make_shared<FileSecureStore>(dir, protection)));
        (void)run(s.hardwareId());
        (void)run(s.apiToken());
        (void)run(s.deviceCode());
        (void)run(s.deviceKey());
        (void)run(s.activePlaylistId());
        (void)run(s.lastChannelId());
        const auto lists = run(s.cachedPlaylists());
        PrefsStore::setShared(nullptr);
        const AppPrefs app =
            run(AppPrefs::load(std::make_shared<PrefsStore>(dir + QStringLiteral("/prefs.jsonl"))));
        (void)app.audioLang();
        (void)app.hasPin();
        // Reuses the store that app has loaded, so the preferences are read for both with one
        // PrefsStore. Playlist 12 is the one set as active above.
        const LibraryPrefs lp = run(LibraryPrefs::load(app.store(), 12));
        (void)lp.favorites();
        (void)lp.hiddenCategories();
        startup.push_back(ms(t.nsecsElapsed()));
        if (lists.size() != 20)
            std::printf("unexpected: %lld playlists\n", static_cast<long long>(lists.size()));
    }
    std::printf("start-up: secure store %lld bytes (20 playlists), prefs %lld bytes\n",
                static_cast<long long>(QFileInfo(dir + QStringLiteral("/secure.json")).size()),
                static_cast<long long>(QFileInfo(dir + QStringLiteral("/prefs.jsonl")).size()));
    line("start-up reads (secure store + preferences)", stats(startup), "< 5 ms");
    // Opt-in, since it talks to the desktop's key service. The first call yields the key function
    // and the second runs it; only whether a key came back is printed.
    if (qEnvironmentVariable("VELMOR_SECRET_SERVICE") == QLatin1String("1")) {
        QElapsedTimer t;
        t.start();
        const auto key = secretServiceKey()();
        std::printf("%-48s %8.3f ms (%s; once per run)\n", "key from the Secret Service",
                    ms(t.nsecsElapsed()), key ? "found" : "none");
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_persistence VOD_JSON WORK_DIR\n");
        return 64;
    }
    const QString corpus = QString::fromLocal8Bit(argv[1]);
    const QString work = QString::fromLocal8Bit(argv[2]);
    // Deletes everything under WORK_DIR before the run, so it must be a directory kept for this
    // purpose. The stores then start empty and file sizes are comparable between runs.
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    // Queued so that the benches run inside exec(); a quit() made before the loop starts would be
    // lost and the program would not end. The captured paths outlive the call because main is
    // still waiting in exec().
    QTimer::singleShot(0, [&] {
        benchProgress(work);
        benchStartup(work);
        benchLibrary(corpus);
        QCoreApplication::quit();
    });
    return app.exec();
}
