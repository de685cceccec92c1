#include "catalogloader.h"

#include "errors.h"
#include "jsondecode.h"
#include "m3uparser.h"

#include <QDebug>

namespace velmor {

CatalogLoader::CatalogLoader(QPointer<QNetworkAccessManager> http, CatalogLimits limits)
    : http_(std::move(http))
    , limits_(limits) {}

XtreamClient CatalogLoader::xtream(const PlaylistSource& source) const {
    return XtreamClient(XtreamClient::normalizeServer(source.url), source.username.value_or(QString()),
                        source.password.value_or(QString()), http_, QStringLiteral("m3u8"), limits_.xtream);
}

QCoro::Task<ChannelCatalog> CatalogLoader::load(const PlaylistSource& source) const {
    if (source.type == SourceType::xtream) return loadPanel(xtream(source));
    return loadM3u(http_, source.url, limits_);
}

QCoro::Task<ChannelCatalog> CatalogLoader::loadPanel(XtreamClient client) {
    auto login = client.authenticate();
    co_await login;
    auto live = client.loadLive();
    co_return co_await live;
}

namespace {
void checkStatus(int status) {
    if (status != 200) throw XtreamException(QStringLiteral("Liste indirilemedi (%1)").arg(status));
}
void checkM3u(bool startsM3u, bool hasEntries) {
    if (!startsM3u && !hasEntries)
        throw XtreamException(QStringLiteral("Bu adres geçerli bir M3U listesi değil"));
}
} // namespace

ChannelCatalog CatalogLoader::readM3u(int status, QByteArray body) {
    checkStatus(status);
    // Both marks are ASCII, so the test reads the bytes; malformed UTF-8 is replaced field by field
    // while parsing, with the same result as decoding the whole text first.
    checkM3u(M3uParser::withoutLeadingSpace(body).startsWith("#EXTM3U"), body.contains("#EXTINF"));
    return M3uParser::parseConsuming(std::move(body));
}

QCoro::Task<ChannelCatalog> CatalogLoader::loadM3u(QPointer<QNetworkAccessManager> http, QString url,
                                                   CatalogLimits limits) {
    // The limit bounds the download and the parsing together. The text is parsed window by window
    // while it arrives (a good answer's only), so memory follows the records, not the text.
    const QDeadlineTimer deadline(limits.m3u);
    auto stream = std::make_shared<M3uStream>();
    auto request = HttpFetch::get(http, QUrl(url), limits.m3u, limits.m3uMaxBody, nullptr,
                                  [stream](int status, QByteArray piece) {
                                      if (status == 200) stream->feed(piece);
                                  });
    HttpAnswer answer = co_await request;
    checkStatus(answer.status);
    auto parse = JsonDecode::run(
        answer.size,
        [stream] {
            ChannelCatalog catalog = stream->finish();
            checkM3u(stream->startsM3u(), stream->hasEntries());
            return catalog;
        },
        deadline);
    co_return co_await parse;
}

QCoro::Task<std::optional<AccountInfo>> CatalogLoader::account(const PlaylistSource& source) const {
    if (source.type != SourceType::xtream)
        return []() -> QCoro::Task<std::optional<AccountInfo>> { co_return std::nullopt; }();
    return accountOf(xtream(source));
}

QCoro::Task<std::optional<AccountInfo>> CatalogLoader::accountOf(XtreamClient client) {
    try {
        auto request = client.account();
        co_return co_await request;
    } catch (const std::exception& e) {
        qDebug().noquote().nospace() << "account: " << e.what();
    } catch (...) {
        qDebug("account: unknown error");
    }
    co_return std::nullopt;
}

QCoro::Task<MovieCatalog> CatalogLoader::movies(const PlaylistSource& source) const {
    if (source.type != SourceType::xtream)
        return []() -> QCoro::Task<MovieCatalog> { co_return MovieCatalog{}; }();
    return xtream(source).loadMovies();
}

QCoro::Task<SeriesCatalog> CatalogLoader::series(const PlaylistSource& source) const {
    if (source.type != SourceType::xtream)
        return []() -> QCoro::Task<SeriesCatalog> { co_return SeriesCatalog{}; }();
    return xtream(source).loadSeries();
}

QCoro::Task<QList<EpgEntry>> CatalogLoader::epgFor(const PlaylistSource& source,
                                                   const Channel& channel) const {
    if (source.type != SourceType::xtream || !channel.streamId())
        return []() -> QCoro::Task<QList<EpgEntry>> { co_return QList<EpgEntry>{}; }();
    return epgOf(xtream(source), *channel.streamId());
}

QCoro::Task<QList<EpgEntry>> CatalogLoader::epgOf(XtreamClient client, qint64 streamId) {
    try {
        auto request = client.shortEpg(streamId);
        co_return co_await request;
    } catch (const std::exception& e) {
        qDebug().noquote().nospace() << "epg: " << e.what();
    } catch (...) {
        qDebug("epg: unknown error");
    }
    co_return QList<EpgEntry>{};
}

} // namespace velmor
