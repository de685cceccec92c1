// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagecache.h"

#include "pictureheaders.h"
#include "posterprovider.h"

#include <QDateTime>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkRequest>
#include <QQmlEngine>
#include <QStandardPaths>

namespace velmor::ui {

namespace {
// Pictures rarely change under the same address: the stored copy wins over a new request.
class CachingAccess : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& original, QIODevice* data) override {
        QNetworkRequest request(original);
        if (op == GetOperation) {
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
            // A logo on the host of the list's streams goes with the list's headers.
            for (const auto& [name, value] : PictureHeaders::forPicture(request.url()))
                request.setRawHeader(name, value);
        }
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};
// Providers rarely send cache headers with logos: without an expiry a stored copy would count as
// stale at once. A copy without one is kept for a week.
class PictureDiskCache : public QNetworkDiskCache {
public:
    using QNetworkDiskCache::QNetworkDiskCache;
    QIODevice* prepare(const QNetworkCacheMetaData& metaData) override {
        if (metaData.expirationDate().isValid()) return QNetworkDiskCache::prepare(metaData);
        QNetworkCacheMetaData kept(metaData);
        kept.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(7));
        return QNetworkDiskCache::prepare(kept);
    }
};
} // namespace

QString ImageCache::folder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/velmor/images");
}

void ImageCache::install(QQmlEngine* engine) {
    static ImageCache factory;
    if (engine && !engine->networkAccessManagerFactory()) engine->setNetworkAccessManagerFactory(&factory);
    PosterProvider::install(engine);
}

QNetworkAccessManager* ImageCache::create(QObject* parent) {
    return makeAccess(parent);
}

QNetworkAccessManager* ImageCache::makeAccess(QObject* parent) {
    auto* access = new CachingAccess(parent);
    auto* cache = new PictureDiskCache(access);
    QDir().mkpath(folder());
    cache->setCacheDirectory(folder());
    cache->setMaximumCacheSize(kMaxBytes);
    access->setCache(cache);
    return access;
}

} // namespace velmor::ui
