// SPDX-License-Identifier: GPL-3.0-or-later
// Figures for AppState with a 100 000-channel M3U playlist; the backend and the M3U host run in
// processes of their own on loopback, so that only the state's own work counts:
//   velmor-bench-appstate BACKEND_URL M3U_URL DATA_DIR
// - the longest time the event loop went without running a 4 ms repeating timer while a catalog
//   load ran (the UI thread must never stall for a frame, 16 ms);
// - start-up to the ready phase and to the loaded catalog, with the playlist already cached and a
//   registered device (a second start of the program).
#include "appstate.h"
#include "datadir.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace velmor;

namespace {

void run(QCoro::Task<void>&& task) {
    QEventLoop loop;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<void> {
        co_await task;
        done = true;
        loop.quit();
    }();
    if (!done) loop.exec();
}

// Ticks every 4 ms and keeps the longest gap between two ticks and how many exceeded a frame.
class GapMeter : public QObject {
public:
    GapMeter() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(4);
        connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.nsecsElapsed();
            const double gap = double(now - last_) / 1e6;
            last_ = now;
            longest_ = std::max(longest_, gap);
            if (gap > 16.0) ++overFrame_;
            ++ticks_;
        });
    }
    void start() {
        longest_ = 0;
        overFrame_ = 0;
        ticks_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    void stop() {
        timer_.stop();
        // The time since the last tick is a gap too.
        const double gap = double(clock_.nsecsElapsed() - last_) / 1e6;
        longest_ = std::max(longest_, gap);
        if (gap > 16.0) ++overFrame_;
    }
    double longest() const { return longest_; }
    int overFrame() const { return overFrame_; }
    int ticks() const { return ticks_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    double longest_ = 0;
    int overFrame_ = 0;
    int ticks_ = 0;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

[[noreturn]] void fail(const char* what, const AppState& s) {
    std::fprintf(stderr, "bench: %s (phase %s, error %s, catalog error %s)\n", what,
                 qPrintable(s.phaseName()), qPrintable(s.errorText()), qPrintable(s.catalogErrorText()));
    std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: velmor-bench-appstate BACKEND_URL M3U_URL DATA_DIR\n");
        return 2;
    }
    const QString backend = QString::fromLocal8Bit(argv[1]);
    const QString m3u = QString::fromLocal8Bit(argv[2]);
    setDataDirOverride(QString::fromLocal8Bit(argv[3]));
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
        if (type != QtDebugMsg) std::fprintf(stderr, "%s\n", qPrintable(m));
    });
    AppStateOptions options;
    options.baseUrl = backend;

    // First start: register, add the playlist (its first load warms the host's file cache).
    qsizetype channels = 0;
    {
        AppState first(options);
        run(first.boot());
        if (first.phase() != Phase::needsPlaylist) fail("first start", first);
        PlaylistFields fields;
        fields.name = QStringLiteral("Büyük liste");
        fields.url = m3u;
        run(first.addPlaylist(fields));
        channels = first.catalog().items.size();
        if (channels == 0) fail("no channels", first);

        GapMeter meter;
        std::vector<double> longest, loads;
        int over = 0;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            meter.start();
            t.start();
            run(first.loadCatalog(true));
            loads.push_back(double(t.nsecsElapsed()) / 1e6);
            meter.stop();
            longest.push_back(meter.longest());
            over += meter.overFrame();
            if (first.catalog().items.size() != channels) fail("reload", first);
        }
        std::printf(
            "loadCatalog of %lld channels over loopback, 5 runs: load median %.0f ms; longest UI-thread "
            "stall median %.1f ms, worst %.1f ms; gaps over 16 ms: %d in all\n",
            qlonglong(channels), median(loads), median(longest),
            *std::max_element(longest.begin(), longest.end()), over);
    }

    // Later starts: token and playlist cached, the backend answers, the catalog loads again.
    std::vector<double> toReady, toCatalog, stalls;
    for (int i = 0; i < 5; ++i) {
        AppState state(options);
        GapMeter meter;
        QElapsedTimer t;
        double readyAt = -1;
        QObject::connect(&state, &AppState::phaseChanged, &state, [&] {
            if (state.phase() == Phase::ready && readyAt < 0) readyAt = double(t.nsecsElapsed()) / 1e6;
        });
        meter.start();
        t.start();
        run(state.boot());
        const double done = double(t.nsecsElapsed()) / 1e6;
        meter.stop();
        if (state.phase() != Phase::ready || state.catalog().items.size() != channels)
            fail("later start", state);
        toReady.push_back(readyAt);
        toCatalog.push_back(done);
        stalls.push_back(meter.longest());
    }
    std::printf(
        "boot of a registered device with the %lld-channel playlist cached, 5 runs: ready after median "
        "%.1f ms, catalog loaded after median %.0f ms (worst %.0f ms); longest stall median %.1f ms\n",
        qlonglong(channels), median(toReady), median(toCatalog),
        *std::max_element(toCatalog.begin(), toCatalog.end()), median(stalls));
    return 0;
}
