// SPDX-License-Identifier: GPL-3.0-or-later
#include "librarysheetmodel.h"

#include "naming.h"

namespace velmor::ui {

namespace {
const QString kName = QStringLiteral("name");
const QString kCategories = QStringLiteral("categories");
// A value that is not a map, or a map without the key, gives an empty string, so malformed input
// from QML reads as unnamed.
QString text(const QVariant& map, const char* key) {
    return map.toMap().value(QString::fromLatin1(key)).toString();
}
} // namespace

void LibrarySheetModel::setGroups(const QVariantList& groups) {
    groups_ = groups;
    rebuild();
}
void LibrarySheetModel::setShortcuts(const QVariantList& shortcuts) {
    shortcuts_ = shortcuts;
    rebuild();
}
void LibrarySheetModel::setSelectedId(const QString& id) {
    selectedId_ = id;
    rebuild();
}
void LibrarySheetModel::setSearchText(const QString& text) {
    if (text == searchText_) return;
    searchText_ = text;
    rebuild();
}
void LibrarySheetModel::setGroup(const QString& group) {
    if (group == group_) return;
    group_ = group;
    rebuild();
}

// Writes the fields directly instead of through the setters, so the rows are rebuilt once. If no
// named group holds the selected category, group_ stays empty and every group is listed.
void LibrarySheetModel::reset() {
    searchText_.clear();
    group_.clear();
    // The last named group that holds the selected category.
    for (const QVariant& g : groups_) {
        const QString name = text(g, "name");
        if (name.isEmpty()) continue;
        for (const QVariant& c : g.toMap().value(kCategories).toList())
            if (text(c, "id") == selectedId_) group_ = name;
    }
    rebuild();
}

QStringList LibrarySheetModel::groupKeys() const {
    QStringList keys;
    for (const QVariant& g : groups_)
        if (const QString n = text(g, "name"); !n.isEmpty()) keys.append(n);
    return keys;
}

bool LibrarySheetModel::showGroupFilter() const {
    // The choice of group has no effect during a search, and with fewer than two named groups
    // there is nothing to choose.
    return foldForSearch(searchText_).isEmpty() && groupKeys().size() >= 2;
}

QVariantList LibrarySheetModel::groupCounts() const {
    QVariantList out;
    for (const QVariant& g : groups_) {
        const QString n = text(g, "name");
        if (n.isEmpty()) continue;
        // Counts the group's categories, not the titles inside them: a group with 3 categories
        // gives 3.
        out.append(QVariantMap{{QStringLiteral("prefix"), n},
                               {QStringLiteral("count"), g.toMap().value(kCategories).toList().size()}});
    }
    return out;
}

// Adds up the categories of all groups, unnamed ones included, as a search covers them too: groups
// of 12 and 30 give "42 kategoride ara".
QString LibrarySheetModel::hint() const {
    qsizetype n = 0;
    for (const QVariant& g : groups_)
        n += g.toMap().value(kCategories).toList().size();
    return QString::number(n) + QStringLiteral(" kategoride ara");
}

// Builds all rows anew from the inputs, and every setter that changes one ends here. With no
// search the order is shortcuts, heading, then the chosen group's categories. With a search only
// matching categories remain.
void LibrarySheetModel::rebuild() {
    beginResetModel();
    rows_.clear();
    // The folded form decides whether a search is on, so text that folds to nothing lists
    // everything as if the field were empty.
    const QByteArray folded = foldForSearch(searchText_);
    // A badge tells groups apart, so it is left out when one group is chosen or fewer than two are
    // named.
    const bool badges = group_.isEmpty() && groupKeys().size() >= 2;
    if (folded.isEmpty()) {
        for (const QVariant& s : shortcuts_) {
            const QVariantMap m = s.toMap();
            rows_.append({LibraryRow::Shortcut,
                          m.value(QStringLiteral("id")).toString(),
                          m.value(QStringLiteral("label")).toString(),
                          m.value(QStringLiteral("icon")).toString(),
                          {},
                          m.value(QStringLiteral("count")).toLongLong()});
        }
        rows_.append({LibraryRow::Heading, {}, QStringLiteral("KATEGORİLER"), {}, {}, 0});
    }
    qsizetype categories = 0;
    for (const QVariant& g : groups_) {
        const QString name = text(g, "name");
        // The group narrows the list just while there is no search; a search looks through every
        // group.
        if (folded.isEmpty() && !group_.isEmpty() && name != group_) continue;
        for (const QVariant& c : g.toMap().value(kCategories).toList()) {
            const QVariantMap m = c.toMap();
            // Both sides are compared as folded Latin-1 bytes, so the caller must supply "key"
            // already folded in the same way. A category without a key matches no search.
            if (!folded.isEmpty() && !m.value(QStringLiteral("key")).toString().toLatin1().contains(folded))
                continue;
            const QString prefix = m.value(QStringLiteral("prefix")).toString();
            rows_.append({LibraryRow::Category,
                          m.value(QStringLiteral("id")).toString(),
                          m.value(QStringLiteral("label")).toString(),
                          {},
                          badges ? prefix : QString(),
                          m.value(QStringLiteral("count")).toLongLong()});
            ++categories;
        }
    }
    // Depends on categories alone, so without a search the shortcuts and the heading still stand
    // above this row.
    if (categories == 0)
        rows_.append({LibraryRow::Empty, {}, QStringLiteral("Kategori bulunamadı"), {}, {}, 0});
    endResetModel();
    // One signal serves all properties and comes after the reset has ended, so its handlers read
    // the finished rows.
    Q_EMIT changed();
}

int LibrarySheetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant LibrarySheetModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Row& r = rows_[index.row()];
    switch (role) {
    case KindRole:
        return int(r.kind);
    case IdRole:
        return r.id;
    case Qt::DisplayRole:
    case LabelRole:
        return r.label;
    case CountRole:
        return r.count;
    case IconRole:
        return r.icon;
    case BadgeRole:
        return r.badge;
    case SelectedRole:
        // The heading and the empty row have no id and would otherwise count as selected while
        // selectedId_ is empty.
        return !r.id.isEmpty() && r.id == selectedId_;
    case AccentedRole:
        // The favourites shortcut's star is drawn in the accent colour.
        return r.icon == QLatin1String("star");
    default:
        return {};
    }
}

QHash<int, QByteArray> LibrarySheetModel::roleNames() const {
    return {{KindRole, "kind"}, {IdRole, "rowId"},    {LabelRole, "label"},      {CountRole, "count"},
            {IconRole, "glyph"}, {BadgeRole, "badge"}, {SelectedRole, "selected"}, {AccentedRole, "accented"}};
}

} // namespace velmor::ui
