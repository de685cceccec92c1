// SPDX-License-Identifier: GPL-3.0-or-later
#include "guideloader.h"

#include "errors.h"
#include "httpfetch.h"
#include "xtreamclient.h"

#include <QCoroFuture>
#include <QNetworkAccessManager>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

namespace velmor {

// Turns a playlist's guide addresses into one stored guide file on disk. sourcesOf gathers the
// addresses, isStale compares them and the clock with the file already stored, and refresh
// downloads each address to a temporary file beside it. A worker then runs store, which feeds the
// downloads through one GuideWriter, and refresh opens the result. Paths come from pathOf, so
// stored and refresh meet at the same file for a playlist id.
GuideLoader::GuideLoader(QPointer<QNetworkAccessManager> http, QString folder, GuideLimits limits)
    : http_(std::move(http))
    , folder_(std::move(folder))
    , limits_(limits) {}

QUrl GuideLoader::panelGuideUrl(const PlaylistSource& source) {
    const XtreamClient client(XtreamClient::normalizeServer(source.url), source.username.value_or(QString()),
                              source.password.value_or(QString()), nullptr);
    // The client only builds the address here, hence the null HTTP client; swapping the script
    // name in the path leaves the query as apiUri made it.
    QUrl url = client.apiUri({});
    url.setPath(url.path().replace(QLatin1String("player_api.php"), QLatin1String("xmltv.php")));
    return url;
}

QStringList GuideLoader::sourcesOf(const PlaylistSource& source, const ChannelCatalog& catalog) {
    QStringList out;
    // Trims before comparing, so addresses that differ only in surrounding spaces count once, and
    // the first occurrence keeps its place.
    const auto add = [&out](const QString& url) {
        const QString u = url.trimmed();
        if (!u.isEmpty() && !out.contains(u)) out.append(u);
    };
    if (source.epgUrl) add(*source.epgUrl);
    for (const QString& u : catalog.guideUrls)
        add(u);
    if (source.type == SourceType::xtream) add(panelGuideUrl(source).toString(QUrl::FullyEncoded));
    return out;
}

QString GuideLoader::pathOf(qint64 playlistId) const {
    return folder_ + QStringLiteral("/guide-%1.vguide").arg(playlistId);
}

std::shared_ptr<const GuideFile> GuideLoader::stored(qint64 playlistId) const {
    return GuideFile::open(pathOf(playlistId));
}

bool GuideLoader::isStale(const GuideFile* file, qint64 now, const QStringList& urls) const {
    // The null test must come first, since the later terms read the file. With the default age, a
    // guide fetched at 1,000,000 is stale from 1,043,200 on. A fetch time up to an hour ahead of
    // now is tolerated as clock drift.
    return !file || now - file->fetchedAt() >= limits_.refreshAfterSecs || file->fetchedAt() > now + 3600 ||
           file->sources() != GuideFile::sourcesKey(urls);
}

void GuideLoader::store(const QStringList& files, const QString& path, qint64 now, XmltvLimits limits,
                        quint32 sources) {
    GuideWriter writer(path, now);
    // about 230 bytes of XML a programme, ten times less when compressed
    qint64 expected = 0;
    for (const QString& f : files) {
        QFile file(f);
        char magic[2] = {};
        const bool gz = file.open(QIODevice::ReadOnly) && file.read(magic, 2) == 2 && magic[0] == '\x1F' &&
                        magic[1] == '\x8B';
        // 2,300,000 bytes of gzip count as 23,000,000 of XML, which gives 100,000 programmes. A
        // missing file adds 0.
        expected += QFileInfo(f).size() * (gz ? 10 : 1) / 230;
    }
    // This is only a reservation: the cap bounds the memory claimed up front, and the records can
    // still grow past it.
    writer.expect(std::min<qint64>(expected, 8'000'000));
    std::optional<XtreamException> first;
    int read = 0;
    for (const QString& f : files) {
        try {
            XmltvReader::readFile(f, writer, limits);
            ++read;
        } catch (const XtreamException& e) {
            if (!first) first = e;
        }
    }
    // Leaving before commit keeps the previously stored guide in place. The fallback message
    // covers an empty file list, where no failure was recorded.
    if (read == 0) throw first.value_or(XtreamException(XmltvReader::notGuideMessage()));
    writer.commit(now, sources);
}

namespace {
// What the worker hands back: nothing, or the sentence it ended with.
struct StoreResult {
    std::optional<QString> failure;
};
} // namespace

QCoro::Task<std::shared_ptr<const GuideFile>> GuideLoader::refresh(qint64 playlistId, QStringList urls,
                                                                   qint64 now) const {
    QDir().mkpath(folder_);
    const GuideLoader self = *this; // the caller may go away while this waits
    QStringList files;
    std::exception_ptr firstFailure;
    for (int i = 0; i < urls.size(); ++i) {
        const QString file = self.pathOf(playlistId) + QStringLiteral(".download%1").arg(i);
        try {
            auto fetching = HttpFetch::toFile(self.http_, QUrl(urls[i]), self.limits_.download,
                                              self.limits_.maxDownload, file);
            const int status = co_await fetching;
            // toFile returns HTTP error statuses instead of throwing, so a 404 is turned into a
            // failure here and takes the same path as a transport error.
            if (status != 200)
                throw XtreamException(QStringLiteral("Rehber sunucusu şu an yanıt vermiyor. Biraz sonra tekrar dene."));
            files.append(file);
        } catch (const std::exception& e) {
            qDebug().noquote().nospace() << "guide: " << QUrl(urls[i]).adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString()
                                         << ": " << e.what();
            if (!firstFailure) firstFailure = std::current_exception();
            // toFile creates the file before the request goes out, so a failed download can leave
            // a partial one behind.
            QFile::remove(file);
        }
    }
    if (files.isEmpty()) {
        if (firstFailure) std::rethrow_exception(firstFailure);
        throw XtreamException(XmltvReader::notGuideMessage());
    }
    const QString path = self.pathOf(playlistId);
    const XmltvLimits xml = self.limits_.xml;
    // The key covers all requested addresses, failed ones included, so one dead address does not
    // by itself make the new guide stale.
    const quint32 sources = GuideFile::sourcesKey(urls);
    // Everything is captured by value and store is static, so the worker does not depend on the
    // loader's lifetime.
    auto work = QtConcurrent::run([files, path, now, xml, sources]() -> StoreResult {
        try {
            store(files, path, now, xml, sources);
            return {};
        } catch (const XtreamException& e) {
            return {e.message()};
        } catch (const std::exception& e) {
            return {XmltvReader::notGuideMessage()};
        }
    });
    const StoreResult result = co_await work;
    // The downloads are removed before the failure is thrown, so they go on either outcome.
    for (const QString& f : files)
        QFile::remove(f);
    if (result.failure) throw XtreamException(*result.failure);
    co_return GuideFile::open(path);
}

} // namespace velmor
