// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modes.h"
#include "vodsnapshot.h"

#include <QAbstractListModel>
#include <QHash>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace velmor::ui {

// The movie or series tab: which body shows, the grid's columns and cell size for a width, the
// items of the selected shortcut or category in the chosen order, the search results, the chips
// and the remembered scroll offsets. The rows are the grid's cells; QML only lays them out.
// UI thread only.
class VodBrowserModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QString title READ title NOTIFY kindChanged)
    Q_PROPERTY(velmor::ui::BrowserBody::Value body READ body NOTIFY stateChanged)
    Q_PROPERTY(QString bodyIcon READ bodyIcon NOTIFY stateChanged)
    Q_PROPERTY(QString bodyText READ bodyText NOTIFY stateChanged)
    Q_PROPERTY(bool reloading READ reloading NOTIFY stateChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchChanged)
    Q_PROPERTY(bool searchFocused READ searchFocused WRITE setSearchFocused NOTIFY searchChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchChanged)
    Q_PROPERTY(QString query READ query NOTIFY searchChanged)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY stateChanged)
    Q_PROPERTY(QString resultsText READ resultsText NOTIFY stateChanged)
    Q_PROPERTY(QString resultsIcon READ resultsIcon NOTIFY stateChanged)
    Q_PROPERTY(QVariantList categoryChips READ categoryChips NOTIFY stateChanged)
    Q_PROPERTY(QString selectedId READ selectedId WRITE select NOTIFY stateChanged)
    Q_PROPERTY(QString selectionLabel READ selectionLabel NOTIFY stateChanged)
    Q_PROPERTY(QVariantList shortcutChips READ shortcutChips NOTIFY stateChanged)
    Q_PROPERTY(QVariantList sheetShortcuts READ sheetShortcuts NOTIFY stateChanged)
    Q_PROPERTY(QString sortMode READ sortMode NOTIFY stateChanged)
    // false while the default order applies: the sort button then shows plain
    Q_PROPERTY(bool sorted READ sorted NOTIFY stateChanged)
    Q_PROPERTY(QString sortTip READ sortTip NOTIFY stateChanged)
    Q_PROPERTY(QVariantList sortOptions READ sortOptions CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY stateChanged)
    Q_PROPERTY(QString emptyIcon READ emptyIcon NOTIFY stateChanged)
    Q_PROPERTY(double gridWidth READ gridWidth WRITE setGridWidth NOTIFY gridChanged)
    Q_PROPERTY(double textScale READ textScale WRITE setTextScale NOTIFY gridChanged)
    Q_PROPERTY(int columns READ columns NOTIFY gridChanged)
    Q_PROPERTY(double cellWidth READ cellWidth NOTIFY gridChanged)
    Q_PROPERTY(double cellHeight READ cellHeight NOTIFY gridChanged)
    Q_PROPERTY(QString scrollKey READ scrollKey NOTIFY stateChanged)
    Q_PROPERTY(int count READ count NOTIFY stateChanged)
    Q_PROPERTY(bool listExpired READ listExpired NOTIFY stateChanged)
    // Grows with every change of the rows or their data: the grid's cells follow it.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
public:
    // The kind property and setKind take a plain int, and isMovies() compares only with Movies, so
    // a value other than 0 counts as not movies.
    enum Kind { Movies = 0, Series = 1 };
    Q_ENUM(Kind)
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, SubtitleRole, ImageRole, ProgressRole, FavoriteRole };

    // Also the starting value of columns_, so a view that reads columns before a width is set gets
    // 2 and not 0.
    static constexpr int kMinColumns = 2;
    static constexpr int kMaxColumns = 12;
    static constexpr int kRecentCount = 200;
    static constexpr int kDebounceMs = 250;

    explicit VodBrowserModel(QObject* parent = nullptr);

    // The feed hands a new snapshot after every change of the VOD state or the switches.
    void setSnapshot(VodSnapshot snapshot);
    // The reference is to the member itself, so what it shows changes with the next setSnapshot.
    // Copy what has to outlive that call.
    const VodSnapshot& snapshot() const { return snap_; }
    // Writes the chosen order; the view model applies it at once.
    std::function<void(const QString&)> onSortChosen;

    // Static, so the column count depends on the width passed in and not on the state of a model;
    // it can be checked without building one.
    static int columnsFor(double width);

    int rowCount(const QModelIndex& parent = {}) const override;
    // The role has no default here, so a caller that holds a VodBrowserModel must name one, as
    // VodCell::reload does for each field.
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int kind() const { return kind_; }
    void setKind(int kind);
    QString title() const;
    BrowserBody::Value body() const { return body_; }
    QString bodyIcon() const { return bodyIcon_; }
    QString bodyText() const { return bodyText_; }
    bool reloading() const;
    QString searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    bool searchFocused() const { return searchFocused_; }
    void setSearchFocused(bool focused);
    // Focus alone is enough, so the search state begins before a letter is typed. Text alone is
    // enough too: with "ab" entered and the focus lost, this stays true until the text is cleared.
    bool searching() const { return searchFocused_ || !searchText_.isEmpty(); }
    // Kept apart from searchText_, which is the raw text of the field. The two can differ, so
    // don't use one in place of the other.
    QString query() const { return query_; }
    QString searchHint() const;
    QString resultsText() const { return resultsText_; }
    QString resultsIcon() const { return resultsIcon_; }
    QVariantList categoryChips() const { return categoryChips_; }
    QString selectedId() const { return selected_; }
    // Also the write accessor of selectedId, so assigning the property from QML and calling this
    // take the same path.
    Q_INVOKABLE void select(const QString& id);
    QString selectionLabel() const;
    QVariantList shortcutChips() const;
    QVariantList sheetShortcuts() const;
    // The class has no field of its own for the order. sorted() compares this string with
    // "default", so another value, even an empty one, counts as sorted.
    QString sortMode() const;
    bool sorted() const { return sortMode() != QLatin1String("default"); }
    QString sortTip() const;
    QVariantList sortOptions() const;
    QString emptyText() const;
    QString emptyIcon() const;
    double gridWidth() const { return gridWidth_; }
    void setGridWidth(double width);
    double textScale() const { return textScale_; }
    void setTextScale(double scale);
    int columns() const { return columns_; }
    double cellWidth() const { return cellWidth_; }
    double cellHeight() const { return cellHeight_; }
    QString scrollKey() const;

    Q_INVOKABLE void chooseSort(const QString& key);
    Q_INVOKABLE void pickCategoryChip(const QString& id); // selects, clears the search
    Q_INVOKABLE void cancelSearch();
    Q_INVOKABLE void retry();
    // A key with no stored offset gives 0, so a view seen for the first time starts at the top.
    Q_INVOKABLE double savedOffset(const QString& key) const { return offsets_.value(key, 0.0); }
    // A second save under the same key replaces the first. No signal follows, so a QML binding on
    // savedOffset is not evaluated again; read it when the view is restored.
    Q_INVOKABLE void saveOffset(const QString& key, double y) { offsets_.insert(key, y); }
    Q_INVOKABLE QString itemId(int row) const;
    // VodCell listens to the signal and not to the number. The number gives QML bindings something
    // to depend on when they call row functions such as titleAt, which have no notify signal
    // themselves.
    int revision() const { return revision_; }
    // The row is a position in the current rows_, as in the other calls that take a row. A
    // position kept across a change of the rows may name another item; keep itemId for that.
    Q_INVOKABLE void open(int row);
    Q_INVOKABLE bool toggleFavorite(int row);
    // The cell's menu: [{id, icon, label, destructive}] in order; running one gives the toast text.
    Q_INVOKABLE QVariantList menuActions(int row) const;
    Q_INVOKABLE QString runAction(int row, const QString& action);
    int count() const { return int(rows_.size()); }
    bool listExpired() const { return snap_.listExpired; }
    // Checks the range itself, so a late call from QML is harmless: with 3 rows, -1 and 3 both
    // give an empty string. The item is used without a null check, so rows_ must hold no null
    // pointers.
    Q_INVOKABLE QString titleAt(int row) const {
        return row >= 0 && row < rows_.size() ? rows_[row]->displayName() : QString();
    }
    // Library sheet input: {name, categories: [{id, label, count, prefix}]} in group order.
    Q_INVOKABLE QVariantList sheetGroups() const;

    // The items of the current view, for tests and the detail screens.
    const QList<Ptr<LibraryItem>>& items() const { return rows_; }

Q_SIGNALS:
    // Emit only once the new rows are in place. VodCell::reload is connected to it and reads
    // rowCount() and data() straight away, so an early signal would fill the cells with the old
    // rows.
    void revisionChanged();
    void kindChanged();
    void stateChanged();
    void searchChanged();
    void gridChanged();
    void openMovie(const QString& id);
    void openSeries(const QString& id);
    void favoriteToggled(const QString& id, bool favorite);
    void retryRequested();
    void dismissRequested(const QString& key, qint64 seriesId);

private:
    void rebuild();
    void decideBody();
    void computeRows();
    void computeSearch();
    void applyRows(QList<Ptr<LibraryItem>> rows);
    void relayout();
    QList<Ptr<LibraryItem>> itemsOf(const QString& id) const;
    QList<Ptr<LibraryItem>> recent(int n) const;
    // An overload beside the public sorted(), which only tells whether a non-default order
    // applies. The list comes by value and a new one is returned, so the caller's list keeps its
    // order.
    QList<Ptr<LibraryItem>> sorted(QList<Ptr<LibraryItem>> list) const;
    bool isMovies() const { return kind_ == Movies; }
    qsizetype libraryLength() const;
    bool libraryEmpty() const;
    const QStringList& favorites() const;
    QString shortcutLabel(const QString& id) const;
    Ptr<LibraryItem> byId(const QString& id) const;
    bool visible(const Ptr<LibraryItem>& item) const;
    // An empty result is distinct from 0.0: the first means there is no progress value, the second
    // is a value of zero.
    std::optional<double> progressFor(const LibraryItem& item) const;
    std::optional<ProgressEntry> entryFor(const LibraryItem& item) const;

    VodSnapshot snap_;
    int kind_ = Movies;
    int revision_ = 0;
    QString selected_ = QStringLiteral("__all");
    QString searchText_;
    bool searchFocused_ = false;
    QString query_;
    // A member by value, so it is destroyed with the model and cannot fire afterwards.
    QTimer debounce_;
    // Shown until a body has been decided, so a new model starts as loading and not as empty.
    BrowserBody::Value body_ = BrowserBody::Loading;
    QString bodyIcon_, bodyText_;
    QString resultsText_, resultsIcon_;
    QVariantList categoryChips_;
    // Backs count(), titleAt() and items(), so the three agree on the same rows at any moment.
    QList<Ptr<LibraryItem>> rows_;
    // Not mutable, unlike the recent_ group, so const functions such as itemsOf() cannot refill
    // this cache; that has to happen in a non-const one.
    QString cacheKey_;
    // A bare address, good for comparing identity only. It neither owns the library nor keeps it
    // alive, and must not be dereferenced.
    const void* cacheLibrary_ = nullptr;
    QList<Ptr<LibraryItem>> cache_;
    // These three are mutable so that const functions such as recent() can refill them. Change
    // them together, since the pointer and the flag tell what recent_ was built from.
    mutable const void* recentLibrary_ = nullptr;
    mutable bool recentAdult_ = false;
    mutable QList<Ptr<LibraryItem>> recent_;
    QHash<QString, double> offsets_;
    double gridWidth_ = 0;
    double textScale_ = 1;
    int columns_ = kMinColumns;
    double cellWidth_ = 0;
    double cellHeight_ = 0;
};

} // namespace velmor::ui
