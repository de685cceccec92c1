// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogloader.h"

#include "errors.h"
#include "jsondecode.h"
#include "logmask.h"
#include "m3uparser.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmor {

// Turns a playlist source into catalogs, account details and programme entries, choosing the path
// by the source's type. Panel sources get a new XtreamClient for each call, files are read from
// disk, and other sources are downloaded as M3U and parsed on arrival. The public methods are
// plain functions that return a task; the private coroutines behind them take their arguments by
// value, so they use neither the loader nor the caller's source after a suspension. Catalog errors
// reach the caller through the task, while account and programme requests log them and yield
// nothing.
CatalogLoader::CatalogLoader(QPointer<QNetworkAccessManager> http, CatalogLimits limits)
    : http_(std::move(http))
    , limits_(limits) {}

XtreamClient CatalogLoader::xtream(const PlaylistSource& source) const {
    return XtreamClient(XtreamClient::normalizeServer(source.url), source.username.value_or(QString()),
                        source.password.value_or(QString()), http_, QStringLiteral("m3u8"), limits_.xtream);
}

QCoro::Task<ChannelCatalog> CatalogLoader::load(const PlaylistSource& source) const {
    if (source.type == SourceType::xtream) return loadPanel(xtream(source));
    if (source.type == SourceType::file) return loadFile(source.url, limits_);
    return loadM3u(http_, source.url, limits_);
}

QCoro::Task<ChannelCatalog> CatalogLoader::loadPanel(XtreamClient client) {
    auto login = client.authenticate();
    // The live lists are requested only after the login has finished; an exception from it ends
    // the load here.
    co_await login;
    auto live = client.loadLive();
    co_return co_await live;
}

namespace {
void checkStatus(int status) {
    // Only 200 passes, so other success codes such as 204 are refused too.
    if (status != 200) throw XtreamException(QStringLiteral("Liste indirilemedi (%1)").arg(status));
}
void checkM3u(bool startsM3u, bool hasEntries) {
    // Either mark is enough: a list without the header line is accepted if it has an #EXTINF
    // entry, and a bare header without entries is accepted as an empty list.
    if (!startsM3u && !hasEntries)
        throw XtreamException(QStringLiteral("Bu adres geçerli bir M3U listesi değil"));
}
} // namespace

ChannelCatalog CatalogLoader::readM3u(int status, QByteArray body) {
    // The status is tested first, so an error page is reported by its code and not as an invalid
    // list.
    checkStatus(status);
    // Both marks are ASCII, so the test reads the bytes; malformed UTF-8 is replaced field by field
    // while parsing, with the same result as decoding the whole text first.
    checkM3u(M3uParser::withoutLeadingSpace(body).startsWith("#EXTM3U"), body.contains("#EXTINF"));
    return M3uParser::parseConsuming(std::move(body));
}

QString CatalogLoader::fileMissingMessage(const QString& path) {
    return QStringLiteral("Liste dosyası bulunamadı: %1. Dosya taşınmış ya da silinmiş olabilir; yerine "
                          "koyup tekrar dene ya da listeyi düzenleyip dosyayı yeniden seç.")
        .arg(QDir::toNativeSeparators(path));
}

QString CatalogLoader::fileUnreadableMessage(const QString& path) {
    return QStringLiteral("Liste dosyası okunamadı: %1. Dosyanın izinlerini kontrol edip tekrar dene.")
        .arg(QDir::toNativeSeparators(path));
}

ChannelCatalog CatalogLoader::readM3uFile(const QString& path, qint64 maxBytes) {
    const QFileInfo info(path);
    if (!info.exists()) throw XtreamException(fileMissingMessage(path));
    // The path exists but is not a regular file, for example a folder, so the message speaks of
    // reading and not of a missing file.
    if (!info.isFile()) throw XtreamException(fileUnreadableMessage(path));
    if (info.size() > maxBytes)
        throw XtreamException(QStringLiteral("Liste dosyası çok büyük: %1.").arg(QDir::toNativeSeparators(path)));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw XtreamException(fileUnreadableMessage(path));
    // The file may grow between the size check and the read. Asking for one byte beyond the limit
    // reveals this: with a limit of 100, a result of 101 bytes is refused.
    QByteArray body = f.read(maxBytes + 1);
    if (body.size() > maxBytes)
        throw XtreamException(QStringLiteral("Liste dosyası çok büyük: %1.").arg(QDir::toNativeSeparators(path)));
    const bool startsM3u = M3uParser::withoutLeadingSpace(body).startsWith("#EXTM3U");
    if (!startsM3u && !body.contains("#EXTINF"))
        throw XtreamException(QStringLiteral("Bu dosya geçerli bir M3U listesi değil"));
    // The body is moved into the parser, so the tests that need its bytes must come before this
    // line.
    return M3uParser::parseConsuming(std::move(body));
}

QCoro::Task<ChannelCatalog> CatalogLoader::loadFile(QString path, CatalogLimits limits) {
    // Small lists are read at once; a large one (and a slow disk) on a worker, within the M3U limit.
    const QDeadlineTimer deadline(limits.m3u);
    // A missing file gives size 0 here; the error with its message comes from readM3uFile().
    const qsizetype size = qsizetype(QFileInfo(path).size());
    // The cap is the one for panel answers and not m3uMaxBody, because a file is held in memory
    // whole while a download is parsed in pieces.
    const qint64 maxBytes = limits.xtream.maxBody;
    auto reading = JsonDecode::run(size, [path, maxBytes] { return readM3uFile(path, maxBytes); }, deadline);
    co_return co_await reading;
}

QCoro::Task<ChannelCatalog> CatalogLoader::loadM3u(QPointer<QNetworkAccessManager> http, QString url,
                                                   CatalogLimits limits) {
    // The limit bounds the download and the parsing together. The text is parsed window by window
    // while it arrives (a good answer's only), so memory follows the records, not the text.
    const QDeadlineTimer deadline(limits.m3u);
    // The list's own account (user info, query values) stands in its stream addresses too.
    LogMask::rememberAddress(url);
    // Shared between the download callback and the parsing job, so the parser state lives as long
    // as either of them still holds it.
    auto stream = std::make_shared<M3uStream>();
    auto request = HttpFetch::get(http, QUrl(url), limits.m3u, limits.m3uMaxBody, nullptr,
                                  [stream](int status, QByteArray piece) {
                                      // The body of any other status is dropped, and checkStatus()
                                      // below then throws before the stream is finished.
                                      if (status == 200) stream->feed(piece);
                                  });
    HttpAnswer answer = co_await request;
    checkStatus(answer.status);
    // Most of the parsing is done by now; this job finishes the stream and applies the validity
    // test. It gets the deadline set at the start, so if the download took 30 of the default 40
    // seconds, 10 remain.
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
    // The lambda only supplies a finished task holding an absent value. It captures nothing, so
    // the coroutine does not depend on the temporary lambda object.
    if (source.type != SourceType::xtream)
        return []() -> QCoro::Task<std::optional<AccountInfo>> { co_return std::nullopt; }();
    return accountOf(xtream(source));
}

QCoro::Task<std::optional<AccountInfo>> CatalogLoader::accountOf(XtreamClient client) {
    // The await stands inside the try block, so a failure during the request is caught as well as
    // one raised when it is started. Both end in the absent value below.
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

// Unlike account(), a failed panel request is passed on to the caller, so an empty catalog from an
// M3U or file source can be told from an error.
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
    // The stream id is tested here because it is dereferenced below; reading an absent one would
    // be undefined.
    if (source.type != SourceType::xtream || !channel.streamId())
        return []() -> QCoro::Task<QList<EpgEntry>> { co_return QList<EpgEntry>{}; }();
    return epgOf(xtream(source), *channel.streamId());
}

QCoro::Task<QList<EpgEntry>> CatalogLoader::epgOf(XtreamClient client, qint64 streamId) {
    // Failures are only logged at debug level, so the caller cannot tell them from a channel that
    // has no entries.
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
