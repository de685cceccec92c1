// SPDX-License-Identifier: GPL-3.0-or-later
// The live catalog's build on the loader's path over one M3U file: parsing the downloaded bytes,
// the derived names and keys, the lookups the screens read. Wall and CPU time of each phase (CPU time
// counts every thread), median of the runs, and what each part keeps in the heap.
#include "catalogindex.h"
#include "catalogloader.h"
#include "channel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <vector>

using namespace velmor;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

size_t heapInUse() {
    malloc_trim(0);
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

struct Step {
    std::vector<double> wall, cpu;
    template <class F> auto time(F&& f) {
        QElapsedTimer t;
        const double c0 = cpuMs();
        t.start();
        auto r = f();
        wall.push_back(double(t.nsecsElapsed()) / 1e6);
        cpu.push_back(cpuMs() - c0);
        return r;
    }
    void print(const char* what) const {
        std::printf("  %-34s %8.1f ms wall, %8.1f ms CPU (median)\n", what, median(wall), median(cpu));
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_build FILE.m3u [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    QFile f(QString::fromLocal8Bit(argv[1]));
    if (!f.open(QIODevice::ReadOnly)) return 2;
    const QByteArray bytes = f.readAll();
    f.close();

    Step parse, prepare, build, total;
    qsizetype channels = 0;
    for (int run = 0; run < runs; ++run) {
        QByteArray body(bytes.constData(), bytes.size()); // a fresh copy: the loader consumes its body
        QElapsedTimer all;
        const double c0 = cpuMs();
        all.start();
        auto catalog = parse.time([&] {
            return std::make_shared<const ChannelCatalog>(CatalogLoader::readM3u(200, std::move(body)));
        });
        channels = catalog->items.size();
        prepare.time([&] {
            CatalogIndex::prepare(*catalog);
            return 0;
        });
        auto built = build.time([&] { return CatalogIndex::build(catalog); });
        total.wall.push_back(double(all.nsecsElapsed()) / 1e6);
        total.cpu.push_back(cpuMs() - c0);
    }
    std::printf("catalog build, %lld channels, %.1f MB, %d runs:\n", qlonglong(channels), bytes.size() / 1e6, runs);
    parse.print("parse (readM3u)");
    prepare.print("derived names and keys (prepare)");
    build.print("lookups (build)");
    total.print("together");

    // Heap kept by each part, the text already released.
    const size_t base = heapInUse();
    auto catalog = std::make_shared<const ChannelCatalog>(
        CatalogLoader::readM3u(200, QByteArray(bytes.constData(), bytes.size())));
    const size_t records = heapInUse();
    CatalogIndex::prepare(*catalog);
    const size_t derived = heapInUse();
    auto built = CatalogIndex::build(catalog);
    const size_t lookups = heapInUse();
    built->warmSorted();
    const size_t sorted = heapInUse();
    built->warm();
    const size_t searched = heapInUse();
    const double n = double(std::max<qsizetype>(channels, 1));
    const auto part = [n](const char* what, size_t from, size_t to) {
        std::printf("  heap: %-44s %7.1f MB  %4.0f B/channel\n", what, (to - from) / 1e6, (to - from) / n);
    };
    part("records (Channel, its texts, the list)", base, records);
    part("derived names, keys, tags", records, derived);
    part("lookups before the first list (slots, ids)", derived, lookups);
    part("A-Z orders (made on a worker later)", lookups, sorted);
    part("search index (made on a worker later)", sorted, searched);
    part("all", base, searched);
    return 0;
}
