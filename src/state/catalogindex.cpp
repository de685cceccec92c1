// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogindex.h"

#include "library.h"
#include "naming.h"
#include "parallelparts.h"

#include <QDebug>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cstring>

namespace velmor {

namespace {
// Turns an immutable channel catalog into lookup tables and answers the list, search and label
// queries of the screens from them. A Built holds what depends on the catalog alone; adopt swaps
// it in together with its catalog, and recount then decides per slot what the hidden set and the
// adult switch let through. Lists derived from both are filled on first read in Caches and
// discarded by the next recount. Changes update memory first, raise the matching revision counter,
// hand the write to the preferences and mostly end in notify. Slot numbers and catalog positions
// are meaningful only together with the Built they came from.
const QString allId = QStringLiteral("__all");
const QString favId = QStringLiteral("__fav");
const QString recentId = QStringLiteral("__recent");
const QString newId = QStringLiteral("__new");
const QString azOrder = QStringLiteral("az");

// Catalog positions ordered by search key, ties in catalog order, so the result does not depend on
// the algorithm. The first 8 bytes of each key, read as one big-endian number, decide most
// comparisons without reaching into the key (keys are ASCII without NUL, so zero padding sorts a
// shorter key first).
std::vector<qint32> alphabetical(const QList<Ptr<Channel>>& list) {
    struct Entry {
        quint64 head;
        // Borrowed from the record, not copied: the list must keep its channels, and they their
        // keys, until the sort is over.
        const char* key;
        qint32 length;
        // Catalog position, both the value handed back and the last tie-breaker, which makes the
        // order total although std::sort is not stable.
        qint32 at;
    };
    std::vector<Entry> order;
    order.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QByteArray& k = list[i]->searchKey();
        quint64 head = 0;
        const qsizetype n = std::min<qsizetype>(k.size(), 8);
        // Shifts in eight bytes whatever the key's length: "abc" becomes 0x6162630000000000 and
        // "ab" 0x6162000000000000, so "ab" comes first, as it would in a byte comparison.
        for (qsizetype b = 0; b < 8; ++b)
            head = (head << 8) | (b < n ? quint8(k[b]) : 0);
        order.push_back({head, k.constData(), qint32(k.size()), qint32(i)});
    }
    std::sort(order.begin(), order.end(), [](const Entry& a, const Entry& b) {
        if (a.head != b.head) return a.head < b.head;
        // Equal heads with both lengths at most 8 mean equal keys, so the rest is needed only when
        // a key is longer. For "abcdefgh" and "abcdefghi", n is 0, nothing is compared and the
        // length puts the shorter key first.
        if (a.length > 8 || b.length > 8) {
            const int n = std::min(a.length, b.length) - 8;
            const int c = n > 0 ? std::memcmp(a.key + 8, b.key + 8, size_t(n)) : 0;
            if (c != 0) return c < 0;
            if (a.length != b.length) return a.length < b.length;
        }
        return a.at < b.at;
    });
    std::vector<qint32> out;
    out.reserve(order.size());
    for (const Entry& e : order)
        out.push_back(e.at);
    return out;
}

// False for empty text, so callers must test for that case separately.
bool isInteger(const QByteArray& folded) {
    return !folded.isEmpty() &&
           std::all_of(folded.begin(), folded.end(), [](char c) { return c >= '0' && c <= '9'; });
}
} // namespace

// Everything derived from the catalog and the visibility state that is kept between reads.
struct CatalogIndex::Caches {
    // The optionals separate "not built yet" from "built and empty"; an empty result is therefore
    // kept too and not computed again at each read.
    std::optional<Channels> allVisible;
    std::optional<Channels> allSorted; // "__all" in the "az" order
    // Filled one slot at a time, when a category is first read in that order.
    QHash<int, Channels> sorted;       // "az" lists per slot
    std::optional<Channels> newChannels;
    std::optional<Groups> groups;
};

namespace {
// Freeing 100 000 records' handles and the tables over them takes tens of milliseconds: a worker
// pays for it. Everything handed over is immutable or no longer reachable from the index.
template <class... T> void dropLarge(bool large, std::shared_ptr<T>... parts) {
    // Below the limit nothing is queued: the handles were taken by value, so they are let go when
    // the call ends, on the caller's thread. Otherwise the lambda owns them and resets them in the
    // order they were passed.
    if (large)
        QThreadPool::globalInstance()->start(
            [... parts = std::move(parts)]() mutable { (parts.reset(), ...); });
}
} // namespace

// build reads catalog_, so catalog_ has to be declared ahead of built_ in the class: members are
// initialized in declaration order. Starting from an empty catalog and empty caches lets the
// queries run without null checks before the first setCatalog.
CatalogIndex::CatalogIndex(QObject* parent)
    : QObject(parent)
    , catalog_(ChannelCatalog::empty())
    , built_(build(catalog_))
    , caches_(std::make_unique<Caches>()) {}

// Defined here because Caches is complete only in this source file, and destroying the unique_ptr
// to it needs the complete type.
CatalogIndex::~CatalogIndex() = default;

// The results are discarded: the calls are made so that the records work out their derived values
// now and not in the middle of a later query.
void CatalogIndex::prepareCategories(const ChannelCatalog& catalog) {
    for (const auto& c : catalog.categories) {
        (void)c->displayKey();
        (void)c->searchKey();
        (void)c->isAdult();
    }
}

void CatalogIndex::prepare(const ChannelCatalog& catalog) {
    prepareCategories(catalog);
    // Each record derives its own values: the channels are shared out over the cores.
    const auto& items = catalog.items;
    // Small catalogs stay in one part, and no more than 16 parts are made however many cores there
    // are.
    const qsizetype parts = items.size() < 20000 ? 1 : std::min<qsizetype>(QThread::idealThreadCount(), 16);
    const auto derive = [&items, parts](qsizetype part) {
        // Neighbouring parts share a bound, so no item is skipped or done twice even when the
        // division leaves a remainder. 20001 items in 4 parts split at 5000, 10000 and 15000, and
        // the last part takes 5001.
        const qsizetype from = items.size() * part / parts, to = items.size() * (part + 1) / parts;
        for (qsizetype i = from; i < to; ++i)
            (void)items[i]->searchChars(); // derives the display name and key with it
    };
    forEachPart(size_t(parts), [&derive](size_t part) { derive(qsizetype(part)); });
}

// --- hand-over ------------------------------------------------------------------------------------

std::shared_ptr<const CatalogIndex::Built>
CatalogIndex::build(std::shared_ptr<const ChannelCatalog> catalog) {
    // Reads nothing of the index itself, only its argument; a null catalog gives the tables of the
    // empty one. The work that needs search keys is left out here and done by alphabetical and
    // search when asked for.
    auto out = std::make_shared<Built>();
    out->catalog_ = catalog ? std::move(catalog) : ChannelCatalog::empty();
    const auto& categories = out->catalog_->categories;
    const auto& channels = out->catalog_->items;
    out->categoriesById.reserve(categories.size());
    for (const auto& c : categories)
        out->categoriesById.insert(c->id(), c);

    auto& slots = out->slots;
    // Runs parallel to the catalog's items: channelSlot[i] is the slot of items[i], and the
    // visibility filters depend on that.
    out->channelSlot.reserve(size_t(channels.size()));
    std::vector<std::pair<qint64, int>> dated;
    // Channels of one category id share a slot, so that visibility is decided once per category.
    int last = -1;
    for (qsizetype i = 0; i < channels.size(); ++i) {
        const Ptr<Channel>& ch = channels[i];
        const QString& cid = ch->categoryId();
        int slot;
        // Category ids "5", "5", "7", "5" give slots 0, 0, 1, 0, and the second channel is placed
        // without a hash lookup. The shortcut affects speed only: scattered categories still find
        // their slot through the table below.
        if (last >= 0 && slots[size_t(last)].categoryId == cid) {
            slot = last; // providers list a category's channels together
        } else {
            const auto it = out->slotByCategory.constFind(cid);
            if (it == out->slotByCategory.cend()) {
                slot = int(slots.size());
                out->slotByCategory.insert(cid, slot);
                // A channel may name a category the catalog does not list. Its slot then has a
                // null category, which recount treats as visible and which is never adult.
                slots.push_back(Built::Slot{cid, out->categoriesById.value(cid), {}});
            } else {
                slot = *it;
            }
        }
        slots[size_t(slot)].channels.append(ch);
        out->channelSlot.push_back(slot);
        last = slot;
        // Channels without a date are left out of addedOrder and so cannot appear among the new
        // channels.
        if (const auto at = ch->addedAt()) dated.emplace_back(at->toMSecsSinceEpoch(), int(i));
    }
    // a later duplicate id wins (IdIndex::find gives the last position)
    out->channelIds = IdIndex(channels.size(), [&](qsizetype i) { return channels[i]->idHash(); });
    // Newest first; channels added at the same millisecond stay in catalog order, because the
    // position breaks the tie.
    std::sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    out->addedOrder.reserve(dated.size());
    for (const auto& d : dated)
        out->addedOrder.push_back(d.second);
    return out;
}

// Sorts the whole catalog once and derives each category's order from that, so opening a category
// needs no sort of its own. Example: channels 0, 1, 2 in slots 0, 1, 0 with the order {2, 1, 0}
// give the positions {0, 0, 1} within the slots, then {1, 0} for slot 0 and {0} for slot 1.
const CatalogIndex::Built::Alphabetical& CatalogIndex::Built::alphabetical() const {
    return alphabetical_.get([this] {
        Alphabetical a;
        const auto& channels = catalog_->items;
        a.order = velmor::alphabetical(channels);
        // A category's alphabetical order is the catalog's, restricted to its channels.
        std::vector<qint32> inSlot(size_t(channels.size())); // each channel's position in its slot
        // The next free position in each slot; counting in catalog order repeats the appends made
        // by build, so the positions match Slot::channels.
        std::vector<qint32> filled(slots.size(), 0);
        for (size_t i = 0; i < channelSlot.size(); ++i)
            inSlot[i] = filled[size_t(channelSlot[i])]++;
        a.inSlot.resize(slots.size());
        for (size_t s = 0; s < slots.size(); ++s)
            a.inSlot[s].reserve(size_t(slots[s].channels.size()));
        // Walking the sorted order and handing each channel to its slot leaves each slot's list
        // sorted as well.
        for (const qint32 at : a.order)
            a.inSlot[size_t(channelSlot[size_t(at)])].push_back(inSlot[size_t(at)]);
        // The inverse of order: order[k] is the channel at place k, rank[i] the place of channel
        // i. sortedAll needs it to go through the catalog in memory order.
        a.rank.resize(a.order.size());
        for (size_t k = 0; k < a.order.size(); ++k)
            a.rank[size_t(a.order[k])] = qint32(k);
        return a;
    });
}

const SearchIndex<Channel>& CatalogIndex::Built::search() const {
    return search_.get([this] { return SearchIndex<Channel>(catalog_->items); });
}

// Does the costly work ahead of the first read. prepare comes first because it derives the keys on
// several threads; the sort after it reads them one by one.
void CatalogIndex::Built::warm() const {
    prepare(*catalog_);
    (void)alphabetical();
    (void)search();
}

void CatalogIndex::release(std::shared_ptr<const Built>&& built) {
    std::shared_ptr<const Built> last = std::move(built);
    dropLarge(last && last->catalog()->items.size() >= backgroundFrom, std::move(last));
}

// Builds the tables on the calling thread. A caller that has built them elsewhere passes the
// result to setIndexed instead.
void CatalogIndex::setCatalog(std::shared_ptr<const ChannelCatalog> catalog, Selection selection) {
    setIndexed(build(std::move(catalog)), selection);
}

// Null stands for an empty catalog. With a selection other than Selection::all the chosen id is
// kept even if the new catalog has no such category; channelsFor then gives an empty list.
void CatalogIndex::setIndexed(std::shared_ptr<const Built> built, Selection selection) {
    adopt(built ? std::move(built) : build(nullptr));
    if (selection == Selection::all && categoryId_ != allId) {
        categoryId_ = allId;
        ++revisions_.selection;
    }
    notify();
}

void CatalogIndex::setLibraryPrefs(LibraryPrefs prefs) {
    libraryPrefs_ = std::move(prefs);
    hasLibraryPrefs_ = true;
    favorites_ = libraryPrefs_.favorites();
    favoriteSet_ = QSet<QString>(favorites_.cbegin(), favorites_.cend());
    recentChannelIds_ = libraryPrefs_.recentChannels();
    recentCategoryIds_ = libraryPrefs_.recentCategories();
    // The set answers lookups, the list keeps the order that is written back. A repeated id must
    // enter the list once only, because applyHidden removes a single occurrence when the category
    // is shown again.
    hiddenOrder_.clear();
    hidden_.clear();
    for (const QString& id : libraryPrefs_.hiddenCategories())
        if (!hidden_.contains(id)) {
            hidden_.insert(id);
            hiddenOrder_.append(id);
        }
    showAdult_ = libraryPrefs_.showAdult();
    ++revisions_.favorites;
    ++revisions_.recents;
    // Has to follow the hidden set and showAdult_, as it reads both.
    recount();
    notify();
}

void CatalogIndex::setAppPrefs(AppPrefs prefs) {
    appPrefs_ = std::move(prefs);
    const QString sort = appPrefs_.liveSort();
    if (sort != liveSort_) {
        liveSort_ = sort;
        caches_->sorted.clear();
        caches_->allSorted.reset();
        ++revisions_.order;
    }
    // The adult switch is global: known before any playlist's lists are.
    if (!hasLibraryPrefs_ && appPrefs_.isLoaded()) {
        // Once a library's preferences are set their switch counts, and this branch no longer
        // touches it.
        const bool adult = globalPrefs().showAdult();
        if (adult != showAdult_) {
            showAdult_ = adult;
            recount();
        }
    }
    notify();
}

void CatalogIndex::setLastChannelId(std::optional<QString> id) {
    lastChannelId_ = std::move(id);
}

void CatalogIndex::setGuideSource(GuideSource source) {
    guide_ = std::move(source);
}

// Returns to an empty catalog with no personal lists. The application preferences, the channel
// order, the adult switch and the last channel id stay as they are.
void CatalogIndex::clear() {
    catalog_ = ChannelCatalog::empty();
    libraryPrefs_ = LibraryPrefs();
    hasLibraryPrefs_ = false;
    favorites_.clear();
    favoriteSet_.clear();
    recentChannelIds_.clear();
    recentCategoryIds_.clear();
    hiddenOrder_.clear();
    hidden_.clear();
    guide_ = {};
    categoryId_ = allId;
    ++revisions_.selection;
    ++revisions_.favorites;
    ++revisions_.recents;
    adopt(build(nullptr));
    notify();
}

// --- index maintenance ----------------------------------------------------------------------------

void CatalogIndex::indexCatalog() {
    // Makes fresh tables for the catalog already held; selection and preferences are not touched,
    // and no signal is sent.
    adopt(build(catalog_));
}

// Expects a non-null Built. catalog_ and built_ are replaced together, since the tables hold
// positions in exactly that catalog. Callers send the signal themselves, after their other changes
// are in place.
void CatalogIndex::adopt(std::shared_ptr<const Built> built) {
    std::shared_ptr<const ChannelCatalog> oldCatalog = std::exchange(catalog_, built->catalog());
    std::shared_ptr<const Built> old = std::exchange(built_, std::move(built));
    std::shared_ptr<Caches> oldCaches(std::exchange(caches_, std::make_unique<Caches>()));
    // Read before the handles are moved from, as the old catalog is out of reach after that.
    const bool large = oldCatalog->items.size() >= backgroundFrom;
    dropLarge(large, std::move(oldCatalog), std::move(old), std::move(oldCaches));
    ++revisions_.catalog;
    // Needed after each swap: slotVisible_ must have one entry per slot of the new tables before a
    // query indexes it.
    recount();
}

// Must run after a change to the tables, hidden_ or showAdult_. With slots of 300, 200 and 50
// channels and the second one hidden, slotVisible_ becomes {1, 0, 1} and the count 350. References
// obtained earlier from allVisible, sortedAll, newChannels or groupedCategories end here, because
// the caches they point into are replaced.
void CatalogIndex::recount() {
    const auto& slots = built().slots;
    slotVisible_.assign(slots.size(), 1);
    qsizetype count = 0;
    for (size_t i = 0; i < slots.size(); ++i) {
        const Built::Slot& s = slots[i];
        slotVisible_[i] = !s.category || categoryVisible(*s.category);
        if (slotVisible_[i]) count += s.channels.size();
    }
    visibleChannelCount_ = count;
    // Freed here: a worker dropping the lists' handles while the screens copy the same ones makes
    // both slower (the counts share cache lines), and they cost about a millisecond.
    caches_ = std::make_unique<Caches>();
    ++revisions_.visibility;
}

// --- visibility -----------------------------------------------------------------------------------

bool CatalogIndex::categoryVisible(const Category& category) const {
    if (hidden_.contains(category.id())) return false;
    return showAdult_ || !category.isAdult();
}

// A category the catalog does not know counts as visible, the same rule recount applies to slots.
bool CatalogIndex::channelVisible(const Channel& channel) const {
    const auto it = built().categoriesById.constFind(channel.categoryId());
    return it == built().categoriesById.cend() || categoryVisible(**it);
}

// Concerns the adult switch alone; a channel whose category is merely hidden is not locked.
bool CatalogIndex::isLocked(const Channel& channel) const {
    if (showAdult_) return false;
    const auto it = built().categoriesById.constFind(channel.categoryId());
    return it != built().categoriesById.cend() && (*it)->isAdult();
}

// --- queries --------------------------------------------------------------------------------------

const CatalogIndex::Channels& CatalogIndex::allVisible() const {
    auto& cached = caches_->allVisible;
    if (cached) return *cached;
    if (visibleChannelCount_ == catalog_->items.size()) {
        // QList shares its data until one side is modified, so this copies no channel handles.
        cached = catalog_->items; // nothing hidden: the catalog's own list, shared
        return *cached;
    }
    Channels out;
    out.reserve(visibleChannelCount_);
    const auto& items = catalog_->items;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (slotVisible_[size_t(built().channelSlot[size_t(i)])]) out.append(items[i]);
    cached = std::move(out);
    return *cached;
}

const CatalogIndex::Channels& CatalogIndex::sortedAll() const {
    auto& cached = caches_->allSorted;
    if (cached) return *cached;
    const auto& items = catalog_->items;
    const std::vector<int>& slotOf = built().channelSlot;
    const std::vector<qint32>& order = built().alphabetical().order;
    const bool everything = visibleChannelCount_ == items.size();
    // Each visible channel's place in the result, counted along the alphabetical order.
    std::vector<qint32> place;
    // Hidden channels leave gaps in the ranks, so the places are renumbered. With the order {2, 1,
    // 0} and channel 1 hidden, place is {0, -1, 1}: channel 0 has rank 2 and goes to 1, channel 2
    // has rank 0 and goes to 0.
    if (!everything) {
        place.resize(order.size());
        qint32 next = 0;
        for (size_t k = 0; k < order.size(); ++k)
            place[k] = slotVisible_[size_t(slotOf[size_t(order[k])])] ? next++ : -1;
    }
    // The records are copied in catalog order, which is the order they lie in memory: taking
    // their handles in the alphabetical order would miss the cache for every one of them.
    Channels out(visibleChannelCount_);
    Ptr<Channel>* to = out.data();
    const std::vector<qint32>& rank = built().alphabetical().rank;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const qint32 at = everything ? rank[size_t(i)] : place[size_t(rank[size_t(i)])];
        if (at >= 0) to[at] = items[i];
    }
    cached = std::move(out);
    return *cached;
}

// The slot must be a valid index into the current tables. The reference should not be kept across
// another call, as inserting into the QHash may move its values; channelsFor copies the list at
// once.
const CatalogIndex::Channels& CatalogIndex::sortedSlot(int slot) const {
    auto& cache = caches_->sorted;
    const auto it = cache.constFind(slot);
    if (it != cache.cend()) return *it;
    const Built::Slot& s = built().slots[size_t(slot)];
    Channels out;
    out.reserve(s.channels.size());
    for (const qint32 at : built().alphabetical().inSlot[size_t(slot)])
        out.append(s.channels[at]);
    return *cache.insert(slot, std::move(out));
}

CatalogIndex::Channels CatalogIndex::visibleChannels() const {
    return channelsFor(categoryId_);
}

// The "az" order applies to the full list and to single categories; favorites, recent and new
// channels keep their own order. A real category is returned without consulting slotVisible_,
// which is why hiding or locking the selected category also has to move the selection. An unknown
// id gives an empty list.
CatalogIndex::Channels CatalogIndex::channelsFor(const QString& id) const {
    const bool az = liveSort_ == azOrder;
    if (id == allId) return az ? sortedAll() : allVisible();
    if (id == favId) return favoriteChannels();
    if (id == recentId) return recentChannels();
    if (id == newId) return newChannels();
    const auto it = built().slotByCategory.constFind(id);
    if (it == built().slotByCategory.cend()) return {};
    return az ? sortedSlot(*it) : built().slots[size_t(*it)].channels;
}

namespace {
// The records of the ids the map knows, in the order of the ids.
template <class T> QList<Ptr<T>> byIds(const QStringList& ids, const QHash<QString, Ptr<T>>& map) {
    QList<Ptr<T>> out;
    out.reserve(ids.size());
    for (const QString& id : ids) {
        const auto it = map.constFind(id);
        if (it != map.cend()) out.append(*it);
    }
    return out;
}
} // namespace

// Hidden categories do not thin the personal lists, but the parental lock does: an adult channel
// marked while adult content was shown must not come back through them once it is switched off.
CatalogIndex::Channels CatalogIndex::personalChannels(const QStringList& ids) const {
    Channels out;
    out.reserve(ids.size());
    for (const QString& id : ids) {
        const qsizetype at = positionOf(id);
        // An id the catalog lacks is passed over here but stays in the stored list, so the entry
        // shows up again if a later catalog has the channel.
        if (at < 0) continue;
        const Built::Slot& slot = built().slots[size_t(built().channelSlot[size_t(at)])];
        if (!showAdult_ && slot.category && slot.category->isAdult()) continue;
        out.append(catalog_->items[at]);
    }
    return out;
}

CatalogIndex::Channels CatalogIndex::favoriteChannels() const {
    return personalChannels(favorites_);
}

CatalogIndex::Channels CatalogIndex::recentChannels() const {
    return personalChannels(recentChannelIds_);
}

const CatalogIndex::Channels& CatalogIndex::newChannels() const {
    auto& cached = caches_->newChannels;
    if (cached) return *cached;
    const auto& items = catalog_->items;
    Channels out;
    for (const int i : built().addedOrder) {
        // Counts what was appended, not what was examined, so hidden channels do not use up
        // places. The walk goes from the newest down and can stop as soon as the list is full.
        if (out.size() >= maxNewChannels) break;
        if (slotVisible_[size_t(built().channelSlot[size_t(i)])]) out.append(items[i]);
    }
    cached = std::move(out);
    return *cached;
}

// Keeps catalog order and includes categories that have no channels. Collected anew at each call;
// only the grouped form is cached.
CatalogIndex::Categories CatalogIndex::visibleCategories() const {
    Categories out;
    for (const auto& c : catalog_->categories)
        if (categoryVisible(*c)) out.append(c);
    return out;
}

CatalogIndex::Categories CatalogIndex::recentCategories() const {
    Categories out;
    // Filtered on reading only: a recent category that is hidden stays in the stored list and
    // returns once it is shown again.
    for (const auto& c : byIds(recentCategoryIds_, built().categoriesById))
        if (categoryVisible(*c)) out.append(c);
    return out;
}

const CatalogIndex::Groups& CatalogIndex::groupedCategories() const {
    auto& cached = caches_->groups;
    // Needs no invalidation of its own, because changes of catalog or visibility go through
    // recount, which replaces the caches.
    if (!cached) cached = groupByPrefix(visibleCategories());
    return *cached;
}

std::optional<Ptr<Category>> CatalogIndex::categoryById(const QString& id) const {
    const auto it = built().categoriesById.constFind(id);
    if (it == built().categoriesById.cend()) return std::nullopt;
    return *it;
}

std::optional<Ptr<Category>> CatalogIndex::categoryOf(const Channel& channel) const {
    return categoryById(channel.categoryId());
}

// The hash narrows the search and the comparison of the ids settles it, since different ids can
// share a hash. A negative result means the id is not in the catalog.
qsizetype CatalogIndex::positionOf(const QString& id) const {
    const auto& items = catalog_->items;
    return built().channelIds.find(hashId(id), [&](qsizetype at) { return items[at]->id() == id; });
}

Ptr<Channel> CatalogIndex::channelById(const QString& id) const {
    const qsizetype at = positionOf(id);
    return at < 0 ? nullptr : catalog_->items[at];
}

// The virtual ids are tested first, as they have no category record. A category with prefix "TR"
// and name "Spor" reads "TR · Spor"; an id without a record gets the general word for category.
QString CatalogIndex::labelOf(const QString& id, const std::optional<Ptr<Category>>& category) {
    if (id == allId) return QStringLiteral("Tüm kanallar");
    if (id == favId) return QStringLiteral("Favoriler");
    if (id == recentId) return QStringLiteral("Son izlenenler");
    if (id == newId) return QStringLiteral("Yeni eklenenler");
    if (!category) return QStringLiteral("Kategori");
    const Category& c = **category;
    if (c.prefix()) return *c.prefix() + QStringLiteral(" · ") + c.displayName();
    return c.displayName();
}

QString CatalogIndex::selectionLabel() const {
    return labelOf(categoryId_, categoryById(categoryId_));
}

CatalogIndex::Channels CatalogIndex::search(const QString& query) const {
    const SearchIndex<Channel>& index = built().search();
    // With nothing hidden the ranking is spared a visibility test per channel.
    if (visibleChannelCount_ == catalog_->items.size()) return index.rank(query, favoriteSet_);
    const int* slotOf = built().channelSlot.data();
    const char* visible = slotVisible_.data();
    // The index reports catalog positions, so two array reads decide a candidate. The raw pointers
    // are used only within this call, while neither vector changes.
    return index.rank(query, favoriteSet_, [=](qsizetype at) { return visible[slotOf[at]] != 0; });
}

// Each query word must begin some word of the category's key, in whatever order: "spo tr" finds
// "tr spor", while "por" does not. Empty queries and those made of digits alone find no
// categories.
CatalogIndex::Categories CatalogIndex::searchCategories(const QString& query) const {
    Categories out;
    const QByteArray q = foldForSearch(query);
    if (q.isEmpty() || isInteger(q)) return out;
    QList<QByteArray> words = q.split(' ');
    words.removeAll(QByteArray());
    for (const auto& c : visibleCategories()) {
        const QList<QByteArray> keyWords = c->displayKey().split(' ');
        const bool all = std::all_of(words.cbegin(), words.cend(), [&](const QByteArray& w) {
            return std::any_of(keyWords.cbegin(), keyWords.cend(),
                               [&](const QByteArray& k) { return k.startsWith(w); });
        });
        if (all) out.append(c);
    }
    // Largest categories first, with equal counts left in catalog order. The cut comes after the
    // sort, so it drops the smallest ones.
    std::stable_sort(out.begin(), out.end(),
                     [](const Ptr<Category>& a, const Ptr<Category>& b) { return a->count() > b->count(); });
    if (out.size() > maxCategoryResults) out.resize(maxCategoryResults);
    return out;
}

// Without a guide source or channel, or when the request throws a standard exception, the result
// is an empty list, so the caller cannot tell a failure from a channel without programmes.
QCoro::Task<QList<EpgEntry>> CatalogIndex::epgFor(Ptr<Channel> channel) const {
    if (!guide_ || !channel) co_return QList<EpgEntry>{};
    const GuideSource guide = guide_; // the owner may change it while this waits
    try {
        auto request = guide(channel);
        co_return co_await request;
    } catch (const std::exception& e) {
        qDebug().noquote().nospace() << "epg: " << e.what();
    }
    co_return QList<EpgEntry>{};
}

// --- changes --------------------------------------------------------------------------------------

void CatalogIndex::notify() {
    Q_EMIT changed();
}

// Logs a failed write and goes on, so the values in memory stand even if they were not stored.
// Most callers do not wait for the task: a QCoro task starts at once and runs on after its handle
// is gone. After the wait it uses only its own arguments, no members, so it may outlive the index.
QCoro::Task<void> CatalogIndex::writePref(QCoro::Task<void> write, const char* what) {
    try {
        co_await write;
    } catch (const std::exception& e) {
        qDebug().noquote().nospace() << "prefs: " << what << ": " << e.what();
    }
}

// Raises the selection revision and signals even if the id was selected already. Only real
// categories enter the recent list.
void CatalogIndex::selectCategory(const QString& id) {
    categoryId_ = id;
    ++revisions_.selection;
    if (!isVirtualId(id)) {
        recentCategoryIds_ =
            LibraryPrefs::pushFront(recentCategoryIds_, id, LibraryPrefs::maxRecentCategories);
        ++revisions_.recents;
        if (hasLibraryPrefs_) writePref(libraryPrefs_.pushRecentCategory(id), "recent categories");
    }
    notify();
}

// Does not send changed(): the recents revision is what shows the difference. The signal it does
// send goes out before the recent list is updated, so a directly connected receiver still sees the
// old list.
void CatalogIndex::rememberChannel(const Channel& channel) {
    const QString id = channel.id();
    lastChannelId_ = id;
    Q_EMIT lastChannelRemembered(id);
    recentChannelIds_ = LibraryPrefs::pushFront(recentChannelIds_, id, LibraryPrefs::maxRecentChannels);
    ++revisions_.recents;
    if (hasLibraryPrefs_) writePref(libraryPrefs_.pushRecentChannel(id), "recent channels");
}

// The list gives the order and the set answers lookups and search ranking, so both must change
// together. New favorites go to the end; the return value is the new state.
bool CatalogIndex::toggleFavorite(const Channel& channel) {
    const QString& id = channel.id();
    const bool nowFavorite = !favoriteSet_.contains(id);
    QStringList next = favorites_;
    if (nowFavorite) {
        next.append(id);
        favoriteSet_.insert(id);
    } else {
        next.removeAll(id);
        favoriteSet_.remove(id);
    }
    favorites_ = std::move(next);
    ++revisions_.favorites;
    if (hasLibraryPrefs_) writePref(libraryPrefs_.setFavorites(favorites_), "favorites");
    notify();
    return nowFavorite;
}

void CatalogIndex::clearRecentChannels() {
    recentChannelIds_.clear();
    ++revisions_.recents;
    if (hasLibraryPrefs_) writePref(libraryPrefs_.setRecentChannels({}), "recent channels");
    notify();
}

void CatalogIndex::removeRecentChannel(const Channel& channel) {
    removeRecentChannel(channel.id());
}

void CatalogIndex::removeRecentChannel(const QString& channelId) {
    recentChannelIds_.removeAll(channelId);
    ++revisions_.recents;
    if (hasLibraryPrefs_) writePref(libraryPrefs_.setRecentChannels(recentChannelIds_), "recent channels");
    notify();
}

void CatalogIndex::removeRecentCategory(const Category& category) {
    removeRecentCategory(category.id());
}

void CatalogIndex::removeRecentCategory(const QString& categoryId) {
    recentCategoryIds_.removeAll(categoryId);
    ++revisions_.recents;
    if (hasLibraryPrefs_)
        writePref(libraryPrefs_.setRecentCategories(recentCategoryIds_), "recent categories");
    notify();
}

// Waits for the write and reports whether the index still exists. The QPointer turns null when the
// object is destroyed, and on false the caller must leave without touching a member. A failed
// write still gives true, because writePref has dealt with the exception.
QCoro::Task<bool> CatalogIndex::written(QCoro::Task<void> write, const char* what) {
    const QPointer<CatalogIndex> self(this);
    auto waiting = writePref(std::move(write), what);
    co_await waiting;
    co_return !self.isNull();
}

// Unlike the changes above, this one waits for the write and then takes over the value the
// preferences report, so liveSort_ follows them and not the argument.
QCoro::Task<void> CatalogIndex::setLiveSort(QString value) {
    auto done = written(appPrefs_.setLiveSort(value), "live sort");
    if (!co_await done) co_return;
    // What the store holds now (unchanged when the preferences are not loaded).
    const QString stored = appPrefs_.isLoaded() ? appPrefs_.liveSort() : liveSort_;
    liveSort_ = stored;
    caches_->sorted.clear();
    caches_->allSorted.reset();
    ++revisions_.order;
    notify();
}

// --- personal library settings and parental lock --------------------------------------------------

CatalogIndex::Categories CatalogIndex::hiddenCategories() const {
    // In catalog order, not in the order of hiding. Hidden ids the catalog does not contain are
    // left out here but remain in hidden_.
    Categories out;
    if (hidden_.isEmpty()) return out;
    for (const auto& c : catalog_->categories)
        if (hidden_.contains(c->id())) out.append(c);
    return out;
}

// Takes a whole batch so that many categories cost one write, one recount and one signal. Ids
// already in the wanted state are skipped, which keeps hidden_ and hiddenOrder_ holding the same
// ids without repeats.
void CatalogIndex::applyHidden(const QStringList& ids, bool hidden) {
    for (const QString& id : ids) {
        if (hidden) {
            if (hidden_.contains(id)) continue;
            hidden_.insert(id);
            hiddenOrder_.append(id);
        } else if (hidden_.remove(id)) {
            hiddenOrder_.removeOne(id);
        }
    }
    if (hasLibraryPrefs_) writePref(libraryPrefs_.setHiddenCategories(hiddenOrder_), "hidden categories");
    recount();
    if (hidden && hidden_.contains(categoryId_)) {
        categoryId_ = allId;
        ++revisions_.selection;
    }
    notify();
}

void CatalogIndex::setCategoryHidden(const Category& category, bool hidden) {
    applyHidden({category.id()}, hidden);
}

void CatalogIndex::setCategoriesHidden(const Categories& categories, bool hidden) {
    QStringList ids;
    ids.reserve(categories.size());
    for (const auto& c : categories)
        ids.append(c->id());
    applyHidden(ids, hidden);
}

void CatalogIndex::setCategoriesHidden(const QStringList& categoryIds, bool hidden) {
    applyHidden(categoryIds, hidden);
}

LibraryPrefs CatalogIndex::globalPrefs() const {
    if (hasLibraryPrefs_) return libraryPrefs_;
    return LibraryPrefs(appPrefs_.store(), 0); // the adult switch is not per playlist
}

// The switch takes effect in memory at once; it is written only if there are loaded preferences to
// write to. The recount must follow the assignment, as it reads showAdult_.
void CatalogIndex::setShowAdult(bool value) {
    showAdult_ = value;
    LibraryPrefs prefs = globalPrefs();
    if (hasLibraryPrefs_ || appPrefs_.isLoaded()) writePref(prefs.setShowAdult(value), "adult switch");
    recount();
    if (!value) {
        const auto selected = categoryById(categoryId_);
        // channelsFor does not filter a real category, so an adult one left selected would still
        // list its channels after the switch is turned off.
        if (selected && (*selected)->isAdult()) {
            categoryId_ = allId;
            ++revisions_.selection;
        }
    }
    notify();
}

bool CatalogIndex::checkPin(const QString& pin) const {
    if (!appPrefs_.isLoaded()) return true;
    return appPrefs_.checkPin(pin);
}

// As in the setters below, changed() is sent only after the write has ended, whether it succeeded
// or not, and not at all if the index was destroyed meanwhile. Nothing is mirrored in the index:
// the value lives in appPrefs_ alone.
QCoro::Task<void> CatalogIndex::setPin(std::optional<QString> pin) {
    auto done = written(appPrefs_.setPin(std::move(pin)), "parental PIN");
    if (co_await done) notify();
}

QCoro::Task<void> CatalogIndex::setFastZap(bool on) {
    auto done = written(appPrefs_.setFastZap(on), "fast channel change");
    if (co_await done) notify();
}

QCoro::Task<void> CatalogIndex::setAudioLang(QString value) {
    auto done = written(appPrefs_.setAudioLang(std::move(value)), "audio language");
    if (co_await done) notify();
}

QCoro::Task<void> CatalogIndex::setSubtitleLang(QString value) {
    auto done = written(appPrefs_.setSubtitleLang(std::move(value)), "subtitle language");
    if (co_await done) notify();
}

QCoro::Task<void> CatalogIndex::setVodSort(QString value) {
    auto done = written(appPrefs_.setVodSort(std::move(value)), "movie order");
    if (co_await done) notify();
}

} // namespace velmor
