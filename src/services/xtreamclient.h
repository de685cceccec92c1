// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "accountinfo.h"
#include "catalog.h"
#include "channel.h"
#include "epgentry.h"
#include "episode.h"
#include "httpfetch.h"
#include "jsonvalue.h"
#include "movie.h"
#include "movieinfo.h"
#include "series.h"
#include "seriesinfo.h"

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>
#include <utility>

class QNetworkAccessManager;

namespace velmor {

// Time limits and the body cap of panel requests; tests shorten them.
struct XtreamLimits {
    std::chrono::milliseconds request{std::chrono::seconds(25)};
    // get_live_streams, get_vod_streams, get_series
    std::chrono::milliseconds list{std::chrono::seconds(90)};
    qint64 maxBody = HttpFetch::defaultMaxBody;
};

// Client of an Xtream-style panel. Created per use; it holds only its configuration, and every
// operation copies it, so a client may go away while its requests run.
class XtreamClient {
public:
    using Params = QList<std::pair<QString, QString>>;

    XtreamClient(QString server, QString username, QString password, QPointer<QNetworkAccessManager> http,
                 QString liveExtension = QStringLiteral("m3u8"), XtreamLimits limits = {});

    static QString normalizeServer(const QString& text);

    const QString& server() const { return server_; }
    const QString& username() const { return username_; }
    const QString& password() const { return password_; }
    const QString& liveExtension() const { return liveExtension_; }
    const XtreamLimits& limits() const { return limits_; }

    QUrl apiUri(const Params& parameters) const;
    QString cred() const;

    // The decoded answer, whatever its JSON type.
    QCoro::Task<JsonValue> get(Params parameters) const;
    QCoro::Task<AccountInfo> account() const;
    // As account(), but an expired account raises ListExpiredException with its expiry.
    QCoro::Task<AccountInfo> authenticate() const;
    QCoro::Task<ChannelCatalog> loadLive() const;
    QCoro::Task<QList<EpgEntry>> shortEpg(qint64 streamId) const;
    QCoro::Task<MovieCatalog> loadMovies() const;
    QCoro::Task<SeriesCatalog> loadSeries() const;
    QCoro::Task<MovieInfo> movieInfo(const Movie& movie) const;
    QCoro::Task<SeriesInfo> seriesInfo(const Series& series) const;

    QString movieUrl(const Movie& movie) const;
    QString episodeUrl(const Episode& episode) const;

    // The array of a list answer; ListExpiredException for an object holding "user_info".
    static QList<JsonValue> list(const JsonValue& value);

    // Reading of answers already received (the loads above run these, on a worker for large bodies).
    ChannelCatalog decodeLive(QByteArray categories, QByteArray streams) const;
    static MovieCatalog decodeMovies(QByteArray categories, QByteArray streams);
    static SeriesCatalog decodeSeries(QByteArray categories, QByteArray streams);
    static AccountInfo readAccount(const JsonValue& v);
    static QList<EpgEntry> readShortEpg(const JsonValue& v);
    static MovieInfo readMovieInfo(const JsonValue& v, const std::optional<QString>& poster);
    static SeriesInfo readSeriesInfo(const JsonValue& v, const std::optional<QString>& plot,
                                     const std::optional<QString>& genre);

private:
    std::chrono::milliseconds limitFor(const Params& parameters) const;
    // Status 200: the body; 401/403 and other statuses raise the panel's errors.
    static QCoro::Task<HttpAnswer> fetch(XtreamClient self, Params parameters);
    static QCoro::Task<HttpAnswer> fetch(XtreamClient self, Params parameters,
                                         std::chrono::milliseconds limit, QPointer<HttpCancel> cancel);
    // Both answers of a catalog load by the deadline; the first failure cancels the other request.
    static QCoro::Task<std::pair<HttpAnswer, HttpAnswer>>
    fetchPair(XtreamClient self, QString categoriesAction, QString itemsAction, QDeadlineTimer deadline);

    QString server_;
    QString username_;
    QString password_;
    QPointer<QNetworkAccessManager> http_;
    QString liveExtension_;
    XtreamLimits limits_;
};

} // namespace velmor
