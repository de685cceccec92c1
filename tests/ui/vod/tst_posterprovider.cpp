// SPDX-License-Identifier: GPL-3.0-or-later
// The poster provider against posters served over loopback: decoded at the asked width and then
// answered from memory, failures without a picture, a cancelled request that never delivers and
// whose download is dropped (also when the engine cancels for an Image that lets go), and the
// memory cache within its byte bound after many distinct posters; downloads that drip or never
// end given up by their deadline and byte limit, a slow host that leaves the others their slots,
// and the disk cache within its bound.
#include "cachehome.h"
#include "posterprovider.h"
#include "posterserver.h"

#include <QGuiApplication>
#include <QTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickImageResponse>
#include <QQuickItem>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

using velmor::test::folderBytes;
using velmor::test::residentKb;
using namespace velmor::ui;

namespace {
struct Answer {
    bool finished = false;
    QString error;
    QSize size; // of the delivered picture; invalid when none
};

// One request with its watcher from the start: the answer arrives on a later turn of the loop.
struct Asked {
    explicit Asked(QQuickImageResponse* r)
        : response(r)
        , finished(std::make_unique<QSignalSpy>(r, &QQuickImageResponse::finished)) {}
    // Waits for the response and reads it as the engine would.
    Answer await() {
        Answer a;
        a.finished = finished->count() > 0 || finished->wait(10000);
        a.error = response->errorString();
        if (std::unique_ptr<QQuickTextureFactory> factory{response->textureFactory()})
            a.size = factory->textureSize();
        return a;
    }
    std::unique_ptr<QQuickImageResponse> response;
    std::unique_ptr<QSignalSpy> finished;
};

Answer await(QQuickImageResponse* raw) {
    return Asked(raw).await();
}

} // namespace

class TestPosterProvider : public QObject {
    Q_OBJECT
    PosterServer server_;

    QString source(const QString& path) const { return PosterProvider::sourceFor(server_.base() + path); }
    static QString id(const QString& source) { return source.mid(QStringLiteral("image://poster/").size()); }

private Q_SLOTS:
    void decodedAtWidthThenFromMemory() {
        PosterProvider provider;
        const int before = server_.requests();
        const Answer first = await(provider.requestImageResponse(id(source("/p/1.png")), QSize(180, 0)));
        QVERIFY(first.finished);
        QVERIFY2(first.error.isEmpty(), qPrintable(first.error));
        QCOMPARE(first.size, QSize(180, 270)); // 600×900 at the asked width
        // Wider than the cap: decoded at the cap.
        const Answer wide = await(provider.requestImageResponse(id(source("/p/1.png")), QSize(2000, 0)));
        QCOMPARE(wide.size, QSize(PosterProvider::kDecodeWidth, PosterProvider::kDecodeWidth * 3 / 2));
        // The second width was decoded from the disk cache's copy.
        QCOMPARE(server_.requests(), before + 1);
        // The same picture at the same width again: from memory, no request.
        const Answer again = await(provider.requestImageResponse(id(source("/p/1.png")), QSize(180, 0)));
        QCOMPARE(again.size, QSize(180, 270));
        QCOMPARE(server_.requests(), before + 1);
        QCOMPARE(provider.memory().count(), 2);
    }

    void failuresGiveNoPicture_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("requests"); // reaching the server over two asks
        QTest::newRow("404, asked once") << server_.base() + "/missing/3.png" << 1;
        QTest::newRow("local file") << QStringLiteral("file:///etc/hostname") << 0;
        QTest::newRow("no scheme") << QStringLiteral("poster.png") << 0;
    }
    void failuresGiveNoPicture() {
        QFETCH(QString, url);
        QFETCH(int, requests);
        PosterProvider provider;
        const int before = server_.requests();
        for (int i = 0; i < 2; ++i) {
            const Answer a =
                await(provider.requestImageResponse(id(PosterProvider::sourceFor(url)), QSize(120, 0)));
            QVERIFY(a.finished);
            QVERIFY(!a.error.isEmpty());
            QVERIFY(!a.size.isValid());
            QVERIFY2(!a.error.contains(url), "the engine prints the text; no address in it");
        }
        QCOMPARE(server_.requests() - before, requests);
    }

    void cancelledRequestDoesNotDeliver() {
        PosterProvider provider;
        const int before = server_.requests();
        std::unique_ptr<QQuickImageResponse> response(
            provider.requestImageResponse(id(source("/hold/1.png")), QSize(120, 0)));
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        QTRY_COMPARE(server_.requests(), before + 1);
        QCOMPARE(server_.held(), 1);
        response->cancel();
        // Finished once, so that the engine frees it, without a picture; the download is dropped.
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!std::unique_ptr<QQuickTextureFactory>(response->textureFactory()));
        QTRY_COMPARE(server_.held(), 0);
        QTRY_COMPARE(provider.fetchesInFlight(), 0);
        // An answer now finds nobody waiting.
        server_.releaseHeld();
        QTest::qWait(200);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!std::unique_ptr<QQuickTextureFactory>(response->textureFactory()));
        response.reset();
        QCOMPARE(PosterProvider::liveResponses(), 0);
    }

    void cancelledWhileQueuedNeverDownloads() {
        PosterProvider provider;
        const int before = server_.requests();
        // The slots taken by held downloads, then more requests that wait for a slot.
        std::vector<Asked> running;
        std::vector<std::unique_ptr<QQuickImageResponse>> queued;
        // One host: it takes its share of the slots, no more.
        for (int i = 0; i < PosterProvider::kMaxPerHost; ++i)
            running.emplace_back(provider.requestImageResponse(
                id(source(QStringLiteral("/hold/q%1.png").arg(i))), QSize(120, 0)));
        QTRY_COMPARE(server_.held(), PosterProvider::kMaxPerHost);
        for (int i = 0; i < 20; ++i)
            queued.emplace_back(provider.requestImageResponse(id(source(QStringLiteral("/p/q%1.png").arg(i))),
                                                              QSize(120, 0)));
        for (auto& r : queued)
            r->cancel();
        QTRY_COMPARE(provider.fetchesInFlight(), PosterProvider::kMaxPerHost);
        // Slots free: nothing of the cancelled ones starts.
        server_.releaseHeld();
        for (auto& r : running)
            QCOMPARE(r.await().size, QSize(120, 180));
        QTRY_COMPARE(provider.fetchesInFlight(), 0);
        QTest::qWait(100);
        QCOMPARE(server_.requests(), before + PosterProvider::kMaxPerHost);
        QCOMPARE(provider.downloadsStarted(), PosterProvider::kMaxPerHost);
    }

    // Through the engine: an Image that changes its source mid-download leaves nothing behind.
    void engineCancelLeavesNothing() {
        QQmlEngine engine;
        PosterProvider::install(&engine);
        PosterProvider* provider = PosterProvider::of(&engine);
        QVERIFY(provider);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nImage { sourceSize.width: 120; cache: false }", QUrl());
        std::unique_ptr<QObject> image(component.create());
        QVERIFY2(image, qPrintable(component.errorString()));
        for (int i = 0; i < 30; ++i) {
            const int before = server_.requests();
            image->setProperty("source", source(QStringLiteral("/hold/e%1.png").arg(i)));
            QTRY_COMPARE(server_.requests(), before + 1);
            image->setProperty("source", QString());
        }
        QTRY_COMPARE(server_.held(), 0);
        QTRY_COMPARE(provider->fetchesInFlight(), 0);
        QTRY_COMPARE(PosterProvider::liveResponses(), 0);
        // And a poster that stays is shown.
        image->setProperty("source", source("/p/2.png"));
        QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(image->property("implicitWidth").toInt(), 120);
        QTRY_COMPARE(PosterProvider::liveResponses(), 0);
    }

    // A card asks for its poster once it has stayed a moment, unless the poster is decoded already.
    void decodedPosterShowsAtOnce() {
        QQmlEngine engine;
        PosterProvider::install(&engine);
        engine.addImportPath(qEnvironmentVariable("VELMOR_BUILD_DIR") + QStringLiteral("/bin/data"));
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\nimport Velmor\nPosterImage { width: 120; height: 180; title: \"A\" }", QUrl());
        const auto show = [&] {
            std::unique_ptr<QObject> poster(component.create());
            if (!poster) qWarning() << component.errorString();
            if (poster) poster->setProperty("source", server_.base() + QStringLiteral("/p/7.png"));
            return poster;
        };
        // Whether its picture is asked for: the one Image inside has a source.
        const auto asked = [](QObject* poster) -> std::optional<bool> {
            for (QQuickItem* child : qobject_cast<QQuickItem*>(poster)->childItems())
                if (child->inherits("QQuickImage")) return !child->property("source").toUrl().isEmpty();
            return std::nullopt;
        };
        const auto first = show();
        QVERIFY(first);
        QCOMPARE(asked(first.get()), std::optional<bool>(false));
        QTRY_VERIFY(first->property("ready").toBool());
        const auto second = show();
        QCOMPARE(asked(second.get()), std::optional<bool>(true));
        QTRY_VERIFY(second->property("ready").toBool());
    }

    // Six posters that drip a byte every two seconds on one host, forty on another: the forty load
    // while the six still drip.
    void slowHostLeavesOthersTheirShare() {
        PosterServer slow;
        PosterProvider provider;
        std::vector<Asked> drips;
        for (int i = 0; i < 6; ++i)
            drips.emplace_back(provider.requestImageResponse(
                id(PosterProvider::sourceFor(slow.base() + QStringLiteral("/drip/d%1.png").arg(i))), QSize(120, 0)));
        QTRY_COMPARE(slow.dripping(), 6);
        QElapsedTimer clock;
        clock.start();
        std::vector<Asked> others;
        for (int i = 0; i < 40; ++i)
            others.emplace_back(
                provider.requestImageResponse(id(source(QStringLiteral("/p/s%1.png").arg(i))), QSize(120, 0)));
        const auto delivered = [&] {
            int n = 0;
            for (auto& r : others)
                n += r.finished->count() > 0;
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(delivered(), 40, 30000);
        qInfo("40 posters of another host in %lld ms while six drip", qint64(clock.elapsed()));
        for (auto& r : others)
            QCOMPARE(r.await().size, QSize(120, 180));
        QCOMPARE(slow.dripping(), 6);
        for (auto& d : drips)
            QCOMPARE(d.finished->count(), 0);
    }

    // Whatever keeps a download alive (a byte now and then, or bytes without end), it ends.
    void downloadsEndByTheirLimits_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("why");
        QTest::newRow("a byte every 100 ms, past the deadline")
            << QStringLiteral("/drip/1.png") << QStringLiteral("not complete within 1500 ms");
        QTest::newRow("endless at speed, past the byte limit")
            << QStringLiteral("/endless/1.png") << QStringLiteral("larger than 2097152 bytes");
    }
    void downloadsEndByTheirLimits() {
        QFETCH(QString, path);
        QFETCH(QString, why);
        PosterServer hostile(100);
        PosterProvider::Limits limits;
        limits.deadlineMs = 1500; // the silence limit (20 s) never passes
        limits.maxDownloadBytes = 2 * 1024 * 1024;
        PosterProvider provider(PosterProvider::kMemoryBytes, limits);
        const qint64 rss = residentKb();
        const Answer a =
            await(provider.requestImageResponse(id(PosterProvider::sourceFor(hostile.base() + path)), QSize(120, 0)));
        QVERIFY(a.finished);
        QVERIFY2(a.error.contains(why), qPrintable(a.error));
        QVERIFY(!a.size.isValid());
        QTRY_COMPARE(hostile.dripping(), 0);
        QTRY_COMPARE(provider.fetchesInFlight(), 0);
        qInfo("%s: given up after %.1f MB sent, resident memory %+.1f MB",
              qPrintable(path), hostile.endlessBytes() / 1048576.0, (residentKb() - rss) / 1024.0);
        // The byte limit plus what the sockets hold on the way, not the 40 MB a second it sends.
        QVERIFY(hostile.endlessBytes() < 24 * 1024 * 1024);
    }

    // Many pictures and endless downloads at once: the cache folder never passes its bound.
    void diskCacheStaysWithinItsBound() {
        QTemporaryDir folder;
        PosterProvider::Limits limits;
        limits.diskFolder = folder.path();
        limits.diskBytes = 16 * 1024 * 1024;
        limits.maxDownloadBytes = 1024 * 1024;
        PosterProvider provider(PosterProvider::kMemoryBytes, limits);
        qint64 largest = 0;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&] { largest = qMax(largest, folderBytes(folder.path())); });
        sampler.start(5);
        std::vector<Asked> answers;
        for (int i = 0; i < 4; ++i)
            answers.emplace_back(provider.requestImageResponse(
                id(source(QStringLiteral("/endless/e%1.png").arg(i))), QSize(120, 0)));
        for (int i = 0; i < 90; ++i)
            answers.emplace_back(
                provider.requestImageResponse(id(source(QStringLiteral("/noise/%1.png").arg(i))), QSize(120, 0)));
        int pictures = 0;
        for (auto& r : answers)
            pictures += r.await().size == QSize(120, 120);
        QTRY_COMPARE(provider.fetchesInFlight(), 0);
        sampler.stop();
        largest = qMax(largest, folderBytes(folder.path()));
        qInfo("disk cache: at most %.1f MB of a %.1f MB bound, %.1f MB at the end",
              largest / 1048576.0, limits.diskBytes / 1048576.0, folderBytes(folder.path()) / 1048576.0);
        QCOMPARE(pictures, 90);
        QVERIFY(largest <= limits.diskBytes);
        // It still keeps pictures: what the bound leaves after the downloads' share.
        QVERIFY(folderBytes(folder.path()) > 2 * 1024 * 1024);
    }

    void memoryStaysWithinItsBound() {
        const qint64 bound = 2 * 1024 * 1024; // about 24 posters 120 px wide
        PosterProvider provider(bound);
        std::vector<Asked> responses;
        for (int i = 0; i < 80; ++i)
            responses.emplace_back(
                provider.requestImageResponse(id(source(QStringLiteral("/p/%1.png").arg(i))), QSize(120, 0)));
        int delivered = 0;
        for (auto& r : responses)
            delivered += r.await().size == QSize(120, 180);
        responses.clear();
        QCOMPARE(delivered, 80);
        const qint64 one = QImage(120, 180, QImage::Format_RGB32).sizeInBytes();
        QVERIFY(provider.memory().bytes() <= bound);
        QCOMPARE(provider.memory().bytes(), provider.memory().count() * one);
        QCOMPARE(provider.memory().count(), int(bound / one));
        QCOMPARE(PosterProvider::liveResponses(), 0);
        QCOMPARE(provider.fetchesInFlight(), 0);
    }
};

int main(int argc, char** argv) {
    return velmor::test::runWithOwnCacheHome<TestPosterProvider>(argc, argv);
}
#include "tst_posterprovider.moc"
