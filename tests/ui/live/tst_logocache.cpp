// SPDX-License-Identifier: GPL-3.0-or-later
// Channel logos: loaded from the loopback panel at their drawn size, the initials tile when the
// address fails or never ends, and one disk cache that a second engine (a restart) reads instead of
// the network.
#include "cachehome.h"
#include "desktopbridge.h"
#include "imagecache.h"
#include "m3uparser.h"
#include "pictureheaders.h"
#include "posterprovider.h"
#include "posterserver.h"
#include "testpanel.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

using namespace velmor;
using velmor::test::folderBytes;
using velmor::test::residentKb;
using velmor::test::TestPanel;

class TestLogoCache : public QObject {
    Q_OBJECT
    TestPanel panel_;
    QByteArray logoBytes_;

    int requestsFor(const QString& path) const {
        int n = 0;
        for (const auto& r : panel_.requests())
            n += r.path == path;
        return n;
    }
    // One engine: a logo of size 42 for the address; returns {image shown, decoded width}. With
    // limits, the engine's picture provider has them.
    std::pair<bool, int> show(const QString& url, int size = 42,
                              std::optional<ui::PosterProvider::Limits> limits = std::nullopt) {
        QQmlEngine engine;
        if (limits)
            engine.addImageProvider(ui::PosterProvider::kName,
                                    new ui::PosterProvider(ui::PosterProvider::kMemoryBytes, *limits));
        ui::ImageCache::install(&engine);
        engine.addImportPath(QStringLiteral(VELMOR_QML_DIR));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Velmor\nChannelLogo { size: " + QByteArray::number(size) +
                              "; initials: \"TR\"; displayName: \"Trt\"; logo: \"" + url.toUtf8() + "\" }",
                          QUrl::fromLocalFile(QStringLiteral("/logo.qml")));
        std::unique_ptr<QObject> logo(component.create());
        if (!logo) qWarning() << component.errorString();
        QQuickItem* img = nullptr;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->inherits("QQuickImage")) img = item;
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        if (auto* root = qobject_cast<QQuickItem*>(logo.get())) walk(root);
        if (!img) return {false, -1};
        // Ready (1) or Error (3)
        QTest::qWaitFor(
            [img] {
                const int s = img->property("status").toInt();
                return s == 1 || s == 3;
            },
            10000);
        return {logo->property("showImage").toBool(), img->property("sourceSize").toSize().width()};
    }

private Q_SLOTS:
    void initTestCase() {
        QImage png(400, 400, QImage::Format_RGB32);
        png.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        png.save(&buffer, "PNG");
        logoBytes_ = bytes;
        panel_.setPath(QStringLiteral("/logo/1.png"), TestPanel::Reply{200, bytes, "image/png"});
        QVERIFY(panel_.listen());
    }

    void logoIsCachedAcrossRestarts() {
        const QString url = panel_.baseUrl() + QStringLiteral("/logo/1.png");
        const auto [shown, decoded] = show(url);
        QVERIFY(shown);
        QCOMPARE(decoded, 42); // the drawn size at a device-pixel ratio of 1, not 400
        QCOMPARE(requestsFor(QStringLiteral("/logo/1.png")), 1);
        // Another engine and another drawn size: the process's decoded-picture cache cannot
        // answer, the bytes come from the disk cache.
        const auto again = show(url, 56);
        QVERIFY(again.first);
        QCOMPARE(again.second, 56);
        QCOMPARE(requestsFor(QStringLiteral("/logo/1.png")), 1);
        QVERIFY(!QDir(ui::ImageCache::folder()).isEmpty());
    }

    // A provider that refuses its logos without the list's headers: the list's channel on that
    // host lends them; a logo elsewhere, or of a list without headers, goes without.
    void logosOnTheStreamsHostCarryTheListsHeaders() {
        TestPanel gated;
        QImage png(64, 64, QImage::Format_RGB32);
        png.fill(Qt::darkRed);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        png.save(&buffer, "PNG");
        gated.setPath(QStringLiteral("/logo/g.png"), TestPanel::Reply{200, bytes, "image/png"});
        gated.setPath(QStringLiteral("/logo/h.png"), TestPanel::Reply{200, bytes, "image/png"});
        gated.setGate([](const TestPanel::Request& r) {
            return r.header("user-agent") == "Foo Bar" && r.header("referer") == "http://site/";
        });
        QVERIFY(gated.listen());
        const QString logo = gated.baseUrl() + QStringLiteral("/logo/g.png");
        auto plain = std::make_shared<const ChannelCatalog>(M3uParser::parse(
            QStringLiteral("#EXTM3U\n#EXTINF:-1,K\n%1/live/1.ts\n").arg(gated.baseUrl())));
        PictureHeaders::setCatalog(plain);
        QVERIFY(!show(logo).first); // 403
        auto withHeaders = std::make_shared<const ChannelCatalog>(M3uParser::parse(
            QStringLiteral("#EXTM3U referrer=\"http://site/\"\n#EXTINF:-1,K\n%1/live/1.ts|User-Agent=Foo%20Bar\n")
                .arg(gated.baseUrl())));
        PictureHeaders::setCatalog(withHeaders);
        QVERIFY(show(gated.baseUrl() + QStringLiteral("/logo/h.png")).first);
        QCOMPARE(gated.requests().last().header("user-agent"), QByteArray("Foo Bar"));
        PictureHeaders::setCatalog(nullptr);
    }

    // A logo that never ends, fast or a byte at a time: given up by its limits, the initials shown,
    // the memory and the cache folder as they were.
    void hostileLogoShowsInitials_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("endless at speed, no length") << QStringLiteral("/endless/1.png");
        QTest::newRow("a byte every 2 s") << QStringLiteral("/drip/1.png");
    }
    void hostileLogoShowsInitials() {
        QFETCH(QString, path);
        PosterServer hostile;
        ui::PosterProvider::Limits limits;
        limits.maxDownloadBytes = 2 * 1024 * 1024;
        limits.deadlineMs = 3000; // the silence limit (20 s) never passes on a drip
        const qint64 rss = residentKb();
        const qint64 disk = folderBytes(ui::ImageCache::folder());
        const auto [shown, decoded] = show(hostile.base() + path, 42, limits);
        Q_UNUSED(decoded);
        QVERIFY(!shown);
        QTRY_COMPARE(hostile.dripping(), 0);
        qInfo("%s: given up after %.1f MB sent; resident memory %+.1f MB, cache folder %+.1f MB",
              qPrintable(path), hostile.endlessBytes() / 1048576.0, (residentKb() - rss) / 1024.0,
              (folderBytes(ui::ImageCache::folder()) - disk) / 1048576.0);
        QVERIFY(folderBytes(ui::ImageCache::folder()) <= disk + limits.maxDownloadBytes);
    }

    // The desktop's media widgets get the channel's logo as a plain file copied from the cache;
    // a logo not in the cache gives none and is not fetched for them.
    void desktopArtComesFromTheCache() {
        const QString url = panel_.baseUrl() + QStringLiteral("/logo/1.png");
        QVERIFY(show(url).first);
        const QString art = ui::DesktopBridge::artFile(url);
        QVERIFY(art.startsWith(QLatin1String("file:///")));
        QFile file(QUrl(art).toLocalFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), logoBytes_);
        QCOMPARE(ui::DesktopBridge::artFile(url), art); // made once

        const int before = int(panel_.requests().size());
        QVERIFY(ui::DesktopBridge::artFile(panel_.baseUrl() + QStringLiteral("/logo/never.png")).isEmpty());
        QVERIFY(ui::DesktopBridge::artFile(QString()).isEmpty());
        QCOMPARE(int(panel_.requests().size()), before);
    }

    void brokenLogoShowsInitials() {
        const auto [shown, decoded] = show(panel_.baseUrl() + QStringLiteral("/logo/missing.png"));
        Q_UNUSED(decoded);
        QVERIFY(!shown);
    }
};

int main(int argc, char** argv) {
    return velmor::test::runWithOwnCacheHome<TestLogoCache>(argc, argv);
}
#include "tst_logocache.moc"
