// SPDX-License-Identifier: GPL-3.0-or-later
#include "posterprovider.h"

#include "imagecache.h"
#include "useragent.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlEngine>
#include <QQuickTextureFactory>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <vector>

Q_LOGGING_CATEGORY(lcPoster, "velmor.poster")

namespace velmor::ui {

namespace {

std::atomic<int> gLiveResponses{0};

// An address the provider will not fetch, or the server said no for good: ask again after this.
constexpr qint64 kFailureMemoryMs = 10 * 60 * 1000;
constexpr int kMaxRememberedFailures = 4096;

class PosterResponse;

// What links one engine request to the worker. The worker posts to the response only under the
// lock, and the response clears itself from here under the same lock before it goes, so a post
// never reaches a destroyed response.
struct Ticket {
    QMutex lock;
    PosterResponse* response = nullptr;
    std::atomic<bool> cancelled{false};
};

QImage decodePoster(const QByteArray& bytes, int width, QString* error) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && full.width() > width)
        reader.setScaledSize(QSize(width, qMax(1, qRound(full.height() * double(width) / full.width()))));
    QImage image;
    if (!reader.read(&image)) {
        *error = reader.errorString();
        return {};
    }
    if (image.width() > width) image = image.scaledToWidth(width, Qt::SmoothTransformation);
    // The formats the scene graph uploads as they are: no conversion on the render thread.
    const QImage::Format wanted =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != wanted) image.convertTo(wanted);
    return image;
}

class PosterResponse : public QQuickImageResponse {
public:
    PosterResponse(std::shared_ptr<Ticket> ticket, std::weak_ptr<PosterProvider::Core> core, QString key)
        : ticket_(std::move(ticket))
        , core_(std::move(core))
        , key_(std::move(key)) {
        ++gLiveResponses;
        QMutexLocker locker(&ticket_->lock);
        ticket_->response = this;
    }
    // Answered at once (memory cache or a known failure), still after the engine has connected.
    PosterResponse(const QImage& image, const QString& error)
        : image_(image)
        , error_(error) {
        ++gLiveResponses;
        finishLater();
    }
    ~PosterResponse() override {
        if (ticket_) {
            QMutexLocker locker(&ticket_->lock);
            ticket_->response = nullptr;
        }
        --gLiveResponses;
    }

    QQuickTextureFactory* textureFactory() const override {
        return image_.isNull() ? nullptr : QQuickTextureFactory::textureFactoryForImage(image_);
    }
    QString errorString() const override { return error_; }

    void cancel() override;

    // On the response's thread, posted by the worker.
    void deliver(const QImage& image, const QString& error) {
        if (done_) return;
        image_ = image;
        error_ = error;
        finish();
    }

private:
    void finishLater() {
        QMetaObject::invokeMethod(
            this, [this] { finish(); }, Qt::QueuedConnection);
    }
    // The engine deletes a response once it has finished, cancelled ones included.
    void finish() {
        if (done_) return;
        done_ = true;
        Q_EMIT finished();
    }

    std::shared_ptr<Ticket> ticket_;
    std::weak_ptr<PosterProvider::Core> core_;
    QString key_;
    QImage image_;
    QString error_;
    bool done_ = false;
};

// The worker: its network client, the downloads queued and running, and the addresses that failed
// for good. Worker thread only, apart from the decodes it hands to the pool.
class PosterFetcher : public QObject {
public:
    PosterFetcher(PosterMemoryCache* memory, QThreadPool* decoders)
        : memory_(memory)
        , decoders_(decoders) {
        clock_.start();
    }

    void request(const QString& key, const QUrl& url, int width, const std::shared_ptr<Ticket>& ticket) {
        if (stopping_) return;
        if (const auto it = failed_.constFind(url); it != failed_.cend()) {
            if (clock_.elapsed() < it.value())
                return deliver(ticket, {}, QStringLiteral("poster not available (failed before)"));
            failed_.erase(it);
        }
        // Decoded meanwhile by a request of the same picture.
        if (auto image = memory_->find(key)) return deliver(ticket, *image, {});
        auto& fetch = byKey_[key];
        if (!fetch) {
            fetch = std::make_shared<Fetch>(Fetch{key, url, width, {}, nullptr, false});
            pending_.push_back(fetch);
        }
        fetch->waiters.push_back(ticket);
        pump();
    }

    // A request of this picture was cancelled: drop the download when nobody else waits.
    void reap(const QString& key) {
        const auto fetch = byKey_.value(key);
        if (!fetch) return;
        prune(*fetch);
        if (!fetch->waiters.empty()) return;
        if (fetch->reply) {
            fetch->reply->abort(); // finished() follows and frees the slot
        } else if (!fetch->decoding) {
            std::erase(pending_, fetch);
            byKey_.remove(key);
        }
    }

    // Before the provider goes: nothing new starts, running downloads are aborted.
    void stop() {
        stopping_ = true;
        pending_.clear();
        const auto running = byKey_;
        for (const auto& fetch : running)
            if (fetch->reply) fetch->reply->abort();
        byKey_.clear();
    }

    int inFlight() const { return int(byKey_.size()); }
    int started() const { return started_; }

private:
    struct Fetch {
        QString key;
        QUrl url;
        int width;
        std::vector<std::shared_ptr<Ticket>> waiters;
        QNetworkReply* reply;
        bool decoding;
    };

    static void prune(Fetch& fetch) {
        std::erase_if(fetch.waiters, [](const std::shared_ptr<Ticket>& t) { return t->cancelled.load(); });
    }

    static void deliver(const std::shared_ptr<Ticket>& ticket, const QImage& image, const QString& error) {
        QMutexLocker locker(&ticket->lock);
        if (!ticket->response || ticket->cancelled) return;
        PosterResponse* response = ticket->response;
        QMetaObject::invokeMethod(
            response, [response, image, error] { response->deliver(image, error); }, Qt::QueuedConnection);
    }

    void deliverAll(const QString& key, const QImage& image, const QString& error) {
        const auto fetch = byKey_.take(key);
        if (!fetch) return;
        for (const auto& ticket : fetch->waiters)
            deliver(ticket, image, error);
    }

    void pump() {
        while (!stopping_ && active_ < PosterProvider::kMaxFetches && !pending_.empty()) {
            const auto fetch = pending_.back();
            pending_.pop_back();
            prune(*fetch);
            if (fetch->waiters.empty()) {
                byKey_.remove(fetch->key);
                continue;
            }
            start(fetch);
        }
    }

    void start(const std::shared_ptr<Fetch>& fetch) {
        if (!access_) access_ = ImageCache::makeAccess(this);
        QNetworkRequest request(fetch->url);
        request.setTransferTimeout(PosterProvider::kTimeoutMs);
        request.setHeader(QNetworkRequest::UserAgentHeader, velmor::userAgent());
        QNetworkReply* reply = access_->get(request);
        fetch->reply = reply;
        ++active_;
        ++started_;
        connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > PosterProvider::kMaxDownloadBytes) reply->abort();
        });
        connect(reply, &QNetworkReply::finished, this, [this, fetch] { done(fetch); });
    }

    void done(const std::shared_ptr<Fetch>& fetch) {
        QNetworkReply* reply = fetch->reply;
        if (!reply) return;
        fetch->reply = nullptr;
        --active_;
        reply->deleteLater();
        const bool current = byKey_.value(fetch->key) == fetch;
        prune(*fetch);
        if (!current || fetch->waiters.empty()) {
            if (current) byKey_.remove(fetch->key);
        } else if (reply->error() != QNetworkReply::NoError) {
            // The engine prints the text: no address in it.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QString why =
                status > 0
                    ? QStringLiteral("poster not available (HTTP %1)").arg(status)
                    : QStringLiteral("poster not available (network error %1)").arg(int(reply->error()));
            qCDebug(lcPoster, "poster: %s", qPrintable(why));
            if (status >= 400 && status < 500) remember(fetch->url);
            deliverAll(fetch->key, {}, why);
        } else {
            fetch->decoding = true;
            decode(fetch->key, reply->readAll(), fetch->width);
        }
        pump();
    }

    void decode(const QString& key, const QByteArray& bytes, int width) {
        decoders_->start([this, key, bytes, width] {
            QString error;
            const QImage image = decodePoster(bytes, width, &error);
            if (!image.isNull()) memory_->insert(key, image);
            QMetaObject::invokeMethod(
                this,
                [this, key, image, error] {
                    if (image.isNull()) qCDebug(lcPoster, "poster: %s", qPrintable(error));
                    deliverAll(key, image, image.isNull() ? error : QString());
                },
                Qt::QueuedConnection);
        });
    }

    void remember(const QUrl& url) {
        if (failed_.size() >= kMaxRememberedFailures) failed_.clear();
        failed_.insert(url, clock_.elapsed() + kFailureMemoryMs);
    }

    PosterMemoryCache* memory_;
    QThreadPool* decoders_;
    QNetworkAccessManager* access_ = nullptr;
    QHash<QString, std::shared_ptr<Fetch>> byKey_;
    std::vector<std::shared_ptr<Fetch>> pending_; // newest last
    QHash<QUrl, qint64> failed_;                  // until, on clock_
    QElapsedTimer clock_;
    int active_ = 0;
    int started_ = 0;
    bool stopping_ = false;
};

int decodeWidthFor(const QSize& requested) {
    return requested.width() > 0 ? qMin(requested.width(), PosterProvider::kDecodeWidth)
                                 : PosterProvider::kDecodeWidth;
}

QString keyFor(const QUrl& url, int width) {
    return QString::number(width) + QLatin1Char(' ') + url.toString();
}

} // namespace

struct PosterProvider::Core {
    explicit Core(qint64 memoryBytes)
        : memory(memoryBytes) {
        decoders.setMaxThreadCount(2);
        fetcher = new PosterFetcher(&memory, &decoders);
        fetcher->moveToThread(&thread);
        thread.setObjectName(QStringLiteral("posters"));
        thread.start(QThread::LowPriority);
    }
    ~Core() {
        // Decodes still running post back to the fetcher, so it goes after them.
        QMetaObject::invokeMethod(
            fetcher, [f = fetcher] { f->stop(); }, Qt::BlockingQueuedConnection);
        decoders.waitForDone();
        QMetaObject::invokeMethod(
            fetcher, [f = fetcher] { delete f; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    template <typename F> void onWorker(F&& f) {
        QMetaObject::invokeMethod(fetcher, std::forward<F>(f), Qt::QueuedConnection);
    }

    PosterMemoryCache memory;
    QThreadPool decoders;
    QThread thread;
    PosterFetcher* fetcher;
};

void PosterResponse::cancel() {
    if (done_) return;
    if (ticket_) {
        ticket_->cancelled = true;
        if (auto core = core_.lock()) core->onWorker([f = core->fetcher, key = key_] { f->reap(key); });
    }
    image_ = QImage();
    error_ = QStringLiteral("cancelled");
    finishLater();
}

PosterProvider::PosterProvider(qint64 memoryBytes)
    : core_(std::make_shared<Core>(memoryBytes)) {}

PosterProvider::~PosterProvider() = default;

void PosterProvider::install(QQmlEngine* engine) {
    if (engine && !engine->imageProvider(kName)) engine->addImageProvider(kName, new PosterProvider);
}

PosterProvider* PosterProvider::of(QQmlEngine* engine) {
    return engine ? dynamic_cast<PosterProvider*>(engine->imageProvider(kName)) : nullptr;
}

QString PosterProvider::sourceFor(const QString& url) {
    if (url.isEmpty()) return {};
    // Base64url: the engine's URL handling leaves it as it is, whatever the address holds.
    return QStringLiteral("image://poster/") +
           QString::fromLatin1(
               url.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QQuickImageResponse* PosterProvider::requestImageResponse(const QString& id, const QSize& requestedSize) {
    const QUrl url(QString::fromUtf8(QByteArray::fromBase64(id.toLatin1(), QByteArray::Base64UrlEncoding)));
    // Provider addresses only: nothing from a catalogue reads local files.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return new PosterResponse(QImage(), QStringLiteral("unsupported address"));
    const int width = decodeWidthFor(requestedSize);
    const QString key = keyFor(url, width);
    if (auto image = core_->memory.find(key)) return new PosterResponse(*image, QString());
    auto ticket = std::make_shared<Ticket>();
    auto* response = new PosterResponse(ticket, core_, key);
    core_->onWorker([f = core_->fetcher, key, url, width, ticket] { f->request(key, url, width, ticket); });
    return response;
}

bool PosterProvider::holds(const QString& url, const QSize& requestedSize) {
    return core_->memory.contains(keyFor(QUrl(url), decodeWidthFor(requestedSize)));
}

PosterMemoryCache& PosterProvider::memory() {
    return core_->memory;
}

int PosterProvider::liveResponses() {
    return gLiveResponses.load();
}

int PosterProvider::fetchesInFlight() const {
    int n = 0;
    QMetaObject::invokeMethod(
        core_->fetcher, [f = core_->fetcher] { return f->inFlight(); }, Qt::BlockingQueuedConnection, &n);
    return n;
}

int PosterProvider::downloadsStarted() const {
    int n = 0;
    QMetaObject::invokeMethod(
        core_->fetcher, [f = core_->fetcher] { return f->started(); }, Qt::BlockingQueuedConnection, &n);
    return n;
}

} // namespace velmor::ui
