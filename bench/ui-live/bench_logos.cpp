// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile logos through the program's own picture path (ImageCache::install, default limits): a
// ChannelLogo whose address answers without a length at loopback speed, and one that sends a byte
// every 2 s. Prints when each is given up, the bytes sent meanwhile, the peak growth of resident
// memory and the peak size of the picture cache folder.
#include "cachehome.h"
#include "imagecache.h"
#include "posterserver.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>

using velmor::test::folderBytes;
using velmor::test::residentKb;

namespace {
void measure(PosterServer& server, const char* path, int patienceS) {
    QQmlEngine engine;
    velmor::ui::ImageCache::install(&engine);
    engine.addImportPath(QStringLiteral(VELMOR_QML_DIR));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Velmor\nChannelLogo { size: 42; initials: \"TR\"; logo: \"" +
                          (server.base() + QLatin1String(path)).toUtf8() + "\" }",
                      QUrl::fromLocalFile(QStringLiteral("/bench.qml")));
    const qint64 rss = residentKb();
    const qint64 sentBefore = server.endlessBytes();
    const QString folder = velmor::ui::ImageCache::folder();
    std::unique_ptr<QObject> logo(component.create());
    if (!logo) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        std::exit(2);
    }
    qint64 peakRss = rss, peakDisk = folderBytes(folder);
    QElapsedTimer t;
    t.start();
    // showImage turns false once the picture is given up (the initials show).
    while (logo->property("showImage").toBool() && t.elapsed() < patienceS * 1000) {
        QTest::qWait(50);
        peakRss = qMax(peakRss, residentKb());
        peakDisk = qMax(peakDisk, folderBytes(folder));
    }
    const bool givenUp = !logo->property("showImage").toBool();
    std::printf("logo %-16s %s after %5.1f s, %6.1f MB sent, resident memory peak %+6.1f MB, cache folder "
                "peak %5.1f MB\n",
                path, givenUp ? "given up" : "STILL LOADING", t.elapsed() / 1000.0,
                (server.endlessBytes() - sentBefore) / 1048576.0, (peakRss - rss) / 1024.0,
                peakDisk / 1048576.0);
}

int run() {
    PosterServer server(2000);
    measure(server, "/endless/1.png", 60);
    measure(server, "/drip/1.png", 60);
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    QGuiApplication app(argc, argv);
    return run();
}
