// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalog.h"
#include "channel.h"
#include "epgentry.h"
#include "playlistsource.h"
#include "xtreamclient.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace velmor {

struct CatalogLimits {
    std::chrono::milliseconds m3u{std::chrono::seconds(40)};
    // The cap on an M3U download. Its text is parsed while it arrives and not kept, so it may be
    // far larger than a panel answer.
    qint64 m3uMaxBody = qint64(1024) * 1024 * 1024;
    XtreamLimits xtream;
};

// The one entry point for reading a playlist's content: an M3U download or a panel account.
// Keeps no state between calls; several loads may run at once on the shared HTTP client.
class CatalogLoader {
public:
    explicit CatalogLoader(QPointer<QNetworkAccessManager> http, CatalogLimits limits = {});

    XtreamClient xtream(const PlaylistSource& source) const;
    // The live catalog. Panel: authenticate, then the live lists. M3U: download and parse. File:
    // read the list from this computer again, every time.
    QCoro::Task<ChannelCatalog> load(const PlaylistSource& source) const;
    // Never fails: absent for M3U and on any error.
    QCoro::Task<std::optional<AccountInfo>> account(const PlaylistSource& source) const;
    QCoro::Task<MovieCatalog> movies(const PlaylistSource& source) const;
    QCoro::Task<SeriesCatalog> series(const PlaylistSource& source) const;
    // Never fails: empty for M3U, for channels without a stream id and on any error.
    QCoro::Task<QList<EpgEntry>> epgFor(const PlaylistSource& source, const Channel& channel) const;

    // The M3U rules after the download: status, UTF-8 with replacement, the validity test, parsing.
    static ChannelCatalog readM3u(int status, QByteArray body);
    // A list file on this computer, by the same rules; a file that is gone, unreadable or too large
    // raises an XtreamException naming it.
    static ChannelCatalog readM3uFile(const QString& path, qint64 maxBytes);
    // The sentences for a list file that is not there (moved or deleted) and one that cannot be read.
    static QString fileMissingMessage(const QString& path);
    static QString fileUnreadableMessage(const QString& path);

private:
    static QCoro::Task<ChannelCatalog> loadPanel(XtreamClient client);
    static QCoro::Task<ChannelCatalog> loadM3u(QPointer<QNetworkAccessManager> http, QString url,
                                               CatalogLimits limits);
    static QCoro::Task<ChannelCatalog> loadFile(QString path, CatalogLimits limits);
    static QCoro::Task<std::optional<AccountInfo>> accountOf(XtreamClient client);
    static QCoro::Task<QList<EpgEntry>> epgOf(XtreamClient client, qint64 streamId);

    QPointer<QNetworkAccessManager> http_;
    CatalogLimits limits_;
};

} // namespace velmor
