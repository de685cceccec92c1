// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalog.h"
#include "guidefile.h"
#include "playlistsource.h"
#include "xmltvreader.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace velmor {

struct GuideLimits {
    // A guide is one file for every channel of every day: it gets the large lists' time and a cap of
    // its own (a week of 10 000 channels is about 300 MB of XML, 30 MB compressed).
    std::chrono::milliseconds download{std::chrono::seconds(90)};
    qint64 maxDownload = qint64(512) * 1024 * 1024;
    XmltvLimits xml;
    // A stored guide older than this is read again in the background.
    qint64 refreshAfterSecs = 12 * 3600;
};

// Reads a playlist's programme guide from its addresses into the playlist's stored guide file.
// Downloads on the UI thread's HTTP client (to files, not to memory), reads and stores on a worker.
// UI thread only; no state between calls besides its configuration.
class GuideLoader {
public:
    GuideLoader(QPointer<QNetworkAccessManager> http, QString folder, GuideLimits limits = {});

    // Where a playlist's guide comes from: the address the user gave it, the addresses its M3U list
    // names (url-tvg, x-tvg-url), a panel's XMLTV export (xmltv.php with the account); each once.
    static QStringList sourcesOf(const PlaylistSource& source, const ChannelCatalog& catalog);
    static QUrl panelGuideUrl(const PlaylistSource& source);

    QString pathOf(qint64 playlistId) const;
    // The stored guide, or nothing when none was stored (or it is damaged).
    std::shared_ptr<const GuideFile> stored(qint64 playlistId) const;
    // Missing, older than the refresh age, from the future, or read from other addresses.
    bool isStale(const GuideFile* file, qint64 now, const QStringList& urls) const;

    // Downloads every address and reads them into the playlist's guide file, then opens it. An
    // address that fails is passed over; when none gives a guide, throws the first failure (its
    // sentence through friendlyError). The stored guide stays as it was until the new one is whole.
    QCoro::Task<std::shared_ptr<const GuideFile>> refresh(qint64 playlistId, QStringList urls, qint64 now) const;

    // Reads XMLTV files (plain or gzip) into a guide file; the worker's part of refresh(), also used
    // by the tools and benchmarks. Throws XtreamException.
    static void store(const QStringList& files, const QString& path, qint64 now, XmltvLimits limits = {},
                      quint32 sources = 0);

    const GuideLimits& limits() const { return limits_; }

private:
    QPointer<QNetworkAccessManager> http_;
    QString folder_;
    GuideLimits limits_;
};

} // namespace velmor
