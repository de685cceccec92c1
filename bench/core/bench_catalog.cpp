// Figures for the live catalog path: parse, derived names, ranked search, memory.
#include "channel.h"
#include "m3uparser.h"
#include "naming.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <vector>

using namespace velmor;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

size_t heapInUse() {
    malloc_trim(0);
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_catalog FILE.m3u\n");
        return 2;
    }
    QFile f(QString::fromLocal8Bit(argv[1]));
    if (!f.open(QIODevice::ReadOnly)) return 2;
    const QByteArray bytes = f.readAll();
    const double mb = double(bytes.size()) / 1e6;

    std::vector<double> decodeMs, parseMs;
    size_t channels = 0;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer t;
        t.start();
        const ChannelCatalog c = M3uParser::parseUtf8(bytes);
        parseMs.push_back(double(t.nsecsElapsed()) / 1e6);
        channels = size_t(c.items.size());
        const QString text = QString::fromUtf8(bytes);
        t.restart();
        const ChannelCatalog fromText = M3uParser::parse(text);
        decodeMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double p = median(parseMs), d = median(decodeMs);
    std::printf("m3u parse of the downloaded bytes: %zu channels, %.1f MB, %.1f ms median -> %.0f MB/s "
                "(target >= 400 "
                "MB/s); from an already decoded text: %.1f ms\n",
                channels, mb, p, mb / (p / 1e3), d);

    // Derived names and keys of every channel, on a fresh catalog each run.
    std::vector<double> derivedMs;
    for (int run = 0; run < 5; ++run) {
        const ChannelCatalog c = M3uParser::parseUtf8(bytes);
        QElapsedTimer t;
        t.start();
        size_t sum = 0;
        for (const auto& ch : c.items)
            sum += size_t(ch->displayName().size() + ch->searchKey().size());
        derivedMs.push_back(double(t.nsecsElapsed()) / 1e6);
        if (sum == 0) std::printf("(no names)\n");
    }
    std::printf("display names + search keys of %zu channels: %.1f ms median (target < 100 ms)\n", channels,
                median(derivedMs));

    // Memory: the finished catalog with all derived values, text and bytes released.
    const size_t before = heapInUse();
    ChannelCatalog kept;
    {
        kept = M3uParser::parseUtf8(bytes);
        for (const auto& ch : kept.items)
            (void)ch->searchKey();
        for (const auto& c : kept.categories)
            (void)c->displayKey(), (void)c->searchKey(), (void)c->isAdult();
    }
    const size_t after = heapInUse();
    std::printf(
        "memory: catalog with derived values %.1f MB of heap above baseline (%.0f bytes per channel; target "
        "<= 60 MB)\n",
        double(after - before) / 1e6, double(after - before) / double(kept.items.size()));

    const QStringList queries = {QStringLiteral("s"),
                                 QStringLiteral("k"),
                                 QStringLiteral("haber"),
                                 QStringLiteral("spor"),
                                 QStringLiteral("show tv"),
                                 QStringLiteral("sinema max"),
                                 QStringLiteral("5"),
                                 QStringLiteral("1250"),
                                 QStringLiteral("çocuk"),
                                 QStringLiteral("İSTANBUL"),
                                 QStringLiteral("şampiyon ışık"),
                                 QStringLiteral("yeşil"),
                                 QStringLiteral("gold plus"),
                                 QStringLiteral("zzz"),
                                 QStringLiteral("a")};
    const QSet<QString> favorites = {QStringLiteral("m10"), QStringLiteral("m200"), QStringLiteral("m3000")};
    QElapsedTimer built;
    built.start();
    const SearchIndex<Channel> index(kept.items);
    const double buildMs = double(built.nsecsElapsed()) / 1e6;
    auto measure = [&](const char* what, auto&& search) {
        std::vector<double> ms;
        for (int round = 0; round < 5; ++round) {
            for (const QString& q : queries) {
                QElapsedTimer t;
                t.start();
                const auto r = search(q);
                ms.push_back(double(t.nsecsElapsed()) / 1e6);
                if (r.size() > 300) std::exit(1);
            }
        }
        std::sort(ms.begin(), ms.end());
        std::printf(
            "%s over %zu channels: median %.2f ms, p90 %.2f ms, max %.2f ms per query over %zu runs (target "
            "median < 3 ms)\n",
            what, channels, median(ms), ms[ms.size() * 9 / 10], ms.back(), ms.size());
    };
    measure("rankSearch on the record list",
            [&](const QString& q) { return rankSearch(kept.items, q, favorites); });
    measure("rankSearch through SearchIndex", [&](const QString& q) { return index.rank(q, favorites); });
    std::printf("SearchIndex build: %.1f ms\n", buildMs);
    return 0;
}
