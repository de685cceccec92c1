// SPDX-License-Identifier: GPL-3.0-or-later
#include "xtreamcommand.h"

#include "catalogloader.h"
#include "errors.h"
#include "jsonline.h"
#include "passwordprompt.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QTimer>
#include <cstdio>

using namespace velmor;

namespace {

// Turns panel requests and list downloads into coroutines and writes their results to standard
// output. runXtreamCommand checks the arguments, gets the password and picks one printing
// coroutine; runM3uUrl loads a list and hands it to the caller's print function. Both end in
// runOnLoop, which turns an exception into a sentence on standard error and exit code 1. The
// network manager sits on the stack of the calling function, which works because runOnLoop returns
// only after the event loop has ended.
const char* const kXtreamUsage = "usage: velmor-catalog xtream SERVER USER live|movies|series|account|login\n"
                                 "       velmor-catalog xtream SERVER USER epg|vod-info|series-info ID\n"
                                 "       (the password is read from VELMOR_PASSWORD, else asked for)\n";

void write(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// Turns a time into Unix seconds; an absent time stays absent and so is written as null.
std::optional<qint64> secs(const std::optional<QDateTime>& t) {
    return t ? std::optional<qint64>(t->toSecsSinceEpoch()) : std::nullopt;
}

// Gives panel categories a shorter record than the m3u command prints: displayKey and searchKey
// are left out.
JsonLine categoryLine(const Category& c) {
    JsonLine j;
    j.add("kind", "category")
        .add("id", c.id())
        .add("name", c.name())
        .add("count", c.count())
        .add("prefix", c.prefix())
        .add("displayName", c.displayName())
        .add("isAdult", c.isAdult());
    return j;
}

// Shared by the account and login commands, so both print the same fields whichever request was
// made.
JsonLine accountLine(const AccountInfo& a) {
    JsonLine j;
    j.add("status", a.status)
        .add("expiresAt", secs(a.expiresAt))
        .add("maxConnections", a.maxConnections)
        .add("activeConnections", a.activeConnections)
        .add("isTrial", a.isTrial)
        .add("expired", a.expired());
    return j;
}

// Takes the client by value so that the coroutine frame owns a copy across the wait. Nothing is
// written until the whole catalog has arrived, so a failed load leaves standard output empty.
QCoro::Task<void> printLive(XtreamClient x) {
    auto load = x.loadLive();
    ChannelCatalog c = co_await load;
    for (const auto& cat : c.categories)
        write(categoryLine(*cat).line());
    printAndRelease(c.items, [](const Channel& channel) {
        const Channel* ch = &channel;
        JsonLine j;
        j.add("kind", "channel")
            .add("id", ch->id())
            .add("number", ch->number())
            .add("name", ch->name())
            .add("displayName", ch->displayName())
            .add("quality", ch->quality())
            .add("logo", ch->logo())
            .add("categoryId", ch->categoryId())
            .add("url", ch->url())
            .add("streamId", ch->streamId())
            .add("addedAt", secs(ch->addedAt()));
        write(j.line());
    });
}

// Goes through the same steps as printLive, except that the client has to build each movie's
// address from its record.
QCoro::Task<void> printMovies(XtreamClient x) {
    auto load = x.loadMovies();
    MovieCatalog c = co_await load;
    for (const auto& cat : c.categories)
        write(categoryLine(*cat).line());
    // Capturing x by reference holds because printAndRelease calls the lambda right here, with no
    // suspension in between.
    printAndRelease(c.items, [&x](const Movie& movie) {
        const Movie* m = &movie;
        JsonLine j;
        j.add("kind", "movie")
            .add("id", m->id())
            .add("streamId", m->streamId())
            .add("name", m->name())
            .add("displayName", m->displayName())
            .add("year", m->year())
            .add("quality", m->quality())
            .add("poster", m->poster())
            .add("rating", m->rating())
            .add("categoryId", m->categoryId())
            .add("containerExtension", m->containerExtension())
            .add("addedAt", secs(m->addedAt()))
            .add("url", x.movieUrl(*m));
        write(j.line());
    });
}

// Prints the series without their episodes; the seriesId written here is the ID that the
// series-info command takes.
QCoro::Task<void> printSeries(XtreamClient x) {
    auto load = x.loadSeries();
    SeriesCatalog c = co_await load;
    for (const auto& cat : c.categories)
        write(categoryLine(*cat).line());
    printAndRelease(c.items, [](const Series& series) {
        const Series* s = &series;
        JsonLine j;
        j.add("kind", "series")
            .add("id", s->id())
            .add("seriesId", s->seriesId())
            .add("name", s->name())
            .add("displayName", s->displayName())
            .add("year", s->year())
            .add("quality", s->quality())
            .add("cover", s->cover())
            .add("rating", s->rating())
            .add("plot", s->plot())
            .add("genre", s->genre())
            .add("releaseYear", s->releaseYear())
            .add("categoryId", s->categoryId())
            .add("lastModified", secs(s->lastModified()));
        write(j.line());
    });
}

// The flag only picks the request; both answers arrive as the same kind of record.
QCoro::Task<void> printAccount(XtreamClient x, bool login) {
    auto request = login ? x.authenticate() : x.account();
    const AccountInfo a = co_await request;
    write(accountLine(a).line());
}

// Writes one line for each programme, with its times as Unix seconds. An empty guide prints
// nothing and still ends with code 0.
QCoro::Task<void> printEpg(XtreamClient x, qint64 streamId) {
    auto request = x.shortEpg(streamId);
    const QList<EpgEntry> list = co_await request;
    for (const EpgEntry& e : list) {
        JsonLine j;
        j.add("title", e.title).add("start", e.start.toSecsSinceEpoch()).add("end", e.end.toSecsSinceEpoch());
        write(j.line());
    }
}

QCoro::Task<void> printVodInfo(XtreamClient x, qint64 streamId) {
    // Only the stream id is known here, so the other fields are left blank to form the Movie that
    // movieInfo takes.
    const Movie movie(streamId, QString(), std::nullopt, std::nullopt, QString());
    auto request = x.movieInfo(movie);
    const MovieInfo m = co_await request;
    JsonLine j;
    j.add("plot", m.plot)
        .add("cast", m.cast)
        .add("director", m.director)
        .add("genre", m.genre)
        .add("releaseDate", m.releaseDate)
        .add("duration", m.duration)
        .add("backdrop", m.backdrop)
        .add("image", m.image);
    write(j.line());
}

QCoro::Task<void> printSeriesInfo(XtreamClient x, qint64 seriesId) {
    // As with movies, a bare record carries the id into the request.
    const Series series(seriesId, QString(), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                        std::nullopt, QString());
    auto request = x.seriesInfo(series);
    const SeriesInfo info = co_await request;
    // Built by hand because JsonLine writes objects only. The comma goes in once something follows
    // the bracket, so seasons 1 and 2 give [1,2] and no seasons give [].
    QByteArray seasons = "[";
    for (int s : info.seasons())
        seasons += (seasons.size() > 1 ? "," : "") + QByteArray::number(s);
    seasons += ']';
    JsonLine head;
    head.add("plot", info.plot)
        .add("cast", info.cast)
        .add("genre", info.genre)
        .add("backdrop", info.backdrop)
        .addRaw("seasons", seasons);
    write(head.line());
    // Episodes follow the head line season by season, in the same order as the seasons array in
    // it.
    for (int s : info.seasons()) {
        for (const Episode& e : info.episodesOf(s)) {
            JsonLine j;
            j.add("id", e.id)
                .add("season", e.season)
                .add("episodeNum", e.episodeNum)
                .add("code", e.code())
                .add("title", e.title)
                .add("containerExtension", e.containerExtension)
                .add("plot", e.plot)
                .add("duration", e.duration)
                .add("image", e.image)
                .add("url", x.episodeUrl(e));
            write(j.line());
        }
    }
}

// Runs body on the application's event loop and returns the exit code: 0, or 1 with the user's
// sentence on standard error.
} // namespace

int runOnLoop(std::function<QCoro::Task<void>()> body) {
    // The timer starts the body once exec is running. A body that ends without waiting could
    // otherwise call exit before the loop exists, and exec would then never return.
    QTimer::singleShot(0, qApp, [body = std::move(body)]() {
        // The function is a parameter so that it is kept in the coroutine frame. A captured one
        // would belong to the lambda object, which may be gone while the body is still waiting for
        // the network.
        [](std::function<QCoro::Task<void>()> f) -> QCoro::Task<void> {
            int code = 0;
            try {
                auto task = f();
                co_await task;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n",
                             qPrintable(friendlyError(e, QStringLiteral("Liste yüklenemedi"))));
                code = 1;
            }
            std::fflush(stdout);
            // This makes exec return the code, which runOnLoop passes on to its caller.
            QCoreApplication::exit(code);
        }(body);
    });
    return QCoreApplication::exec();
}

bool isWebAddress(const QString& text) {
    return text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
}

int runXtreamCommand(const QStringList& args) {
    static const QStringList plain{QStringLiteral("live"), QStringLiteral("movies"), QStringLiteral("series"),
                                   QStringLiteral("account"), QStringLiteral("login")};
    static const QStringList withId{QStringLiteral("epg"), QStringLiteral("vod-info"),
                                    QStringLiteral("series-info")};
    // value gives an empty string for a missing argument, so the check below works for any number
    // of arguments.
    const QString command = args.value(2);
    bool idOk = false;
    const qint64 id = args.value(3).toLongLong(&idOk);
    // A plain command takes exactly three arguments, and a command with an id takes four, the last
    // a whole number. Both "live 5" and "epg abc" therefore end in the usage text with code 2.
    if (!((args.size() == 3 && plain.contains(command)) ||
          (args.size() == 4 && withId.contains(command) && idOk))) {
        std::fputs(kXtreamUsage, stderr);
        return 2;
    }
    PlaylistSource source;
    source.type = SourceType::xtream;
    source.url = args[0];
    source.username = args[1];
    // Asked for only after the arguments have passed, so wrong usage does not lead to a prompt.
    source.password = readPassword();

    QNetworkAccessManager nam;
    const XtreamClient x = CatalogLoader(&nam).xtream(source);
    // This lambda is not a coroutine itself: it copies x into the chosen one and returns that
    // task, so nothing depends on its captures later.
    return runOnLoop([x, command, id]() -> QCoro::Task<void> {
        if (command == QLatin1String("live")) return printLive(x);
        if (command == QLatin1String("movies")) return printMovies(x);
        if (command == QLatin1String("series")) return printSeries(x);
        if (command == QLatin1String("account")) return printAccount(x, false);
        if (command == QLatin1String("login")) return printAccount(x, true);
        if (command == QLatin1String("epg")) return printEpg(x, id);
        if (command == QLatin1String("vod-info")) return printVodInfo(x, id);
        return printSeriesInfo(x, id);
    });
}

int runM3uUrl(const QString& url, const std::function<void(ChannelCatalog&)>& print) {
    PlaylistSource source;
    source.type = SourceType::m3u;
    source.url = url;
    QNetworkAccessManager nam;
    // A lower cap than the player's, to see how a list over it is reported.
    CatalogLimits limits;
    // The cap changes only when the variable holds a number above zero: 5 gives 5 * 1024 * 1024 =
    // 5242880 bytes. Otherwise the default limit stays.
    bool capped = false;
    const qint64 capMb = qEnvironmentVariableIntValue("VELMOR_M3U_MAX_MB", &capped);
    if (capped && capMb > 0) limits.m3uMaxBody = capMb * 1024 * 1024;
    const CatalogLoader loader(&nam, limits);
    return runOnLoop([loader, source, print]() -> QCoro::Task<void> {
        // The inner lambda captures nothing and takes copies as parameters, so the loader, the
        // source and the print function live in the coroutine frame while the download is under
        // way.
        return [](CatalogLoader l, PlaylistSource s,
                  std::function<void(ChannelCatalog&)> p) -> QCoro::Task<void> {
            auto load = l.load(s);
            ChannelCatalog c = co_await load;
            p(c);
        }(loader, source, print);
    });
}
