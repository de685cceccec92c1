// SPDX-License-Identifier: GPL-3.0-or-later
#include "voddetailviewmodel.h"

#include "errors.h"
#include "format.h"

namespace velmor::ui {

namespace {
// Fixed notation keeps the decimal even for whole numbers, so 8 gives "8.0". QString::number
// ignores the locale, so the separator is a point whatever the user's language.
QString oneDecimal(double v) {
    return QString::number(v, 'f', 1);
}
} // namespace

VodDetailViewModel::VodDetailViewModel(QObject* parent)
    : QObject(parent) {}

void VodDetailViewModel::setFeed(VodFeed* feed) {
    // Drops every connection from the old feed to this object. Without it, a replaced feed would
    // go on making the screen refresh.
    if (feed_) disconnect(feed_, nullptr, this, nullptr);
    feed_ = feed;
    if (feed_) connect(feed_, &VodFeed::changed, this, &VodDetailViewModel::changed);
}

void VodDetailViewModel::setSeries(bool series) {
    if (series == series_) return;
    series_ = series;
    fetch();
}

void VodDetailViewModel::setItemId(const QString& id) {
    if (id == id_) return;
    id_ = id;
    // The picked season belongs to the previous item. It is cleared before fetch() emits, so
    // season() falls back to its own choice for the new one.
    picked_.reset();
    fetch();
}

// Looked up in the current snapshot on each call and not cached, so a rebuilt library is seen at
// once. Null without a feed, in series mode or for an unknown id. As seriesItem() tests the
// opposite mode, at most one of the two is non-null, and the getters below rely on that to tell
// movie from series.
Ptr<Movie> VodDetailViewModel::movie() const {
    return feed_ && !series_ ? feed_->snapshot().movies->byId(id_) : nullptr;
}
Ptr<Series> VodDetailViewModel::seriesItem() const {
    return feed_ && series_ ? feed_->snapshot().series->byId(id_) : nullptr;
}
bool VodDetailViewModel::found() const {
    return series_ ? bool(seriesItem()) : bool(movie());
}

// Clears the old details, announces the empty state, then starts a request whose answer arrives
// later through a coroutine. An item missing from the library ends here with loading_ false and no
// request.
void VodDetailViewModel::fetch() {
    // Counted up even when nothing is requested, so an answer still on its way for the previous
    // item no longer matches.
    const int generation = ++generation_;
    movieInfo_.reset();
    seriesInfo_.reset();
    problem_.clear();
    loading_ = found();
    Q_EMIT changed();
    if (!loading_) return;
    QPointer<VodDetailViewModel> self(this);
    if (series_) {
        // The lambda captures nothing and takes all it needs as by-value parameters. Those are
        // copied into the coroutine frame, while captures would live in the lambda object, which
        // is gone when this block ends.
        auto run = [](QPointer<VodDetailViewModel> self, QPointer<VodFeed> feed, Ptr<Series> s,
                      int g) -> QCoro::Task<void> {
            std::optional<SeriesInfo> info;
            QString problem;
            try {
                auto t = feed->seriesInfo(s);
                info = co_await t;
            } catch (const std::exception& e) {
                problem = QStringLiteral("Bölümler yüklenemedi. ") + friendlyError(e, QString());
            }
            // This object may have been deleted or moved to another item during the wait. If item
            // A was requested as generation 5 and the user then opens B as 6, A's late answer
            // carries g = 5 and is dropped, leaving B's loading state alone.
            if (!self || self->generation_ != g) co_return;
            self->seriesInfo_ = std::move(info);
            self->problem_ = problem;
            self->loading_ = false;
            Q_EMIT self->changed();
        };
        // Dropping the task does not cancel it: a QCoro coroutine runs on to its end by itself.
        auto t = run(self, feed_, seriesItem(), generation);
        Q_UNUSED(t);
    } else {
        auto run = [](QPointer<VodDetailViewModel> self, QPointer<VodFeed> feed, Ptr<Movie> m,
                      int g) -> QCoro::Task<void> {
            auto t = feed->movieInfo(m);
            MovieInfo info = co_await t;
            if (!self || self->generation_ != g) co_return;
            self->movieInfo_ = std::move(info);
            self->loading_ = false;
            Q_EMIT self->changed();
        };
        auto t = run(self, feed_, movie(), generation);
        Q_UNUSED(t);
    }
}

QString VodDetailViewModel::title() const {
    if (const auto m = movie()) return m->displayName();
    if (const auto s = seriesItem()) return s->displayName();
    return {};
}

// For a movie, the image from the fetched details wins over the one in the library, so the poster
// can change once they arrive. A series uses its library cover throughout.
QString VodDetailViewModel::poster() const {
    if (const auto m = movie())
        return movieInfo_ && movieInfo_->image ? *movieInfo_->image : m->poster().value_or(QString());
    if (const auto s = seriesItem()) return s->cover().value_or(QString());
    return {};
}

QStringList VodDetailViewModel::facts() const {
    QStringList out;
    if (const auto m = movie()) {
        out.append(QStringLiteral("Film"));
        if (m->year()) out.append(QString::number(*m->year()));
        // Known only from the fetched details, so this entry joins the list on a later changed().
        // The season count of a series does the same.
        if (movieInfo_ && movieInfo_->duration)
            out.append(formatDuration(std::chrono::seconds(*movieInfo_->duration)));
        if (m->rating()) out.append(QStringLiteral("★ ") + oneDecimal(*m->rating()));
    } else if (const auto s = seriesItem()) {
        out.append(QStringLiteral("Dizi"));
        if (s->year()) out.append(QString::number(*s->year()));
        if (seriesInfo_ && !seriesInfo_->seasons().isEmpty())
            out.append(QString::number(seriesInfo_->seasons().size()) + QStringLiteral(" sezon"));
        if (s->rating()) out.append(QStringLiteral("★ ") + oneDecimal(*s->rating()));
    }
    return out;
}

QString VodDetailViewModel::quality() const {
    if (const auto m = movie()) return m->quality().value_or(QString());
    if (const auto s = seriesItem()) return s->quality().value_or(QString());
    return {};
}

bool VodDetailViewModel::favorite() const {
    // Feed calls take a "movie" flag, the inverse of series_.
    return feed_ && found() && feed_->isFavorite(!series_, id_);
}

void VodDetailViewModel::toggleFavorite() {
    if (feed_ && found()) feed_->toggleFavorite(!series_, id_);
}

std::optional<ProgressEntry> VodDetailViewModel::movieEntry() const {
    // A movie's progress is stored under its bare id, whereas episodes use "e" plus their id.
    return feed_ && movie() ? feed_->snapshot().progressOf(id_) : std::nullopt;
}

// Empty until the series details have arrived, because the episode to go on with is chosen from
// them and the last entry saved for this series. The play label, play button, default season and
// highlighted tile all build on it.
std::optional<SeriesResume> VodDetailViewModel::resume() const {
    const auto s = seriesItem();
    if (!s || !seriesInfo_ || !feed_) return std::nullopt;
    return VodResume::forSeries(*seriesInfo_, feed_->snapshot().lastOfSeries(s->seriesId()));
}

bool VodDetailViewModel::resumable() const {
    const auto e = movieEntry();
    return e && e->resumable();
}
double VodDetailViewModel::fraction() const {
    const auto e = movieEntry();
    return e ? e->fraction() : 0.0;
}

QString VodDetailViewModel::playLabel() const {
    if (series_) {
        const auto r = resume();
        return r ? r->label : QStringLiteral("İzle");
    }
    return VodResume::moviePlayLabel(movieEntry());
}

// A movie can play as soon as it is in the library. A series must wait for its episode list.
bool VodDetailViewModel::playEnabled() const {
    return series_ ? resume().has_value() : found();
}

// A movie has no text until its details arrive. A series shows the library's plot meanwhile, and
// keeps it if the details bring none.
QString VodDetailViewModel::plot() const {
    if (movie()) return movieInfo_ ? movieInfo_->plot.value_or(QString()) : QString();
    if (const auto s = seriesItem())
        return seriesInfo_ && seriesInfo_->plot ? *seriesInfo_->plot : s->plot().value_or(QString());
    return {};
}

QVariantList VodDetailViewModel::credits() const {
    QVariantList out;
    // Skips absent and empty texts, so no label stands without a value.
    const auto add = [&](const char* label, const std::optional<QString>& text) {
        if (text && !text->isEmpty())
            out.append(QVariantMap{{QStringLiteral("label"), QString::fromUtf8(label)},
                                   {QStringLiteral("text"), *text}});
    };
    if (movie() && movieInfo_) {
        add("Tür", movieInfo_->genre);
        add("Oyuncular", movieInfo_->cast);
        add("Yönetmen", movieInfo_->director);
    } else if (const auto s = seriesItem()) {
        add("Tür", seriesInfo_ && seriesInfo_->genre ? seriesInfo_->genre : s->genre());
        if (seriesInfo_) add("Oyuncular", seriesInfo_->cast);
    }
    return out;
}

QVariantList VodDetailViewModel::seasons() const {
    QVariantList out;
    // With fewer than two seasons there is nothing to choose, so the list stays empty. season()
    // still returns the single one.
    if (!seriesInfo_ || seriesInfo_->seasons().size() < 2) return out;
    for (const int n : seriesInfo_->seasons())
        out.append(QVariantMap{{QStringLiteral("number"), n},
                               {QStringLiteral("label"), QStringLiteral("Sezon ") + QString::number(n)}});
    return out;
}

// The user's pick wins, then the season of the episode to resume, then the first. With no pick and
// a resume point in season 2, the screen opens on 2. Returns 0 while no seasons are known.
int VodDetailViewModel::season() const {
    if (!seriesInfo_ || seriesInfo_->seasons().isEmpty()) return 0;
    if (picked_) return *picked_;
    if (const auto r = resume()) return r->episode.season;
    return seriesInfo_->seasons().first();
}

QVariantList VodDetailViewModel::episodes() const {
    QVariantList out;
    if (!seriesInfo_ || !feed_) return out;
    // Worked out once before the loop, as it is the same for every tile.
    const auto r = resume();
    for (const Episode& e : seriesInfo_->episodesOf(season())) {
        // Episode progress has the prefix "e", so id 42 is looked up as "e42" and cannot meet
        // movie 42. playEpisode() must build the same key.
        const auto entry = feed_->snapshot().progressOf(QStringLiteral("e") + e.id);
        const bool watched = VodResume::watched(entry);
        QStringList line{QStringLiteral("Bölüm ") + QString::number(e.episodeNum)};
        if (e.duration) line.append(formatDuration(std::chrono::seconds(*e.duration)));
        if (watched) line.append(QStringLiteral("İzlendi"));
        // A watched episode reports fraction 0 in place of its stored progress, and the watched
        // flag speaks for it. At most the resume episode is highlighted.
        out.append(QVariantMap{{QStringLiteral("id"), e.id},
                               {QStringLiteral("code"), e.code()},
                               {QStringLiteral("line"), line.join(QStringLiteral(" · "))},
                               {QStringLiteral("title"), e.title},
                               {QStringLiteral("plot"), e.plot.value_or(QString())},
                               {QStringLiteral("image"), e.image.value_or(QString())},
                               {QStringLiteral("fraction"), entry && !watched ? entry->fraction() : 0.0},
                               {QStringLiteral("watched"), watched},
                               {QStringLiteral("highlighted"), r && r->episode.id == e.id}});
    }
    return out;
}

void VodDetailViewModel::play() {
    if (series_) {
        if (const auto r = resume()) playFrom(r->episode, r->start);
        return;
    }
    const auto m = movie();
    if (!m || !feed_) return;
    const auto e = movieEntry();
    // The list must be in the feed before playRequested is emitted, because the player session
    // takes it from there when it starts. The stored position counts only while the entry is
    // resumable; otherwise play starts at 0.
    feed_->setPending({VodResume::movieRequest(*m, movieInfo_, feed_->movieUrl(*m))},
                      e && e->resumable() ? e->position : std::chrono::seconds(0));
    Q_EMIT playRequested();
}

void VodDetailViewModel::playFromStart() {
    const auto m = movie();
    if (!m || !feed_) return;
    feed_->setPending({VodResume::movieRequest(*m, movieInfo_, feed_->movieUrl(*m))},
                      std::chrono::seconds(0));
    Q_EMIT playRequested();
}

void VodDetailViewModel::playEpisode(const QString& episodeId) {
    if (!seriesInfo_ || !feed_) return;
    // Searches all seasons, not just the one shown. An unknown id does nothing.
    for (const Episode& e : VodResume::allEpisodes(*seriesInfo_))
        if (e.id == episodeId) {
            const auto entry = feed_->snapshot().progressOf(QStringLiteral("e") + e.id);
            playFrom(e, entry && entry->resumable() ? entry->position : std::chrono::seconds(0));
            return;
        }
}

void VodDetailViewModel::playFrom(const Episode& episode, std::chrono::seconds start) {
    const auto s = seriesItem();
    if (!s || !seriesInfo_ || !feed_) return;
    // The URL callback holds its own guarded pointer and gives an empty string if the feed is gone
    // when it is called.
    QPointer<VodFeed> feed = feed_;
    feed_->setPending(
        VodResume::playListFrom(*seriesInfo_, *s, episode,
                                [feed](const Episode& e) { return feed ? feed->episodeUrl(e) : QString(); }),
        start);
    Q_EMIT playRequested();
}

} // namespace velmor::ui
