// SPDX-License-Identifier: GPL-3.0-or-later
#include "posterprovider.h"

#include "httpfetch.h"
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
#include <QTimer>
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

// The size that fits within box (a height of 0: any height), the aspect kept; never larger than full.
QSize fitted(const QSize& full, const QSize& box) {
    double scale = 1.0;
    if (full.width() > box.width()) scale = double(box.width()) / full.width();
    if (box.height() > 0 && full.height() * scale > box.height()) scale = double(box.height()) / full.height();
    if (scale >= 1.0) return full;
    return QSize(qMax(1, qRound(full.width() * scale)), qMax(1, qRound(full.height() * scale)));
}

QImage decodePoster(const QByteArray& bytes, const QSize& box, QString* error) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid()) {
        const QSize want = fitted(full, box);
        if (want != full) reader.setScaledSize(want);
    }
    QImage image;
    if (!reader.read(&image)) {
        *error = reader.errorString();
        return {};
    }
    const QSize want = fitted(image.size(), box);
    if (want != image.size()) image = image.scaled(want, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
    static constexpr qint64 kReadAhead = 256 * 1024;

    PosterFetcher(PosterMemoryCache* memory, QThreadPool* decoders, const PosterProvider::Limits& limits)
        : memory_(memory)
        , decoders_(decoders)
        , limits_(limits) {
        clock_.start();
    }

    void request(const QString& key, const QUrl& url, QSize box, const std::shared_ptr<Ticket>& ticket) {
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
            fetch = std::make_shared<Fetch>(Fetch{key, url, hostOf(url), box, {}, nullptr, false});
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
        QString host; // what shares the slots: scheme, host and port
        QSize box;
        std::vector<std::shared_ptr<Ticket>> waiters;
        QNetworkReply* reply;
        bool decoding;
        QByteArray body = {}; // what has come so far
        bool tooLarge = false;
        bool late = false;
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

    static QString hostOf(const QUrl& url) {
        return url.scheme() + QLatin1Char(' ') + url.host().toLower() + QLatin1Char(' ') +
               QString::number(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
    }

    // The newest waiting download whose host is below its share, as long as slots are free.
    void pump() {
        while (!stopping_ && active_ < limits_.maxFetches) {
            bool started = false;
            for (auto i = qsizetype(pending_.size()) - 1; i >= 0; --i) {
                const auto fetch = pending_[size_t(i)];
                prune(*fetch);
                if (fetch->waiters.empty()) {
                    byKey_.remove(fetch->key);
                    pending_.erase(pending_.begin() + i);
                    continue;
                }
                if (perHost_.value(fetch->host) >= limits_.maxPerHost) continue;
                pending_.erase(pending_.begin() + i);
                start(fetch);
                started = true;
                break;
            }
            if (!started) return;
        }
    }

    void start(const std::shared_ptr<Fetch>& fetch) {
        if (!access_)
            access_ = ImageCache::makeAccess(this, limits_.diskFolder, limits_.diskBytes,
                                             limits_.maxFetches * limits_.maxDownloadBytes,
                                             limits_.maxDownloadBytes);
        QNetworkRequest request(fetch->url);
        request.setTransferTimeout(limits_.silenceMs);
        request.setHeader(QNetworkRequest::UserAgentHeader, velmor::userAgent());
        QNetworkReply* reply = access_->get(request);
        // Without a bound Qt's network thread reads a fast body in one long run and hands it over
        // whole, far past the limit; with it, it reads ahead this much and waits for us.
        reply->setReadBufferSize(kReadAhead);
        fetch->reply = reply;
        fetch->body.clear();
        ++active_;
        ++perHost_[fetch->host];
        ++started_;
        const qint64 maxBytes = limits_.maxDownloadBytes;
        connect(reply, &QIODevice::readyRead, reply, [fetch, reply, maxBytes] {
            if (fetch->tooLarge) return;
            fetch->body += reply->readAll();
            if (fetch->body.size() <= maxBytes) return;
            fetch->tooLarge = true;
            fetch->body.clear();
            // Not from inside the reply's own signal: Qt warns about that.
            QMetaObject::invokeMethod(
                reply, [reply] { HttpFetch::abortUnlessEnding(reply); }, Qt::QueuedConnection);
        });
        // The silence limit alone lets a picture that drips a byte at a time run for ever.
        auto* deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, reply, [fetch, reply] {
            fetch->late = true;
            HttpFetch::abortUnlessEnding(reply);
        });
        deadline->start(limits_.deadlineMs);
        connect(reply, &QNetworkReply::finished, this, [this, fetch] { done(fetch); });
    }

    void done(const std::shared_ptr<Fetch>& fetch) {
        QNetworkReply* reply = fetch->reply;
        if (!reply) return;
        fetch->reply = nullptr;
        --active_;
        if (--perHost_[fetch->host] <= 0) perHost_.remove(fetch->host);
        reply->deleteLater();
        const bool current = byKey_.value(fetch->key) == fetch;
        prune(*fetch);
        if (!current || fetch->waiters.empty()) {
            if (current) byKey_.remove(fetch->key);
            fetch->body.clear();
        } else if (fetch->tooLarge || fetch->late || reply->error() != QNetworkReply::NoError) {
            fetch->body.clear();
            // The engine prints the text: no address in it.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QString why =
                fetch->tooLarge ? QStringLiteral("poster not available (larger than %1 bytes)")
                                      .arg(limits_.maxDownloadBytes)
                : fetch->late ? QStringLiteral("poster not available (not complete within %1 ms)")
                                    .arg(limits_.deadlineMs)
                : status > 0
                    ? QStringLiteral("poster not available (HTTP %1)").arg(status)
                    : QStringLiteral("poster not available (network error %1)").arg(int(reply->error()));
            qCDebug(lcPoster, "poster: %s", qPrintable(why));
            if (status >= 400 && status < 500) remember(fetch->url);
            deliverAll(fetch->key, {}, why);
        } else {
            fetch->decoding = true;
            fetch->body += reply->readAll();
            decode(fetch->key, std::exchange(fetch->body, QByteArray()), fetch->box);
        }
        pump();
    }

    void decode(const QString& key, const QByteArray& bytes, QSize box) {
        decoders_->start([this, key, bytes, box] {
            QString error;
            const QImage image = decodePoster(bytes, box, &error);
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
    const PosterProvider::Limits limits_;
    QNetworkAccessManager* access_ = nullptr;
    QHash<QString, int> perHost_; // downloads running, by host
    QHash<QString, std::shared_ptr<Fetch>> byKey_;
    std::vector<std::shared_ptr<Fetch>> pending_; // newest last
    QHash<QUrl, qint64> failed_;                  // until, on clock_
    QElapsedTimer clock_;
    int active_ = 0;
    int started_ = 0;
    bool stopping_ = false;
};

// The box a picture is decoded to fit: the requested width (at most kDecodeWidth) and, when asked,
// height (at most twice that); a height of 0 leaves it free.
QSize decodeBoxFor(const QSize& requested) {
    const int width = requested.width() > 0 ? qMin(requested.width(), PosterProvider::kDecodeWidth)
                                            : PosterProvider::kDecodeWidth;
    const int height = requested.height() > 0 ? qMin(requested.height(), 2 * PosterProvider::kDecodeWidth) : 0;
    return QSize(width, height);
}

QString keyFor(const QUrl& url, const QSize& box) {
    return QString::number(box.width()) + QLatin1Char('x') + QString::number(box.height()) + QLatin1Char(' ') +
           url.toString();
}

} // namespace

struct PosterProvider::Core {
    Core(qint64 memoryBytes, const Limits& limits)
        : memory(memoryBytes) {
        decoders.setMaxThreadCount(2);
        fetcher = new PosterFetcher(&memory, &decoders, limits);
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

PosterProvider::Limits::Limits()
    : diskBytes(ImageCache::kMaxBytes)
    , diskFolder(ImageCache::folder()) {}

PosterProvider::PosterProvider(qint64 memoryBytes, Limits limits)
    : core_(std::make_shared<Core>(memoryBytes, limits)) {}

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
    const QSize box = decodeBoxFor(requestedSize);
    const QString key = keyFor(url, box);
    if (auto image = core_->memory.find(key)) return new PosterResponse(*image, QString());
    auto ticket = std::make_shared<Ticket>();
    auto* response = new PosterResponse(ticket, core_, key);
    core_->onWorker([f = core_->fetcher, key, url, box, ticket] { f->request(key, url, box, ticket); });
    return response;
}

bool PosterProvider::holds(const QString& url, const QSize& requestedSize) {
    return core_->memory.contains(keyFor(QUrl(url), decodeBoxFor(requestedSize)));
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
