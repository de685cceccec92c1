// SPDX-License-Identifier: GPL-3.0-or-later
// Zap times on the loopback panel's live HLS channels: Playback.play to the first decoded frame,
// and step(+1) to the next channel's first frame (median of 20), for our player options and for
// variants without each of them; the mpv command-line player's whole run for comparison; and the
// resident memory of a live and a movie player playing together.
#include "mpvplayer.h"
#include "playback.h"
#include "taskwait.h"
#include "testmedia.h"
#include "testpanel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <clocale>
#include <cstdio>

using namespace velmor;
using namespace velmor::test;

namespace {

constexpr int runs = 20;

double median(QList<double> v) {
    if (v.isEmpty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

Ptr<Channel> channel(const TestPanel& panel, int id) {
    return std::make_shared<const Channel>(
        QStringLiteral("x%1").arg(id), id, QStringLiteral("Kanal %1").arg(id), std::optional<QString>(),
        QStringLiteral("1"), QStringLiteral("%1/live/user/pass/%2.m3u8").arg(panel.baseUrl()).arg(id), id);
}

// Milliseconds from start() until the player has decoded a picture of a newly opened file.
double untilPicture(MpvPlayer* player, const std::function<void()>& start) {
    bool cleared = false, shown = false;
    QElapsedTimer t;
    auto c = QObject::connect(player, &MpvPlayer::videoSizeChanged, [&] {
        if (player->videoWidth() == 0)
            cleared = true;
        else if (cleared)
            shown = true;
    });
    cleared = player->videoWidth() == 0;
    t.start();
    start();
    const bool ok = QTest::qWaitFor([&] { return shown; }, 15000);
    const double ms = t.nsecsElapsed() / 1e6;
    QObject::disconnect(c);
    return ok ? ms : -1;
}

struct Variant {
    const char* name;
    std::function<void(PlayerConfig&)> change;
};

void zap(const TestPanel& panel, const Variant& v) {
    Playback::Options o;
    v.change(o.player);
    QList<double> open, step;
    const Playback::Channels list = {channel(panel, 101), channel(panel, 102)};
    for (int i = 0; i < runs; ++i) {
        // A fresh player each round: the first open is the cold start the user sees.
        Playback playback(nullptr, o);
        open.append(untilPicture(playback.player(), [&] { playback.play(list[0], list); }));
        step.append(untilPicture(playback.player(), [&] { playback.step(+1); }));
        playback.dispose();
    }
    std::printf(
        "zap %-34s play→frame median %6.1f ms (min %6.1f)   step(+1)→frame median %6.1f ms (min %6.1f)\n",
        v.name, median(open), *std::min_element(open.begin(), open.end()), median(step),
        *std::min_element(step.begin(), step.end()));
    std::fflush(stdout);
}

void commandLine(const TestPanel& panel) {
    const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
    if (mpv.isEmpty()) {
        std::printf("mpv command-line player not installed: no comparison\n");
        return;
    }
    QList<double> times;
    for (int i = 0; i < 10; ++i) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(mpv, {QStringLiteral("--no-config"), QStringLiteral("--vo=null"), QStringLiteral("--ao=null"),
                      QStringLiteral("--frames=1"), channel(panel, i % 2 ? 102 : 101)->url()});
        // The panel answers on this thread: keep the event loop running while mpv works.
        QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 20000);
        times.append(t.nsecsElapsed() / 1e6);
    }
    std::printf("mpv --no-config --vo=null --ao=null --frames=1 URL (whole process): median %6.1f ms\n",
                median(times));
}

qint64 residentKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void memory(const TestPanel& panel) {
    const qint64 before = residentKiB();
    Playback live(nullptr);
    MpvPlayer movie(PlayerConfig::vod());
    wait(live.play(channel(panel, 101)));
    wait(movie.open(panel.baseUrl() + QStringLiteral("/movie/user/pass/501.mkv")));
    QTest::qWaitFor([&] { return live.player()->videoWidth() > 0 && movie.position() > 3; }, 20000);
    const qint64 during = residentKiB();
    std::printf(
        "resident memory: %lld KiB before the players, %lld KiB with a live channel and a movie playing "
        "(+%lld KiB for the two players; 160x90 test media)\n",
        (long long)before, (long long)during, (long long)(during - before));
    live.dispose();
    movie.dispose();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QString why;
    const auto media = TestMedia::folder(&why);
    if (!media) {
        std::fprintf(stderr, "no test media: %s\n", qPrintable(why));
        return 1;
    }
    TestPanel panel;
    panel.serveMedia(*media);
    if (!panel.listen()) return 1;

    const QList<Variant> variants = {
        {"our options", [](PlayerConfig&) {}},
        {"without analyzeduration 0.5 s", [](PlayerConfig& c) { c.analyzeSeconds = 0; }},
        {"analyzeduration 0.2 s", [](PlayerConfig& c) { c.analyzeSeconds = 0.2; }},
        {"analyzeduration 0.1 s", [](PlayerConfig& c) { c.analyzeSeconds = 0.1; }},
        {"without ffmpeg-only demuxing", [](PlayerConfig& c) { c.streamsOnly = false; }},
        {"+ probe-info nostreams",
         [](PlayerConfig& c) {
             c.extraOptions.append(std::pair<QByteArray, QByteArray>("demuxer-lavf-probe-info", "nostreams"));
         }},
        {"+ readahead 0.2 s",
         [](PlayerConfig& c) {
             c.extraOptions.append(std::pair<QByteArray, QByteArray>("demuxer-readahead-secs", "0.2"));
         }},
        {"+ no cache",
         [](PlayerConfig& c) { c.extraOptions.append(std::pair<QByteArray, QByteArray>("cache", "no")); }},
        {"+ initial-audio-sync no",
         [](PlayerConfig& c) {
             c.extraOptions.append(std::pair<QByteArray, QByteArray>("initial-audio-sync", "no"));
         }},
        {"+ one decoder thread",
         [](PlayerConfig& c) {
             c.extraOptions.append(std::pair<QByteArray, QByteArray>("vd-lavc-threads", "1"));
         }},
    };
    // Memory first, before a hundred players have come and gone through this process's heap.
    memory(panel);
    // Names of variants to run (all without).
    const QStringList only = app.arguments().mid(1);
    for (const auto& v : variants)
        if (only.isEmpty() || only.contains(QString::fromLatin1(v.name))) zap(panel, v);
    commandLine(panel);
    MpvCore::waitForShutdowns(5000);
    return 0;
}
