// SPDX-License-Identifier: GPL-3.0-or-later
#include "categorylistmodel.h"

#include "naming.h"

namespace velmor {

namespace {
// The order matters twice: build pairs entry i with counts[i], and keyOf turns the position into
// the row's key.
const QString fixedIds[] = {QStringLiteral("__all"), QStringLiteral("__fav"), QStringLiteral("__recent"),
                            QStringLiteral("__new")};
} // namespace

CategoryListModel::CategoryListModel(CatalogIndex* index, QObject* parent)
    : RowListModel(parent)
    , index_(index) {
    // The index has one signal for every kind of change, so each one rebuilds the rows; refresh
    // decides from the revision counters whether an in-place update will do. With a null index the
    // model simply stays empty.
    if (index_) connect(index_, &CatalogIndex::changed, this, [this] { refresh(false); });
    refresh(true);
}

QHash<int, QByteArray> CategoryListModel::roleNames() const {
    return {{IdRole, "id"},
            {NameRole, "name"},
            {PrefixRole, "prefix"},
            {BadgeRole, "badge"},
            {CountRole, "count"},
            {HiddenRole, "hidden"},
            {AdultRole, "adult"},
            {SectionRole, "section"},
            {SectionLabelRole, "sectionLabel"},
            {SelectedRole, "selected"},
            {VirtualRole, "virtual"}};
}

// The key tells rows apart across updates. The section is part of it because one category can be
// listed several times: a record at 0x1000 gives 0x1001 as a recent row, 0x1002 among the
// categories and 0x1003 when hidden.
quintptr CategoryListModel::keyOf(const CategoryRow& row) const {
    // Records are aligned well beyond 8 bytes, which leaves the low bits for the section; fixed
    // rows take small numbers no record address can have.
    if (!row.category) {
        const auto at =
            std::find(std::begin(fixedIds), std::end(fixedIds), row.fixedId) - std::begin(fixedIds);
        // For example "__recent" is at position 2, so its key is 3 << 3 = 24. The + 1 keeps
        // "__all" from getting key 0.
        return (quintptr(at + 1) << 3) | quintptr(row.section);
    }
    return quintptr(row.category.get()) | quintptr(row.section);
}

QVariant CategoryListModel::data(const QModelIndex& index, int role) const {
    // Stale or out-of-range indexes end here, so row() below is only asked for rows that exist.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const CategoryRow& r = row(index.row());
    const Category* c = r.category.get();
    const QString id = c ? c->id() : r.fixedId;
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return c ? c->displayName() : CatalogIndex::labelOf(r.fixedId, std::nullopt);
    case IdRole:
        return id;
    case PrefixRole:
        return c ? c->prefix().value_or(QString()) : QString();
    case BadgeRole: // recent rows always show their group; the others only among several groups
        if (!c) return QString();
        if (r.section == recentSection || (group_.isEmpty() && groupNames_.size() > 1))
            return c->prefix().value_or(QString());
        return QString();
    case CountRole:
        return c ? c->count() : r.fixedCount;
    case HiddenRole:
        return c && index_ && index_->isHidden(c->id());
    case AdultRole:
        return c && c->isAdult();
    case SectionRole:
        return r.section;
    case SectionLabelRole:
        switch (r.section) {
        case recentSection:
            return QStringLiteral("Son açılanlar");
        case categorySection:
            // A query that folds to nothing counts as no query, as in build, so the heading stays
            // while the full list is shown.
            if (!query_.isEmpty() && !foldForSearch(query_).isEmpty()) return QString();
            return group_.isEmpty() ? QStringLiteral("Tüm kategoriler")
                                    : group_ + QStringLiteral(" kategorileri");
        case hiddenSection:
            return QStringLiteral("Gizli kategoriler (%1)").arg(hiddenCount());
        default:
            return QString();
        }
    case SelectedRole:
        return index_ && index_->categoryId() == id;
    case VirtualRole:
        return !c;
    default:
        return {};
    }
}

// queryChanged goes out before the rows are rebuilt, so a handler sees the new text with the old
// rows; countsChanged marks the end of the update. The group and hiddenExpanded setters work the
// same way.
void CategoryListModel::setQuery(const QString& query) {
    if (query == query_) return;
    query_ = query;
    Q_EMIT queryChanged();
    refresh(false);
}

void CategoryListModel::setGroup(const QString& group) {
    if (group == group_) return;
    group_ = group;
    Q_EMIT groupChanged();
    refresh(false);
}

void CategoryListModel::setHiddenExpanded(bool expanded) {
    if (expanded == hiddenExpanded_) return;
    hiddenExpanded_ = expanded;
    Q_EMIT hiddenExpandedChanged();
    refresh(false);
}

int CategoryListModel::groupCount(const QString& group) const {
    return groupCounts_.value(group, 0);
}

// Asked from the index on each call; hidden ids without a category in the catalog do not count.
int CategoryListModel::hiddenCount() const {
    return index_ ? int(index_->hiddenCategories().size()) : 0;
}

// Empty also when the prefix is not among the current group names, so the picker never opens on a
// group it does not offer.
QString CategoryListModel::groupOfSelection() const {
    if (!index_) return {};
    const auto selected = index_->categoryById(index_->categoryId());
    if (!selected || !(*selected)->prefix()) return {};
    const QString& prefix = *(*selected)->prefix();
    return groupNames_.contains(prefix) ? prefix : QString();
}

QString CategoryListModel::idAt(int at) const {
    if (at < 0 || at >= rowCount()) return {};
    const CategoryRow& r = row(at);
    return r.category ? r.category->id() : r.fixedId;
}

QList<CategoryRow> CategoryListModel::build() const {
    QList<CategoryRow> rows;
    if (!index_) return rows;
    const CatalogIndex& idx = *index_;
    const QByteArray folded = foldForSearch(query_);
    const auto add = [&rows](Section section, const CatalogIndex::Categories& list) {
        for (const auto& c : list)
            rows.append(CategoryRow{section, c, {}, 0});
    };
    if (folded.isEmpty()) {
        // what the rows list: ids the catalog lacks and locked adult channels are not counted
        const qint64 counts[] = {idx.catalog()->items.size(), idx.favoriteChannels().size(),
                                 idx.recentChannels().size(), idx.newChannels().size()};
        // Only the last row, "__new", depends on its count; the other three stay even at 0.
        for (int i = 0; i < 4; ++i)
            if (i < 3 || counts[i] > 0)
                rows.append(CategoryRow{fixedSection, nullptr, fixedIds[i], counts[i]});
        if (group_.isEmpty()) add(recentSection, idx.recentCategories());
        if (group_.isEmpty()) {
            add(categorySection, idx.visibleCategories());
        } else {
            // An unknown group name matches nothing and leaves the section empty.
            for (const auto& [name, list] : idx.groupedCategories())
                if (name == group_) add(categorySection, list);
        }
    } else {
        CatalogIndex::Categories found;
        // The folded text may occur anywhere in the key, not just at the start of a word, and the
        // chosen group is ignored.
        for (const auto& c : idx.visibleCategories())
            if (c->searchKey().contains(folded)) found.append(c);
        add(categorySection, found);
    }
    // Added in both cases: a search does not filter the hidden section.
    if (hiddenExpanded_) add(hiddenSection, idx.hiddenCategories());
    return rows;
}

void CategoryListModel::refresh(bool reset) {
    QStringList names;
    QHash<QString, int> counts;
    if (index_) {
        // Row keys contain record addresses, which identify rows only within one catalog, so a new
        // catalog forces a reset.
        reset = reset || index_->revisions().catalog != seen_.catalog;
        seen_ = index_->revisions();
        // A lone group comes under the empty name and is skipped, which leaves no group choice.
        for (const auto& [name, list] : index_->groupedCategories())
            if (!name.isEmpty()) {
                names.append(name);
                counts.insert(name, int(list.size()));
            }
    }
    // Compared before the moves below overwrite the old values. Counts matter too, since
    // groupCount has no signal of its own and groupsChanged is the cue to ask again.
    const bool groupsMoved = names != groupNames_ || counts != groupCounts_;
    groupNames_ = std::move(names);
    groupCounts_ = std::move(counts);
    QList<CategoryRow> next = build();
    // Group names and this count are stored before the rows are replaced, because data() reads
    // groupNames_ for the badges. Recent and hidden rows are left out, so noCategories can be true
    // while they are shown.
    categoryRows_ = std::count_if(next.cbegin(), next.cend(),
                                  [](const CategoryRow& r) { return r.section == categorySection; });
    // Kept rows have the same key but may show new values, for example after a selection change or
    // when the hidden count in a heading moves.
    if (!replaceRows(std::move(next), reset))
        touchRows({CountRole, HiddenRole, SelectedRole, BadgeRole, SectionLabelRole});
    if (groupsMoved) Q_EMIT groupsChanged();
    Q_EMIT countsChanged();
}

} // namespace velmor
