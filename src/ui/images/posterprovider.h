// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posterlook.h"
#include "postermemorycache.h"

#include <QQuickAsyncImageProvider>
#include <QString>
#include <QUrl>
#include <memory>

class QQmlEngine;

namespace velmor::ui {

// Posters and channel logos for Image items as "image://poster/<id>" (sourceFor builds it): fetched
// over one network client on a worker thread through the disk cache, decoded there to fit the
// requested size (at most kDecodeWidth wide), kept decoded in a memory cache bounded by bytes. A
// request the engine cancels costs no download once it is dropped: queued ones never start, running
// ones are aborted when no other view waits for the same picture. The newest requests start first,
// so the cards in view load before those scrolled past; no host holds more than maxPerHost of the
// slots, so a slow one leaves the others theirs. Every download ends by its byte limit, its silence
// limit and its overall deadline. requestImageResponse may be called on any thread.
class PosterProvider : public QQuickAsyncImageProvider {
public:
    static constexpr int kDecodeWidth = PosterLook::kDecodeWidth;
    static constexpr qint64 kMemoryBytes = 48LL * 1024 * 1024;
    static constexpr int kMaxFetches = 8;
    // Qt opens at most six connections to one host: more slots would only wait there.
    static constexpr int kMaxPerHost = 6;
    static constexpr int kTimeoutMs = 20000;
    static constexpr int kDeadlineMs = 30000;
    static constexpr qint64 kMaxDownloadBytes = 16LL * 1024 * 1024;
    static inline const QString kName = QStringLiteral("poster");

    // Tests shorten them.
    struct Limits {
        int maxFetches = kMaxFetches;
        int maxPerHost = kMaxPerHost;
        int silenceMs = kTimeoutMs;   // no byte for this long: given up
        int deadlineMs = kDeadlineMs; // not complete after this long: given up
        qint64 maxDownloadBytes = kMaxDownloadBytes;
        qint64 diskBytes;             // the disk cache's bound, downloads in progress included
        QString diskFolder;
        Limits();
    };

    explicit PosterProvider(qint64 memoryBytes = kMemoryBytes, Limits limits = Limits());
    ~PosterProvider() override;

    // Once per engine; a second call keeps the first provider.
    static void install(QQmlEngine* engine);
    static PosterProvider* of(QQmlEngine* engine);
    // The Image source for a poster address; empty for an empty address.
    static QString sourceFor(const QString& url);

    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    PosterMemoryCache& memory();
    // Whether a request for the address at that size would be answered from memory.
    bool holds(const QString& url, const QSize& requestedSize);
    // Responses alive and downloads queued or running: both fall to zero once the views let go.
    static int liveResponses();
    int fetchesInFlight() const;
    int downloadsStarted() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

} // namespace velmor::ui
