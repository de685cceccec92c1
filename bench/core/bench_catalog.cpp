// SPDX-License-Identifier: GPL-3.0-or-later
// Figures for the live catalog path: parse, derived names, ranked search, memory.
#include "channel.h"
#include "m3uparser.h"
#include "naming.h"
#include "searchqueries.h"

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
            (void)ch->searchKey(), (void)ch->id(); // the app asks every id too (its id index)
        for (const auto& c : kept.categories)
            (void)c->displayKey(), (void)c->searchKey(), (void)c->isAdult();
    }
    const size_t after = heapInUse();
    std::printf(
        "memory: catalog with derived values %.1f MB of heap above baseline (%.0f bytes per channel; target "
        "<= 60 MB)\n",
        double(after - before) / 1e6, double(after - before) / double(kept.items.size()));

    const QStringList queries = velmor::bench::searchQueries();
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

    // Queries as long as a search field holds (32 767 characters, Qt's default), of the shapes
    // that cost most: one word said a thousand times, thousands of distinct words the catalog
    // uses, words of one letter, one endless word.
    constexpr qsizetype fieldLength = 32767;
    const auto fill = [](const QStringList& words) {
        QString q;
        for (qsizetype i = 0; q.size() < fieldLength; ++i)
            q += (q.isEmpty() ? QString() : QStringLiteral(" ")) + words[i % words.size()];
        return q.left(fieldLength);
    };
    QStringList vocabulary;
    {
        QSet<QByteArray> seen;
        for (const auto& ch : kept.items)
            for (const QByteArray& w : ch->searchKey().split(' '))
                if (!w.isEmpty() && !seen.contains(w)) seen.insert(w), vocabulary << QString::fromLatin1(w);
    }
    // the words of one channel's name, over and over: every key that holds them goes through all
    QString thousandWords;
    {
        const QList<QByteArray> words = kept.items[kept.items.size() / 2]->searchKey().split(' ');
        for (int i = 0; i < 1000; ++i)
            thousandWords +=
                (i ? QStringLiteral(" ") : QString()) + QString::fromLatin1(words[i % words.size()]);
    }
    QStringList letters;
    for (char c = 'a'; c <= 'z'; ++c)
        letters << QString(QLatin1Char(c));
    const std::vector<std::pair<const char*, QString>> longQueries = {
        {"1000 repeated words", thousandWords},
        {"distinct catalog words", fill(vocabulary)},
        {"one-letter words", fill(letters)},
        {"one long word", QString(fieldLength, u'a')},
        {"the catalog's commonest words", fill(vocabulary.mid(0, 40))},
    };
    for (const auto& [what, q] : longQueries) {
        std::vector<double> scan, indexed;
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer t;
            t.start();
            const auto a = rankSearch(kept.items, q, favorites);
            scan.push_back(double(t.nsecsElapsed()) / 1e6);
            t.restart();
            const auto b = index.rank(q, favorites);
            indexed.push_back(double(t.nsecsElapsed()) / 1e6);
            if (a != b) std::exit(1);
        }
        std::printf(
            "query of %lld characters (%s) over %zu channels: rankSearch %.2f ms, SearchIndex %.2f ms "
            "median (target < 50 ms)\n",
            static_cast<long long>(q.size()), what, channels, median(scan), median(indexed));
    }
    // The thousand-word query over a million channels (the catalog ten times over).
    QList<std::shared_ptr<const Channel>> million;
    for (int copy = 0; copy < 10; ++copy)
        million += kept.items;
    QElapsedTimer t;
    t.start();
    const auto hits = rankSearch(million, longQueries[0].second, favorites);
    std::printf("1000-word query over %lld channels: %.1f ms (%lld hits)\n",
                static_cast<long long>(million.size()), double(t.nsecsElapsed()) / 1e6,
                static_cast<long long>(hits.size()));
    return 0;
}
