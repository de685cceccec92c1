// SPDX-License-Identifier: GPL-3.0-or-later
// The movies tab on a 50 000-movie panel, in a real window: time from the loaded catalogue to the
// first frame of the grid, frame times while scrolling the whole grid with posters served over
// loopback, resident memory before and after; then the resume start-up of the movie player: from
// the open request at a stored position to the first frame there, median of 10.
#include "imagecache.h"
#include "mpvplayer.h"
#include "posterserver.h"
#include "testmedia.h"
#include "testpanel.h"
#include "vodbrowsermodel.h"
#include "vodcorpus.h"
#include "vodfeed.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace velmor;
using namespace velmor::ui;

namespace {

double rssMiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 50000;
    const QString buildDir =
        QString::fromLocal8Bit(argc > 2 ? argv[2] : qgetenv("VELMOR_BUILD_DIR").constData());

    PosterServer posters;
    VodFeed feed(nullptr);
    VodFeed::setShared(&feed);
    // Posters through the application's disk cache, in a folder of this run (empty: every poster
    // comes over loopback once).
    QTemporaryDir cacheHome;
    qputenv("XDG_CACHE_HOME", cacheHome.path().toLocal8Bit());
    QQmlEngine engine;
    ImageCache::install(&engine);
    engine.addImportPath(buildDir + QStringLiteral("/bin/data"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Velmor\nWindow { width: 1280; height: 800; visible: true;"
                      " color: Theme.background\n VodBrowser { anchors.fill: parent; focus: true } }",
                      QUrl());
    auto* window = qobject_cast<QQuickWindow*>(component.create());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    waitUntil([&] { return window->isExposed(); }, 5000);
    auto* grid = window->findChild<QQuickItem*>(QStringLiteral("vodGrid"));

    // The catalogue is loaded (built and prepared) before the clock starts, as the tab sees it.
    VodSnapshot snap = vodCorpus(count, posters.base());
    snap.movies->all(false);
    waitUntil([] { return false; }, 300);
    const double rssBefore = rssMiB();

    bool framed = false;
    QElapsedTimer clock;
    auto conn = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (!framed && grid && grid->property("count").toInt() > 0) framed = true;
    });
    clock.start();
    feed.setSnapshot(snap);
    // What the models take on their own, before any item is made or drawn.
    const double modelsMs = double(clock.nsecsElapsed()) / 1e6;
    waitUntil([&] { return framed; }, 10000);
    const double firstFrame = double(clock.nsecsElapsed()) / 1e6;
    QObject::disconnect(conn);
    std::printf(
        "movies: %d\nfirst grid frame after the catalogue: %.1f ms (the models' own rebuild %.1f ms)\n",
        count, firstFrame, modelsMs);

    // Scroll the whole grid, a step per frame, and time each frame.
    std::vector<double> frames;
    QElapsedTimer frameClock;
    frameClock.start();
    qint64 last = frameClock.nsecsElapsed();
    bool scrolling = true;
    std::vector<double> slowAt;     // where the frames over 50 ms were, to tell a spot from noise
    std::vector<double> rssSamples; // at each tenth of the way, to see whether memory levels off
    const double step = qEnvironmentVariableIsSet("VELMOR_SCROLL_STEP")
                            ? qEnvironmentVariable("VELMOR_SCROLL_STEP").toDouble()
                            : 570; // two rows a frame
    const double end = grid->property("contentHeight").toDouble() - grid->height();
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        const qint64 n = frameClock.nsecsElapsed();
        const double y = grid->property("contentY").toDouble();
        if (scrolling) frames.push_back(double(n - last) / 1e6);
        if (scrolling && frames.back() > 50) slowAt.push_back(y);
        last = n;
        if (rssSamples.size() < 10 && y >= end * double(rssSamples.size()) / 10)
            rssSamples.push_back(rssMiB());
        if (y >= end - 1) {
            scrolling = false;
            return;
        }
        grid->setProperty("contentY", std::min(end, y + step));
    });
    window->update();
    waitUntil([&] { return !scrolling; }, 600000);
    waitUntil([] { return false; }, 500);
    const double rssAfter = rssMiB();
    const double worst = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
    const auto over50 = std::count_if(frames.begin(), frames.end(), [](double f) { return f > 50; });
    std::printf("scroll: %zu frames over %.0f px (step %.0f px), median %.1f ms, p99 %.1f ms, max %.1f ms, "
                "%ld over 50 ms\n",
                frames.size(), end, step, percentile(frames, 0.5), percentile(frames, 0.99), worst,
                long(over50));
    if (!slowAt.empty()) {
        std::printf("frames over 50 ms at contentY:");
        for (const double y : slowAt)
            std::printf(" %.0f", y);
        std::printf("\n");
    }
    std::printf("resident memory along the way (MiB):");
    for (const double r : rssSamples)
        std::printf(" %.0f", r);
    std::printf("\n");
    std::printf("poster requests: %d\nresident memory: %.0f MiB before the tab, %.0f MiB after scrolling\n",
                posters.requests(), rssBefore, rssAfter);
    delete window;

    // Resume: open the movie at a stored position and wait for the first frame there.
    QString why;
    const auto media = test::TestMedia::folder(&why);
    if (!media) {
        std::printf("resume: skipped (%s)\n", qPrintable(why));
        return 0;
    }
    test::TestPanel panel;
    panel.serveMedia(*media);
    panel.listen();
    const QString url = panel.baseUrl() + QStringLiteral("/movie/u/p/501.mkv");
    std::vector<double> resumes;
    for (int i = 0; i < 10; ++i) {
        MpvPlayer player(PlayerConfig::vod());
        const double at = 6.0;
        QElapsedTimer t;
        t.start();
        auto open = player.open(url, {}, at);
        waitUntil(
            [&] { return player.position() >= at - 0.5 && player.videoWidth() > 0 && player.playing(); },
            15000);
        resumes.push_back(double(t.nsecsElapsed()) / 1e6);
        auto stop = player.stop();
        QCoro::waitFor(stop);
    }
    std::printf("resume to the stored position: median %.0f ms (min %.0f, max %.0f) over 10\n",
                percentile(resumes, 0.5), *std::min_element(resumes.begin(), resumes.end()),
                *std::max_element(resumes.begin(), resumes.end()));
    MpvCore::waitForShutdowns(5000);
    return 0;
}
