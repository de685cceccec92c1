// SPDX-License-Identifier: GPL-3.0-or-later
// Figures for the live catalog index and its list models. Usage: bench_state PLAYLIST.m3u [LIVE.json]
#include "catalogindex.h"
#include "channellistmodel.h"
#include "m3uparser.h"
#include "prefsstore.h"
#include "searchqueries.h"
#include "xtreamclient.h"

#include <QNetworkAccessManager>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmor;

namespace {

// Times the live catalog index on the channels of an M3U file and, given a second argument, on a
// panel answer. timed measures one call, line prints the spread of the samples, and results are
// added to a volatile so that the reads are not optimised away. benchM3u carries one main index
// through many phases: hidden categories, favourites and the sort order left by one phase are the
// starting point of the next, so moving a phase changes what its figure means. benchPanel works on
// its own catalog and index. Goals are printed, not enforced.
struct Stats {
    double median, p90, max;
};

// Needs at least one sample. Nine samples give the median at index 4 and p90 at index 8, which is
// also the maximum; with 20 samples they are indexes 10 and 18.
Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 9 / 10)], v.back()};
}

void line(const char* what, const std::vector<double>& ms, const char* goal) {
    const Stats s = stats(ms);
    std::printf("%-58s median %8.3f ms  p90 %8.3f ms  max %8.3f ms  (%zu runs; goal %s)\n", what, s.median,
                s.p90, s.max, ms.size(), goal);
}

// Temporaries made inside f are destroyed before the clock is read, so freeing a returned list is
// part of the figure.
template <class F> double timed(F&& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// A file that cannot be opened gives the same empty result as an empty file; main stops on either
// for the playlist.
QByteArray readFile(const char* path) {
    QFile f(QString::fromLocal8Bit(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps the compiler from dropping a result.
volatile qsizetype sink = 0;

void setSortOrder(CatalogIndex& index, const char* order) {
    auto t = index.setLiveSort(QString::fromLatin1(order)); // completes at once: the store writes in place
    (void)t;
}

// Expects a large playlist: the favourites picked further down reach index 49 * 997 = 48853, so at
// least 48854 channels are needed. Blocks that need records with nothing computed yet parse the
// bytes again instead of using catalog.
void benchM3u(const QByteArray& bytes) {
    auto catalog = std::make_shared<const ChannelCatalog>(M3uParser::parseUtf8(bytes));
    std::printf("catalog: %lld channels, %lld categories\n", qint64(catalog->items.size()),
                qint64(catalog->categories.size()));
    {
        // What a first screen costs on the UI thread when the records were not prepared on the worker.
        auto cold = std::make_shared<const ChannelCatalog>(M3uParser::parseUtf8(bytes));
        // Declared before the index so that the directory outlives it; a new directory also means
        // that no stored preference affects the figure.
        QTemporaryDir coldDir;
        CatalogIndex coldIndex;
        coldIndex.setAppPrefs(
            AppPrefs(std::make_shared<PrefsStore>(coldDir.filePath(QStringLiteral("p.jsonl")))));
        setSortOrder(coldIndex, "az");
        const double load = timed([&] {
            coldIndex.setCatalog(cold);
            sink = sink + coldIndex.visibleChannels().size();
        });
        // Parsed once more because the records in cold already carry their computed keys. cold
        // stays alive to the end of the block, so replacing it does not add the freeing of its
        // records to the second figure.
        auto warm = std::make_shared<const ChannelCatalog>(M3uParser::parseUtf8(bytes));
        const double prepare = timed([&] { CatalogIndex::prepare(*warm); });
        const double prepared = timed([&] {
            coldIndex.setCatalog(warm);
            sink = sink + coldIndex.visibleChannels().size();
        });
        std::printf("setCatalog + first \"__all\" az read: %.1f ms on fresh records, %.1f ms after "
                    "prepare (%.1f ms, meant for the worker)\n",
                    load, prepared, prepare);
    }
    {
        // What the UI thread pays on the first reads after a load whose lookups were built on the
        // worker, and after hiding one category: "__all" in the alphabetical order, then a search.
        QTemporaryDir azDir;
        CatalogIndex az;
        az.setAppPrefs(AppPrefs(std::make_shared<PrefsStore>(azDir.filePath(QStringLiteral("p.jsonl")))));
        setSortOrder(az, "az");
        auto records = std::make_shared<const ChannelCatalog>(M3uParser::parseUtf8(bytes));
        // Done once, outside the timers, so that the runs below measure the index and not the
        // first use of the records.
        CatalogIndex::prepare(*records);
        std::vector<double> afterLoad, afterHide, searchAfterHide, building;
        // Each run ends by showing the category again and taking the lookups out, so all seven
        // start from the same state.
        for (int run = 0; run < 7; ++run) {
            std::shared_ptr<const CatalogIndex::Built> built;
            building.push_back(timed([&] { built = CatalogIndex::build(records); }));
            az.setIndexed(std::move(built));
            afterLoad.push_back(timed([&] { sink = sink + az.visibleChannels().size(); }));
            // Picks categories 0, 7, 14 up to 42; the modulo keeps the index in range for short
            // lists, but there must be at least one category.
            const auto& hidden = records->categories[(run * 7) % records->categories.size()];
            az.setCategoryHidden(*hidden, true);
            afterHide.push_back(timed([&] { sink = sink + az.visibleChannels().size(); }));
            // Runs after the channel read above, so the cost of that read is not in the search
            // figure.
            searchAfterHide.push_back(
                timed([&] { sink = sink + az.search(QStringLiteral("haber")).size(); }));
            az.setCategoryHidden(*hidden, false);
            az.setIndexed(nullptr);
        }
        line("build on the worker (az order and search keys included)", building, "-");
        line("first \"__all\" az read after setIndexed", afterLoad, "< 16 ms");
        line("first \"__all\" az read after hiding a category", afterHide, "< 16 ms");
        line("first search after hiding a category", searchAfterHide, "< 16 ms");
    }
    // The names and keys are computed once per record on first use; that cost belongs to the records.
    const double derive = timed([&] {
        // The blocks above used their own parses, so the records of catalog are still untouched
        // here. Using catalog in an index before this point would make the figure too low.
        for (const auto& ch : catalog->items)
            sink = sink + ch->searchKey().size();
        for (const auto& c : catalog->categories)
            sink = sink + c->displayKey().size() + c->isAdult();
    });
    std::printf("first use of the records' names and keys (paid once per load): %.1f ms\n", derive);

    QTemporaryDir dir;
    CatalogIndex index;
    index.setAppPrefs(AppPrefs(std::make_shared<PrefsStore>(dir.filePath(QStringLiteral("prefs.jsonl")))));
    std::vector<double> ms;
    for (int run = 0; run < 9; ++run) {
        // Emptied outside the timer so that each measured call goes from no catalog to the full
        // one.
        index.setCatalog(nullptr);
        ms.push_back(timed([&] { index.setCatalog(catalog); }));
    }
    line("setCatalog (indexCatalog + recount)", ms, "< 30 ms");
    // A load builds the lookups on a worker; the UI thread only swaps them in (and out again).
    std::vector<double> building, swapping;
    for (int run = 0; run < 9; ++run) {
        std::shared_ptr<const CatalogIndex::Built> built;
        building.push_back(timed([&] { built = CatalogIndex::build(catalog); }));
        swapping.push_back(timed([&] {
            index.setIndexed(std::move(built));
            index.setIndexed(nullptr);
        }));
    }
    line("CatalogIndex::build (on the worker during a load)", building, "-");
    line("setIndexed of built lookups, then of the empty catalog", swapping, "< 16 ms");
    // The loop above leaves the index without a catalog, so it is set again for everything that
    // follows.
    index.setCatalog(catalog);
    ms.clear();
    for (int run = 0; run < 50; ++run)
        ms.push_back(timed([&] { index.recount(); }));
    line("recount alone", ms, "-");

    // Hide 100 categories in one call, and show them again.
    QStringList hundred;
    // Takes every second category, so a full hundred needs at least 199 of them. A shorter catalog
    // gives a shorter list, although the printed labels still say 100.
    for (qsizetype i = 0; i < catalog->categories.size() && hundred.size() < 100; i += 2)
        hundred.append(catalog->categories[i]->id());
    std::vector<double> hide, show;
    // Hiding and showing alternate, so every call changes the whole list and the loop ends with
    // all of it visible.
    for (int run = 0; run < 20; ++run) {
        hide.push_back(timed([&] { index.setCategoriesHidden(hundred, true); }));
        show.push_back(timed([&] { index.setCategoriesHidden(hundred, false); }));
    }
    line("setCategoriesHidden of 100 categories (hide)", hide, "< 10 ms");
    line("setCategoriesHidden of 100 categories (show)", show, "< 10 ms");

    // "__all" in the alphabetical order: first read after a change, then the cached list.
    setSortOrder(index, "az");
    std::vector<double> first, cached;
    for (int run = 0; run < 9; ++run) {
        // Stands in for a visibility change: the read after it is the first one, and the 20 that
        // follow find the list already made. That gives 9 first reads and 180 cached ones.
        index.recount();
        first.push_back(timed([&] { sink = sink + index.visibleChannels().size(); }));
        for (int i = 0; i < 20; ++i)
            cached.push_back(timed([&] { sink = sink + index.visibleChannels().size(); }));
    }
    line("visibleChannels \"__all\" az, first read", first, "< 60 ms");
    line("visibleChannels \"__all\" az, cached", cached, "< 0.1 ms");
    // These ten stay hidden through the default order, search and grouping figures below, until
    // the loop that shows all hundred again.
    index.setCategoriesHidden(hundred.mid(0, 10), true);
    first.clear();
    for (int run = 0; run < 9; ++run) {
        index.recount();
        first.push_back(timed([&] { sink = sink + index.visibleChannels().size(); }));
    }
    line("visibleChannels \"__all\" az, first read, 10 hidden", first, "< 60 ms");
    setSortOrder(index, "default");
    first.clear();
    for (int run = 0; run < 9; ++run) {
        index.recount();
        first.push_back(timed([&] { sink = sink + index.visibleChannels().size(); }));
    }
    line("visibleChannels \"__all\" default, first read, 10 hidden", first, "-");

    const QStringList queries = velmor::bench::searchQueries();
    // Fifty different channels spread over the catalog, each toggled once, so all of them end up
    // as favourites.
    for (int i = 0; i < 50; ++i)
        index.toggleFavorite(*catalog->items[i * 997]);
    // Makes the next search the first after a change, so that its one-off cost is reported alone
    // and stays out of the per-query samples.
    index.recount();
    const double build = timed([&] { sink = sink + index.search(QStringLiteral("haber")).size(); });
    std::printf("search, first query after a visibility change: %.1f ms\n", build);
    ms.clear();
    for (int round = 0; round < 5; ++round)
        for (const QString& q : queries)
            ms.push_back(timed([&] { sink = sink + index.search(q).size(); }));
    line("search (15 queries x 5, 50 favourites)", ms, "median < 3 ms");
    ms.clear();
    for (int round = 0; round < 5; ++round)
        for (const QString& q : queries)
            ms.push_back(timed([&] { sink = sink + index.searchCategories(q).size(); }));
    line("searchCategories", ms, "-");

    std::vector<double> grouped;
    cached.clear();
    for (int run = 0; run < 20; ++run) {
        index.recount();
        grouped.push_back(timed([&] { sink = sink + index.groupedCategories().size(); }));
        cached.push_back(timed([&] { sink = sink + index.groupedCategories().size(); }));
    }
    line("groupedCategories, first read after a change", grouped, "< 2 ms");
    line("groupedCategories, cached", cached, "-");

    // The channel list model over all visible channels, updated in place.
    ChannelListModel model(&index);
    // From here on the model is attached to the index, so the same hide and show calls also pay
    // for updating its rows. The difference from the earlier figures is the model's share.
    ms.clear();
    std::vector<double> back;
    for (int run = 0; run < 9; ++run) {
        // Entry 20 of the list is not one of the ten still hidden, so this really hides a visible
        // category.
        ms.push_back(timed([&] { index.setCategoriesHidden(hundred.mid(20, 1), true); }));
        back.push_back(timed([&] { index.setCategoriesHidden(hundred.mid(20, 1), false); }));
    }
    std::vector<double> many, manyBack;
    for (int run = 0; run < 9; ++run) {
        // In the first round ten of the hundred are hidden already, so 90 change; showing them all
        // afterwards makes the later rounds change the full hundred.
        many.push_back(timed([&] { index.setCategoriesHidden(hundred, true); }));
        manyBack.push_back(timed([&] { index.setCategoriesHidden(hundred, false); }));
    }
    std::printf("model rows: %d\n", model.rowCount());
    line("setCategoriesHidden of 100, with the channel model following", many, "-");
    line("showing the 100 again, with the channel model following", manyBack, "-");
    line("hide one category, with the channel model following", ms, "-");
    line("show it again, with the channel model following", back, "-");
    ms.clear();
    // Channel 5 is not among the fifty favourites, so the nine calls alternate between five
    // additions and four removals.
    for (int run = 0; run < 9; ++run)
        ms.push_back(timed([&] { index.toggleFavorite(*catalog->items[5]); }));
    line("toggleFavorite, with the channel model following", ms, "-");
}

// Recently added channels need panel channels (M3U has no addition dates).
void benchPanel(const QByteArray& live) {
    // Makes up 400 categories with ids "1" to "400"; every fortieth has an adult name, ten in all.
    QJsonArray cats;
    for (int i = 1; i <= 400; ++i)
        cats.append(QJsonObject{
            {QStringLiteral("category_id"), QString::number(i)},
            {QStringLiteral("category_name"),
             i % 40 == 0 ? QStringLiteral("XXX Adult %1").arg(i) : QStringLiteral("TR | Paket %1").arg(i)}});
    // No network manager is needed, because the client is used only to decode bytes already in
    // memory.
    const XtreamClient x(QStringLiteral("http://provider.example:8080"), QStringLiteral("user"),
                         QStringLiteral("pass"), nullptr);
    auto catalog = std::make_shared<const ChannelCatalog>(
        x.decodeLive(QJsonDocument(cats).toJson(QJsonDocument::Compact), live));
    CatalogIndex index;
    const double indexing = timed([&] { index.setCatalog(catalog); });
    std::printf("panel catalog: %lld channels; setCatalog (with the order of the addition dates) %.1f ms\n",
                qint64(catalog->items.size()), indexing);
    // Must come before the loop, as it is the only read of the new channels made before any
    // category was hidden.
    const double once = timed([&] { sink = sink + index.newChannels().size(); });
    std::vector<double> first, cached;
    QStringList some;
    // Ids 7, 14 and so on up to 210, thirty categories and none of the adult ones.
    for (int i = 1; i <= 30; ++i)
        some.append(QString::number(i * 7));
    for (int run = 0; run < 9; ++run) {
        // Even runs hide and odd runs show, so each call reverses the one before and the read
        // after it follows a real change.
        index.setCategoriesHidden(some, run % 2 == 0);
        first.push_back(timed([&] { sink = sink + index.newChannels().size(); }));
        // Asked right after newChannels with no change in between, which is what makes it the
        // cached case.
        cached.push_back(timed([&] { sink = sink + index.hasNewChannels(); }));
    }
    std::printf("newChannels, first read of a catalog: %.1f ms\n", once);
    line("newChannels, first read after a visibility change", first, "-");
    line("hasNewChannels, cached", cached, "-");
}

} // namespace

int main(int argc, char** argv) {
    // The event loop is never started here, so whatever the benches call has to complete without
    // it.
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_state PLAYLIST.m3u [LIVE.json]\n");
        return 2;
    }
    const QByteArray m3u = readFile(argv[1]);
    if (m3u.isEmpty()) return 2;
    benchM3u(m3u);
    if (argc > 2) benchPanel(readFile(argv[2]));
    return 0;
}
