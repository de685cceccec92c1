// SPDX-License-Identifier: GPL-3.0-or-later
#include "vodbrowsermodel.h"

#include "newestfirst.h"
#include "posterlook.h"
#include "vmetrics.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace velmor::ui {

namespace {

// Reserved values of selected_ for the shortcuts. Any other value is treated as a category id.
const QString kAll = QStringLiteral("__all");
const QString kFav = QStringLiteral("__fav");
const QString kNew = QStringLiteral("__new");
const QString kCont = QStringLiteral("__cont");

struct SortOption {
    const char* key;
    const char* label;
};
// The keys are the values kept in snap_.sort, and the order here is the order of the sort menu. A
// new key also needs a branch in sorted(), or it leaves the list order as "default" does.
constexpr SortOption kSorts[] = {
    {"default", "Liste sırası"},
    {"az", "A-Z"},
    {"new", "Yeni eklenen"},
    {"rating", "Puan"},
};

// The cast is unchecked: the item must really be a Movie, so callers choose between this and
// asSeries by the current kind.
const Movie& asMovie(const LibraryItem& item) {
    return static_cast<const Movie&>(item);
}
const Series& asSeries(const LibraryItem& item) {
    return static_cast<const Series&>(item);
}

// A list of pointers to Movie or Series does not convert to a list of base pointers, so the
// pointers are copied one by one in the same order.
template <class T> QList<Ptr<LibraryItem>> widen(const QList<Ptr<T>>& list) {
    QList<Ptr<LibraryItem>> out;
    out.reserve(list.size());
    for (const auto& item : list)
        out.append(item);
    return out;
}

std::optional<double> ratingOf(const LibraryItem& item, bool movies) {
    return movies ? asMovie(item).rating() : asSeries(item).rating();
}
std::optional<int> yearOf(const LibraryItem& item, bool movies) {
    return movies ? asMovie(item).year() : asSeries(item).year();
}
// A record's time as a number (kNoTime when absent), for the newest-first orders.
qint64 addedMsOf(const LibraryItem& item, bool movies) {
    // Movies are dated by when they were added and series by their last modification, which is why
    // the series wording speaks of new episodes.
    return movies ? asMovie(item).addedAtMsecs() : asSeries(item).lastModifiedMsecs();
}
std::optional<QString> imageOf(const LibraryItem& item, bool movies) {
    return movies ? asMovie(item).poster() : asSeries(item).cover();
}

QString categoryLabel(const Category& c) {
    // Prefix "TR" and name "Aksiyon" give "TR · Aksiyon"; without a prefix the name stands alone.
    return c.prefix() ? *c.prefix() + QStringLiteral(" · ") + c.displayName() : c.displayName();
}

} // namespace

VodBrowserModel::VodBrowserModel(QObject* parent)
    : QAbstractListModel(parent) {
    debounce_.setSingleShot(true);
    debounce_.setInterval(kDebounceMs);
    // The typed text becomes the query when typing has paused for kDebounceMs, so the library is
    // not searched anew for every letter.
    connect(&debounce_, &QTimer::timeout, this, [this] {
        query_ = searchText_;
        Q_EMIT searchChanged();
        rebuild();
    });
    relayout();
    // The counter rises with each reset or change of the rows, so a binding that reads it is
    // evaluated again when they change.
    const auto bump = [this] {
        ++revision_;
        Q_EMIT revisionChanged();
    };
    connect(this, &QAbstractItemModel::modelReset, this, bump);
    connect(this, &QAbstractItemModel::dataChanged, this, bump);
    connect(this, &QAbstractItemModel::rowsInserted, this, bump);
    connect(this, &QAbstractItemModel::rowsRemoved, this, bump);
}

// The row cache is not cleared here: computeRows decides from the library pointer and its key
// whether the cached rows still fit the new snapshot.
void VodBrowserModel::setSnapshot(VodSnapshot snapshot) {
    snap_ = std::move(snapshot);
    rebuild();
}

int VodBrowserModel::columnsFor(double width) {
    constexpr double step = VMetrics::kCardTargetWidth + VMetrics::kGridGap;
    // A row of n cards has n - 1 gaps, so one gap is added to the width before dividing. Rounding
    // up keeps cards at or below the target width, apart from the clamp. If the target were 150
    // and the gap 10, a width of 640 would give 650 / 160 = 4.06, thus 5 columns.
    const int c = int(std::ceil((width + VMetrics::kGridGap) / step));
    return std::clamp(c, kMinColumns, kMaxColumns);
}

void VodBrowserModel::relayout() {
    const double w = std::max(0.0, gridWidth_);
    columns_ = columnsFor(w);
    // What the gaps leave is shared equally: 640 wide with 5 columns and gaps of 10 leaves 600, so
    // 120 each. The lower bound of 0 covers a grid narrower than its gaps, such as one not yet
    // laid out.
    cellWidth_ = std::max(0.0, (w - (columns_ - 1) * VMetrics::kGridGap) / columns_);
    cellHeight_ = PosterLook::cardHeight(textScale_, cellWidth_);
    Q_EMIT gridChanged();
}

void VodBrowserModel::setGridWidth(double width) {
    // qFuzzyCompare does not work when a value is 0, and a width can be 0, so both sides are
    // shifted by 1.
    if (qFuzzyCompare(width + 1, gridWidth_ + 1)) return;
    gridWidth_ = width;
    relayout();
}

void VodBrowserModel::setTextScale(double scale) {
    // A scale of 0 or less is ignored and the last valid one stays in use.
    if (scale <= 0 || qFuzzyCompare(scale, textScale_)) return;
    textScale_ = scale;
    relayout();
}

void VodBrowserModel::setKind(int kind) {
    // Any value other than Series is taken as Movies.
    kind = kind == Series ? Series : Movies;
    if (kind == kind_) return;
    kind_ = kind;
    // The cached rows belong to the other library and must not be applied under the new kind.
    cache_.clear();
    cacheKey_.clear();
    Q_EMIT kindChanged();
    rebuild();
}

QString VodBrowserModel::title() const {
    return isMovies() ? QStringLiteral("Filmler") : QStringLiteral("Diziler");
}

bool VodBrowserModel::reloading() const {
    const bool loading = isMovies() ? snap_.moviesLoading : snap_.seriesLoading;
    // True when old content stays on view during a load. The first load, with an empty library, is
    // shown by the Loading body instead.
    return loading && !libraryEmpty();
}

qsizetype VodBrowserModel::libraryLength() const {
    return isMovies() ? snap_.movies->length() : snap_.series->length();
}
bool VodBrowserModel::libraryEmpty() const {
    return libraryLength() == 0;
}
const QStringList& VodBrowserModel::favorites() const {
    return isMovies() ? snap_.favoriteMovies : snap_.favoriteSeries;
}

Ptr<LibraryItem> VodBrowserModel::byId(const QString& id) const {
    if (isMovies()) return snap_.movies->byId(id);
    return snap_.series->byId(id);
}

bool VodBrowserModel::visible(const Ptr<LibraryItem>& item) const {
    // Accepts null so that the result of byId can be passed on without a check of its own.
    if (!item) return false;
    return isMovies() ? snap_.movies->visible(asMovie(*item), snap_.adult)
                      : snap_.series->visible(asSeries(*item), snap_.adult);
}

void VodBrowserModel::setSearchText(const QString& text) {
    if (text == searchText_) return;
    searchText_ = text;
    debounce_.stop();
    // Clearing takes effect at once, while other text waits for the timer. Until it fires, query_
    // keeps the previous query, and the rebuild below still works with that one.
    if (text.isEmpty())
        query_.clear();
    else
        debounce_.start();
    Q_EMIT searchChanged();
    rebuild();
}

void VodBrowserModel::setSearchFocused(bool focused) {
    if (focused == searchFocused_) return;
    searchFocused_ = focused;
    Q_EMIT searchChanged();
    rebuild();
}

void VodBrowserModel::cancelSearch() {
    searchFocused_ = false;
    // Returns early when the text is already empty, so the signal and the rebuild that follow are
    // needed for a search that was merely focused.
    setSearchText(QString());
    Q_EMIT searchChanged();
    rebuild();
}

void VodBrowserModel::pickCategoryChip(const QString& id) {
    // Set before the search is cancelled, because the rebuild in cancelSearch then lists the
    // chosen category.
    selected_ = id;
    cancelSearch();
}

void VodBrowserModel::select(const QString& id) {
    if (id.isEmpty() || id == selected_) return;
    selected_ = id;
    rebuild();
}

void VodBrowserModel::retry() {
    Q_EMIT retryRequested();
}

QString VodBrowserModel::searchHint() const {
    return QString::number(libraryLength()) +
           (isMovies() ? QStringLiteral(" filmde ara") : QStringLiteral(" dizide ara"));
}

QString VodBrowserModel::shortcutLabel(const QString& id) const {
    if (id == kAll) return isMovies() ? QStringLiteral("Tüm filmler") : QStringLiteral("Tüm diziler");
    if (id == kFav) return QStringLiteral("Favoriler");
    if (id == kNew)
        return isMovies() ? QStringLiteral("Son eklenenler") : QStringLiteral("Yeni bölüm gelenler");
    if (id == kCont) return QStringLiteral("Devam et");
    // Empty for an id that is no shortcut; selectionLabel relies on this to go on to the
    // categories.
    return {};
}

QString VodBrowserModel::selectionLabel() const {
    const QString s = shortcutLabel(selected_);
    if (!s.isEmpty()) return s;
    const auto c = isMovies() ? snap_.movies->category(selected_) : snap_.series->category(selected_);
    // The selected id may be unknown to the current library, for example after a change of kind,
    // and then gets this general label.
    return c ? categoryLabel(**c) : QStringLiteral("Kategori");
}

QVariantList VodBrowserModel::shortcutChips() const {
    QVariantList out;
    const auto add = [&](const QString& id, const char* icon, bool accent) {
        // The current selection gets no chip, as it is already shown.
        if (id == selected_) return;
        out.append(QVariantMap{{QStringLiteral("id"), id},
                               {QStringLiteral("label"), shortcutLabel(id)},
                               {QStringLiteral("icon"), QString::fromLatin1(icon)},
                               {QStringLiteral("accent"), accent}});
    };
    const auto cont = snap_.continueWatching();
    // An entry with a series id is an episode's progress and one without is a movie's, so the chip
    // appears just for progress of the current kind.
    const bool hasCont = std::any_of(cont.begin(), cont.end(), [&](const ProgressEntry& e) {
        return isMovies() ? !e.seriesId.has_value() : e.seriesId.has_value();
    });
    if (hasCont) add(kCont, "play_circle", false);
    if (!favorites().isEmpty()) add(kFav, "star", true);
    // Asks for one item merely to learn whether there are any; recent() caches the full list, so
    // later calls reuse it.
    if (!recent(1).isEmpty()) add(kNew, "fiber_new", false);
    return out;
}

QVariantList VodBrowserModel::sheetShortcuts() const {
    QVariantList out;
    const auto add = [&](const QString& id, const char* icon, qsizetype count) {
        out.append(QVariantMap{{QStringLiteral("id"), id},
                               {QStringLiteral("label"), shortcutLabel(id)},
                               {QStringLiteral("icon"), QString::fromLatin1(icon)},
                               {QStringLiteral("count"), qint64(count)}});
    };
    const qsizetype all =
        isMovies() ? snap_.movies->all(snap_.adult).size() : snap_.series->all(snap_.adult).size();
    add(kAll, isMovies() ? "movie" : "video_library", all);
    add(kFav, "star", favorites().size());
    add(kNew, "fiber_new", recent(kRecentCount).size());
    return out;
}

// Produces the structure LibrarySheetModel takes as its groups.
QVariantList VodBrowserModel::sheetGroups() const {
    QVariantList out;
    const auto groups = isMovies() ? snap_.movies->grouped(snap_.adult) : snap_.series->grouped(snap_.adult);
    for (const auto& [name, cats] : groups) {
        QVariantList list;
        for (const auto& c : cats)
            list.append(QVariantMap{{QStringLiteral("id"), c->id()},
                                    {QStringLiteral("label"), c->displayName()},
                                    {QStringLiteral("prefix"), c->prefix().value_or(QString())},
                                    {QStringLiteral("key"), QString::fromLatin1(c->searchKey())},
                                    {QStringLiteral("count"), c->count()}});
        out.append(QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("categories"), list}});
    }
    return out;
}

QString VodBrowserModel::sortMode() const {
    // A stored value that is not in kSorts falls back to "default", so the rest of the class meets
    // known modes.
    for (const auto& s : kSorts)
        if (snap_.sort == QLatin1String(s.key)) return snap_.sort;
    return QStringLiteral("default");
}

QString VodBrowserModel::sortTip() const {
    const QString mode = sortMode();
    for (const auto& s : kSorts)
        if (mode == QLatin1String(s.key)) return QStringLiteral("Sıralama · ") + QString::fromUtf8(s.label);
    return {};
}

QVariantList VodBrowserModel::sortOptions() const {
    QVariantList out;
    for (const auto& s : kSorts)
        out.append(QVariantMap{{QStringLiteral("key"), QString::fromLatin1(s.key)},
                               {QStringLiteral("label"), QString::fromUtf8(s.label)}});
    return out;
}

void VodBrowserModel::chooseSort(const QString& key) {
    // Changed in the held snapshot right away, so the new order shows without waiting for the next
    // one. The callback, if set, passes the choice on.
    snap_.sort = key;
    cache_.clear();
    cacheKey_.clear();
    if (onSortChosen) onSortChosen(key);
    rebuild();
}

QString VodBrowserModel::emptyText() const {
    if (selected_ == kFav) return QStringLiteral("Henüz favori yok.\nAfişe sağ tıklayarak ekleyebilirsin.");
    return QStringLiteral("Burada içerik yok.");
}
QString VodBrowserModel::emptyIcon() const {
    return selected_ == kFav ? QStringLiteral("star_border") : QStringLiteral("movie");
}

QString VodBrowserModel::scrollKey() const {
    // Each kind and selection gets its own key, such as "vod-movies-__fav".
    return QStringLiteral("vod-") + (isMovies() ? QStringLiteral("movies") : QStringLiteral("series")) +
           QLatin1Char('-') + selected_;
}

QList<Ptr<LibraryItem>> VodBrowserModel::recent(int n) const {
    const void* lib = isMovies() ? static_cast<const void*>(snap_.movies.get()) : snap_.series.get();
    // The newest items are computed again when the library object or the adult switch differs from
    // the last call. The pointer serves as the library's identity and is compared, not
    // dereferenced.
    if (recentLibrary_ != lib || recentAdult_ != snap_.adult) {
        const bool movies = isMovies();
        recent_ = newestFirst(
            movies ? widen(snap_.movies->all(snap_.adult)) : widen(snap_.series->all(snap_.adult)),
            [movies](const LibraryItem& i) { return addedMsOf(i, movies); }, kRecentCount);
        recentLibrary_ = lib;
        recentAdult_ = snap_.adult;
    }
    // The cache holds at most kRecentCount items, so a larger n returns no more than that.
    return recent_.mid(0, n);
}

// The sorts are stable, so items that compare equal keep the library's order. In mode "default"
// the list is returned as it came.
QList<Ptr<LibraryItem>> VodBrowserModel::sorted(QList<Ptr<LibraryItem>> list) const {
    const QString mode = sortMode();
    const bool movies = isMovies();
    if (mode == QLatin1String("az")) {
        std::stable_sort(list.begin(), list.end(), [](const Ptr<LibraryItem>& a, const Ptr<LibraryItem>& b) {
            return a->searchKey() < b->searchKey();
        });
    } else if (mode == QLatin1String("rating")) {
        std::stable_sort(list.begin(), list.end(), [&](const Ptr<LibraryItem>& a, const Ptr<LibraryItem>& b) {
            // A missing rating counts as 0, which puts unrated items behind those with a positive
            // rating.
            return ratingOf(*a, movies).value_or(0) > ratingOf(*b, movies).value_or(0);
        });
    } else if (mode == QLatin1String("new")) {
        std::stable_sort(list.begin(), list.end(), [&](const Ptr<LibraryItem>& a, const Ptr<LibraryItem>& b) {
            return addedMsOf(*a, movies) > addedMsOf(*b, movies);
        });
    }
    return list;
}

// All items and plain categories go through sorted(). Favourites, recent and continue-watching
// items skip it and keep the order of their own source, whatever sort is chosen.
QList<Ptr<LibraryItem>> VodBrowserModel::itemsOf(const QString& id) const {
    if (id == kAll)
        return sorted(isMovies() ? widen(snap_.movies->all(snap_.adult))
                                 : widen(snap_.series->all(snap_.adult)));
    QList<Ptr<LibraryItem>> out;
    if (id == kFav) {
        // Favourites of a category that is hidden or adult while adult content is off stay out.
        for (const QString& fid : favorites())
            if (auto item = byId(fid); visible(item)) out.append(item);
        return out;
    }
    if (id == kNew) return recent(kRecentCount);
    if (id == kCont) {
        // One cell per movie or per series, whatever the number of its episodes with progress.
        QSet<QString> seen;
        for (const ProgressEntry& e : snap_.continueWatching()) {
            Ptr<LibraryItem> item;
            if (isMovies() && !e.seriesId)
                item = byId(e.key);
            else if (!isMovies() && e.seriesId)
                item = byId(QStringLiteral("s") + QString::number(*e.seriesId));
            // The test for visibility comes first because it also rejects null, so the id is read
            // from an existing item. Of several episodes of one series, the first in the list sets
            // the cell's place.
            if (!visible(item) || seen.contains(item->id())) continue;
            seen.insert(item->id());
            out.append(item);
        }
        return out;
    }
    const auto raw = isMovies() ? widen(snap_.movies->inCategory(id)) : widen(snap_.series->inCategory(id));
    const bool hiddenLib = isMovies() ? snap_.movies->isHidden(id) : snap_.series->isHidden(id);
    // A category that is hidden while still selected lists nothing.
    if (!hiddenLib) out = raw;
    return sorted(out);
}

void VodBrowserModel::computeRows() {
    const void* lib = isMovies() ? static_cast<const void*>(snap_.movies.get()) : snap_.series.get();
    const int hidden = isMovies() ? snap_.hiddenMovieCategories : snap_.hiddenSeriesCategories;
    // Joins what the rows depend on besides the library itself: selection "__all", sort "az", a
    // hidden value of 3, adult off and 12 favourites give "__all|az|3|0|12".
    const QString key = selected_ + QLatin1Char('|') + sortMode() + QLatin1Char('|') +
                        QString::number(hidden) + QLatin1Char('|') + QString::number(int(snap_.adult)) +
                        QLatin1Char('|') + QString::number(favorites().size());
    // Continue watching is worked out each time, because progress changes are not part of the key.
    if (selected_ != kCont && lib == cacheLibrary_ && key == cacheKey_) {
        applyRows(cache_);
        return;
    }
    cache_ = itemsOf(selected_);
    cacheKey_ = key;
    cacheLibrary_ = lib;
    applyRows(cache_);
}

void VodBrowserModel::computeSearch() {
    // Cleared first, since each path below sets just what applies to it and old chips or texts
    // would remain.
    categoryChips_.clear();
    resultsText_.clear();
    resultsIcon_.clear();
    const QString q = query_.trimmed();
    // With the search open but nothing typed, a hint takes the place of results and the rows are
    // emptied.
    if (q.isEmpty()) {
        resultsIcon_ = QStringLiteral("search");
        resultsText_ = (isMovies() ? QStringLiteral("Film") : QStringLiteral("Dizi")) +
                       QStringLiteral(" adı yaz.\nTürkçe karakter şart değil.");
        applyRows({});
        return;
    }
    const QSet<QString> fav(favorites().begin(), favorites().end());
    QList<Ptr<Category>> cats;
    QList<Ptr<LibraryItem>> items;
    if (isMovies()) {
        cats = snap_.movies->searchCategories(q, snap_.adult);
        items = widen(snap_.movies->search(q, snap_.adult, fav));
    } else {
        cats = snap_.series->searchCategories(q, snap_.adult);
        items = widen(snap_.series->search(q, snap_.adult, fav));
    }
    if (cats.isEmpty() && items.isEmpty()) {
        resultsIcon_ = QStringLiteral("search_off");
        resultsText_ = QLatin1Char('"') + q + QStringLiteral("\" için sonuç yok");
    }
    for (const auto& c : cats)
        categoryChips_.append(QVariantMap{{QStringLiteral("id"), c->id()},
                                          {QStringLiteral("text"), categoryLabel(*c) + QStringLiteral("  ") +
                                                                       QString::number(c->count())}});
    applyRows(std::move(items));
}

void VodBrowserModel::applyRows(QList<Ptr<LibraryItem>> rows) {
    // The same list again (a favourite or a progress change): cells are kept and only refreshed.
    if (rows.size() == rows_.size() && std::equal(rows.begin(), rows.end(), rows_.begin())) {
        // No roles are named, which makes views read them all again, favourite mark and progress
        // included.
        if (!rows_.isEmpty()) Q_EMIT dataChanged(index(0), index(int(rows_.size()) - 1));
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// The order of the tests matters. A list without a panel gets its explanation before loading or
// errors are considered. Loading and errors take over just when the library is empty, so a failed
// reload leaves the existing items browsable.
void VodBrowserModel::decideBody() {
    bodyIcon_.clear();
    bodyText_.clear();
    const bool loading = isMovies() ? snap_.moviesLoading : snap_.seriesLoading;
    const QString& error = isMovies() ? snap_.moviesError : snap_.seriesError;
    if (!snap_.panel) {
        body_ = BrowserBody::Message;
        bodyIcon_ = QStringLiteral("info");
        bodyText_ = title() + QStringLiteral(
                                  " yalnızca Xtream (kullanıcı adı + şifre) ile eklenen listelerde görünür.");
    } else if (loading && libraryEmpty()) {
        body_ = BrowserBody::Loading;
    } else if (libraryEmpty() && !error.isEmpty()) {
        body_ = BrowserBody::Problem;
        // The expiry text replaces the load error when the list has expired and such a text is
        // present.
        bodyText_ = snap_.listExpired && !snap_.expiredText.isEmpty() ? snap_.expiredText : error;
    } else if (libraryEmpty()) {
        body_ = BrowserBody::Message;
        bodyIcon_ = QStringLiteral("movie");
        bodyText_ = QStringLiteral("Bu listede ") + title().toLower() + QStringLiteral(" yok.");
    } else {
        body_ = BrowserBody::Browse;
    }
}

// The common end of every change of state. The body is decided first, since rows are shown in
// Browse alone, and stateChanged comes last so that its handlers read finished values.
void VodBrowserModel::rebuild() {
    decideBody();
    if (body_ != BrowserBody::Browse)
        applyRows({});
    else if (searching())
        computeSearch();
    else
        computeRows();
    Q_EMIT stateChanged();
}

std::optional<ProgressEntry> VodBrowserModel::entryFor(const LibraryItem& item) const {
    // A movie's progress is found by its item id, a series' by its series number, which stands for
    // all its episodes.
    return isMovies() ? snap_.progressOf(item.id()) : snap_.lastOfSeries(asSeries(item).seriesId());
}

std::optional<double> VodBrowserModel::progressFor(const LibraryItem& item) const {
    const auto entry = entryFor(item);
    // An entry that cannot be resumed counts as no progress, and the cell then gets 0.
    if (!entry || !entry->resumable()) return std::nullopt;
    return entry->fraction();
}

int VodBrowserModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant VodBrowserModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const LibraryItem& item = *rows_[index.row()];
    const bool movies = isMovies();
    switch (role) {
    case IdRole:
        return item.id();
    case Qt::DisplayRole:
    case TitleRole:
        return item.displayName();
    // Either part may be missing. Year 2019 with rating 7.46 gives "2019  ★ 7.5", as one decimal
    // is kept.
    case SubtitleRole: {
        QStringList parts;
        if (const auto y = yearOf(item, movies)) parts.append(QString::number(*y));
        if (const auto r = ratingOf(item, movies))
            parts.append(QStringLiteral("★ ") + QString::number(*r, 'f', 1));
        return parts.join(QStringLiteral("  "));
    }
    case ImageRole:
        return imageOf(item, movies).value_or(QString());
    case ProgressRole:
        return progressFor(item).value_or(0.0);
    case FavoriteRole:
        return favorites().contains(item.id());
    default:
        return {};
    }
}

QHash<int, QByteArray> VodBrowserModel::roleNames() const {
    return {{IdRole, "itemId"},   {TitleRole, "title"},       {SubtitleRole, "subtitle"},
            {ImageRole, "image"}, {ProgressRole, "progress"}, {FavoriteRole, "favorite"}};
}

QString VodBrowserModel::itemId(int row) const {
    // Empty for a row out of range; open and toggleFavorite use that as their bounds check.
    return row >= 0 && row < rows_.size() ? rows_[row]->id() : QString();
}

void VodBrowserModel::open(int row) {
    const QString id = itemId(row);
    if (id.isEmpty()) return;
    if (isMovies())
        Q_EMIT openMovie(id);
    else
        Q_EMIT openSeries(id);
}

bool VodBrowserModel::toggleFavorite(int row) {
    const QString id = itemId(row);
    if (id.isEmpty()) return false;
    const bool nowFavorite = !favorites().contains(id);
    // Announces the wanted state without changing the favourites here. The mark changes when a
    // snapshot with the new favourites is set.
    Q_EMIT favoriteToggled(id, nowFavorite);
    return nowFavorite;
}

// The ids offered here are the ones runAction understands, so an action must be added in both
// places.
QVariantList VodBrowserModel::menuActions(int row) const {
    if (row < 0 || row >= rows_.size()) return {};
    const auto action = [](const char* id, const char* icon, const QString& label, bool destructive) {
        return QVariantMap{{QStringLiteral("id"), QString::fromLatin1(id)},
                           {QStringLiteral("icon"), QString::fromLatin1(icon)},
                           {QStringLiteral("label"), label},
                           {QStringLiteral("destructive"), destructive}};
    };
    const LibraryItem& item = *rows_[row];
    QVariantList out{action("details", "info", QStringLiteral("Ayrıntılar"), false)};
    if (favorites().contains(item.id()))
        out.append(action("favorite", "star_border", QStringLiteral("Favorilerden çıkar"), false));
    else
        out.append(action("favorite", "star", QStringLiteral("Favorilere ekle"), false));
    const auto entry = entryFor(item);
    // An entry already dismissed stays resumable but is not offered for removal again.
    if (entry && entry->resumable() && !entry->dismissed)
        out.append(
            action("dismiss", "remove_circle_outline", QStringLiteral("\"Devam et\"ten kaldır"), true));
    return out;
}

QString VodBrowserModel::runAction(int row, const QString& action) {
    if (row < 0 || row >= rows_.size()) return {};
    // A copy of the pointer and not a reference into rows_, because a handler of the favourite
    // signal may replace the rows before the name is read.
    const Ptr<LibraryItem> item = rows_[row];
    if (action == QLatin1String("details")) {
        open(row);
        return {};
    }
    if (action == QLatin1String("favorite"))
        return toggleFavorite(row) ? item->displayName() + QStringLiteral(" favorilere eklendi")
                                   : QStringLiteral("Favorilerden çıkarıldı");
    if (action == QLatin1String("dismiss")) {
        if (const auto entry = entryFor(*item))
            Q_EMIT dismissRequested(entry->key, entry->seriesId.value_or(-1));
        return QStringLiteral("\"Devam et\"ten kaldırıldı");
    }
    return {};
}

} // namespace velmor::ui
