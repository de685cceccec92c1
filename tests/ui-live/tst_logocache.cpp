// Channel logos: loaded from the loopback panel at their drawn size, the initials tile when the
// address fails, and one disk cache that a second engine (a restart) reads instead of the network.
#include "cachehome.h"
#include "desktopbridge.h"
#include "imagecache.h"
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

using namespace velmor;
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
    // One engine: a logo of size 42 for the address; returns {image shown, decoded width}.
    std::pair<bool, int> show(const QString& url, int size = 42) {
        QQmlEngine engine;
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
