// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "appprefs.h"
#include "catalog.h"
#include "category.h"
#include "channel.h"
#include "epgentry.h"
#include "idindex.h"
#include "lazy.h"
#include "libraryprefs.h"
#include "naming.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmor {

// The live catalog as the screens read it: lookups, the visibility rule (hidden categories, adult
// content), the current selection, the personal lists of the selected playlist (favourites, recent
// channels and categories, hidden categories), the application preferences (sort orders,
// languages, parental PIN) and every query over them, with the caches that keep a 100 000-channel
// catalog cheap to read on every rebuild of a screen. UI thread only.
//
// Hand-over from the owner (AppState):
//  - setAppPrefs(prefs) once the preferences are loaded at start-up;
//  - setLibraryPrefs(prefs) when a catalog load starts (the personal lists of that playlist);
//  - setCatalog(nullptr) when a load starts (the empty catalog; the selection stays), and
//    setCatalog(loaded, Selection::all) when it arrives; records are shared, never copied. A large
//    catalog is indexed on a worker instead (build), and the result handed over with setIndexed;
//  - setLastChannelId(id) with the value read from the secure store; rememberChannel() then emits
//    lastChannelRemembered(id), which the owner writes to the secure store;
//  - setGuideSource(fn) while a playlist is selected (epgFor asks it), setGuideSource({}) when none;
//  - clear() when no playlist is selected any more.
// Every change made here updates memory first and then starts the store write without waiting
// (except where a setter returns a task to wait for); the memory value rules while the program runs.
class CatalogIndex : public QObject {
    Q_OBJECT

public:
    using Channels = QList<Ptr<Channel>>;
    using Categories = QList<Ptr<Category>>;
    // Group name and its categories, in order of first appearance.
    using Groups = QList<std::pair<QString, Categories>>;
    using GuideSource = std::function<QCoro::Task<QList<EpgEntry>>(const Ptr<Channel>&)>;
    enum class Selection { keep, all };
    // The lookups of one catalog (maps by id, channels per category id, the order of the addition
    // dates), immutable once built; see build().
    class Built;

    // From this size on, a catalog's old lookups and caches are freed on a worker.
    static constexpr qsizetype backgroundFrom = 2000;

    static constexpr qsizetype maxNewChannels = 200;
    static constexpr qsizetype maxSearchResults = 300;
    static constexpr qsizetype maxCategoryResults = 12;

    // What changed since a given moment: each counter grows when its part changes. The list models
    // use them to update in place instead of resetting.
    struct Revisions {
        quint64 catalog = 0;    // a new catalog (all lookups rebuilt)
        quint64 visibility = 0; // hidden categories or the adult switch
        quint64 order = 0;      // the live sort order
        quint64 selection = 0;  // categoryId
        quint64 favorites = 0;
        quint64 recents = 0; // recent channels or categories
    };

    explicit CatalogIndex(QObject* parent = nullptr);
    ~CatalogIndex() override;

    // --- hand-over -----------------------------------------------------------------------------
    // Computes what the records derive on first use (names, search keys, group prefixes, adult
    // flags). Any thread: run it on the worker that loaded the catalog, so that the first sort,
    // search or screen does not pay for 100 000 names on the UI thread.
    static void prepare(const ChannelCatalog& catalog);
    // The categories' part of it: what deciding visibility reads. The channels' part can wait until
    // after the first list (Built::warm): a list shows a screenful of names.
    static void prepareCategories(const ChannelCatalog& catalog);
    // Rebuilds the lookups (indexCatalog) and notifies. A null pointer is the empty catalog.
    void setCatalog(std::shared_ptr<const ChannelCatalog> catalog, Selection selection = Selection::keep);
    // The lookups of a catalog, built on any thread (a null pointer is the empty catalog), so that
    // the UI thread only swaps them in.
    static std::shared_ptr<const Built> build(std::shared_ptr<const ChannelCatalog> catalog);
    // setCatalog with lookups built beforehand: the old ones go in O(1); large ones are freed on a
    // worker. A null pointer is the empty catalog.
    void setIndexed(std::shared_ptr<const Built> built, Selection selection = Selection::keep);
    // Lets go of lookups nobody uses any more (a superseded load's), on a worker when large.
    static void release(std::shared_ptr<const Built>&& built);
    // Copies the four personal lists and the adult switch from the store; recount; notify.
    void setLibraryPrefs(LibraryPrefs prefs);
    // The application-wide preferences (sort orders, languages, PIN); notifies.
    void setAppPrefs(AppPrefs prefs);
    void setLastChannelId(std::optional<QString> id);
    void setGuideSource(GuideSource source);
    // Empty catalog, no personal lists, selection "__all", no guide source. Keeps the preferences
    // and the adult switch (both are global). Notifies.
    void clear();

    const std::shared_ptr<const ChannelCatalog>& catalog() const { return catalog_; }
    const LibraryPrefs& libraryPrefs() const { return libraryPrefs_; }
    bool hasLibraryPrefs() const { return hasLibraryPrefs_; }
    const AppPrefs& appPrefs() const { return appPrefs_; }
    const Revisions& revisions() const { return revisions_; }

    // --- index maintenance ---------------------------------------------------------------------
    // Rebuilds the lookups of the current catalog on this thread.
    void indexCatalog();
    // The visible count and the caches that depend on visibility or order.
    void recount();

    // --- visibility ----------------------------------------------------------------------------
    bool categoryVisible(const Category& category) const;
    bool channelVisible(const Channel& channel) const;
    qsizetype visibleChannelCount() const { return visibleChannelCount_; }
    // The channel's category is adult and adult content is not shown (the parental lock holds it
    // back: the last channel is not started, for example).
    bool isLocked(const Channel& channel) const;

    // --- queries -------------------------------------------------------------------------------
    const QString& categoryId() const { return categoryId_; }
    // The channels of the current selection (see selectCategory for the virtual ids).
    Channels visibleChannels() const;
    // The same for any selection id, without selecting it.
    Channels channelsFor(const QString& selectionId) const;
    // In their lists' order, skipping ids the catalog lacks; hidden categories do not thin them, but
    // adult channels are left out while adult content is not shown.
    Channels favoriteChannels() const;
    Channels recentChannels() const;
    // Visible channels with an addition date, newest first, at most 200; cached per visibility state.
    const Channels& newChannels() const;
    bool hasNewChannels() const { return !newChannels().isEmpty(); }
    Categories visibleCategories() const;
    Categories recentCategories() const;
    // By name prefix ("Diğer" without one); a single group comes back under the empty name.
    const Groups& groupedCategories() const;
    std::optional<Ptr<Category>> categoryById(const QString& id) const;
    std::optional<Ptr<Category>> categoryOf(const Channel& channel) const;
    Ptr<Channel> channelById(const QString& id) const;
    QString selectionLabel() const;
    static QString labelOf(const QString& selectionId, const std::optional<Ptr<Category>>& category);
    bool isFavorite(const Channel& channel) const { return favoriteSet_.contains(channel.id()); }
    bool isFavorite(const QString& channelId) const { return favoriteSet_.contains(channelId); }
    // "default" (catalog order) or "az".
    const QString& liveSort() const { return liveSort_; }
    // Ranked over the visible channels, favourites first among equals; at most 300.
    Channels search(const QString& query) const;
    // Every query word begins a word of the category's display name; most channels first, at most 12.
    Categories searchCategories(const QString& query) const;
    // The short guide of the channel; empty without a guide source. Never fails.
    QCoro::Task<QList<EpgEntry>> epgFor(Ptr<Channel> channel) const;

    const QStringList& favorites() const { return favorites_; }
    const QStringList& recentChannelIds() const { return recentChannelIds_; }
    const QStringList& recentCategoryIds() const { return recentCategoryIds_; }
    const std::optional<QString>& lastChannelId() const { return lastChannelId_; }

    // --- changes -------------------------------------------------------------------------------
    // A real id (not beginning with "__") also becomes the first recent category.
    void selectCategory(const QString& id);
    // The channel is being played: last channel, first recent channel. Does not notify.
    void rememberChannel(const Channel& channel);
    // True when the channel is now a favourite.
    bool toggleFavorite(const Channel& channel);
    void clearRecentChannels();
    void removeRecentChannel(const Channel& channel);
    void removeRecentChannel(const QString& channelId);
    void removeRecentCategory(const Category& category);
    void removeRecentCategory(const QString& categoryId);
    // Stored and waited for; clears the sorted lists.
    QCoro::Task<void> setLiveSort(QString value);

    // --- personal library settings and parental lock -------------------------------------------
    // The catalog's categories whose id is hidden, in catalog order.
    Categories hiddenCategories() const;
    // In the order they were hidden.
    QStringList hiddenCategoryIds() const { return hiddenOrder_; }
    bool isHidden(const QString& categoryId) const { return hidden_.contains(categoryId); }
    void setCategoryHidden(const Category& category, bool hidden);
    // One store write, one recount, one notification for the whole list.
    void setCategoriesHidden(const Categories& categories, bool hidden);
    void setCategoriesHidden(const QStringList& categoryIds, bool hidden);
    bool showAdult() const { return showAdult_; }
    void setShowAdult(bool value);
    bool hasPin() const { return appPrefs_.hasPin(); }
    // True while the preferences are not loaded (only before start-up has loaded them).
    bool checkPin(const QString& pin) const;
    // Absent removes the PIN. Stored and waited for, then notifies.
    QCoro::Task<void> setPin(std::optional<QString> pin);
    QString audioLang() const { return appPrefs_.audioLang(); }
    QString subtitleLang() const { return appPrefs_.subtitleLang(); }
    QString vodSort() const { return appPrefs_.vodSort(); }
    bool fastZap() const { return appPrefs_.fastZap(); }
    QCoro::Task<void> setFastZap(bool on);
    QCoro::Task<void> setAudioLang(QString value);
    QCoro::Task<void> setSubtitleLang(QString value);
    QCoro::Task<void> setVodSort(QString value);

    static bool isVirtualId(QStringView id) { return id.startsWith(u"__"); }

Q_SIGNALS:
    // After every change (the one notification of the state).
    void changed();
    // rememberChannel ran: the owner keeps the id in the secure store.
    void lastChannelRemembered(const QString& id);

private:
    struct Caches;

    void notify();
    // Swaps in new lookups and fresh caches; the old ones are freed off the UI thread when large.
    void adopt(std::shared_ptr<const Built> built);
    const Built& built() const { return *built_; }
    void applyHidden(const QStringList& ids, bool hidden);
    const Channels& allVisible() const;
    Channels personalChannels(const QStringList& ids) const;
    const Channels& sortedAll() const;
    const Channels& sortedSlot(int slot) const;
    // The catalog position of the channel with this id (the last one, should two share it), or -1.
    qsizetype positionOf(const QString& id) const;
    LibraryPrefs globalPrefs() const;
    static QCoro::Task<void> writePref(QCoro::Task<void> write, const char* what);
    // Waits for a write; false when the index went away meanwhile.
    QCoro::Task<bool> written(QCoro::Task<void> write, const char* what);

    std::shared_ptr<const ChannelCatalog> catalog_; // the same as built_->catalog()
    std::shared_ptr<const Built> built_;
    std::vector<char> slotVisible_; // per slot of built_
    qsizetype visibleChannelCount_ = 0;
    std::unique_ptr<Caches> caches_;

    LibraryPrefs libraryPrefs_;
    bool hasLibraryPrefs_ = false;
    AppPrefs appPrefs_;
    QString liveSort_ = QStringLiteral("default");
    QString categoryId_ = QStringLiteral("__all");
    QStringList favorites_;
    QSet<QString> favoriteSet_;
    QStringList recentChannelIds_;
    QStringList recentCategoryIds_;
    QStringList hiddenOrder_;
    QSet<QString> hidden_;
    bool showAdult_ = false;
    std::optional<QString> lastChannelId_;
    GuideSource guide_;
    Revisions revisions_;
};

class CatalogIndex::Built {
public:
    const std::shared_ptr<const ChannelCatalog>& catalog() const { return catalog_; }
    // Makes now, on the calling thread, what is otherwise made at first use (the channels' derived
    // values, the alphabetical orders, the search index): a worker calls it after the hand-over.
    void warm() const;
    void warmSorted() const { (void)alphabetical(); }

private:
    friend class CatalogIndex;
    // The channels of one category id.
    struct Slot {
        QString categoryId;
        Ptr<Category> category; // null when the catalog does not list it
        Channels channels;      // catalog order
    };
    // Catalog positions by search key, equal keys in catalog order: every alphabetical list is this
    // order thinned, so the UI thread never sorts.
    struct Alphabetical {
        std::vector<qint32> order;
        std::vector<qint32> rank;                // per catalog position, its place in order
        std::vector<std::vector<qint32>> inSlot; // per slot: positions in its channels, alphabetical
    };
    const Alphabetical& alphabetical() const;
    const SearchIndex<Channel>& search() const;

    std::shared_ptr<const ChannelCatalog> catalog_;
    QHash<QString, Ptr<Category>> categoriesById;
    IdIndex channelIds; // positions in the catalog by the hash of their id: no id is written out
    QHash<QString, int> slotByCategory;
    std::vector<Slot> slots;
    std::vector<int> channelSlot; // per catalog channel
    // Catalog positions of the channels with an addition date, newest first.
    std::vector<int> addedOrder;
    // Only the A-Z order and search need these: made at first use, or by warm().
    Lazy<Alphabetical> alphabetical_;
    // The search keys of every channel; visibility is applied while ranking.
    Lazy<SearchIndex<Channel>> search_;
};

} // namespace velmor
