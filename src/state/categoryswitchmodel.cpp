// SPDX-License-Identifier: GPL-3.0-or-later
#include "categoryswitchmodel.h"

#include "naming.h"

namespace velmor {

namespace {
// Builds the rows of a category switch list and passes switching requests on to a Source of
// callbacks. refresh() reads the categories into given_, narrows them by the query into shown_,
// groups those by prefix and hands the rows to replaceRows. The row texts, summaries and bulk
// actions work from these two lists. Switching does not touch the rows itself: they follow at the
// next refresh(), which the live catalog triggers through its changed signal.
const QString otherGroup = QStringLiteral("Diğer");

QString groupOf(const Category& c) {
    return c.prefix() ? *c.prefix() : otherGroup;
}
} // namespace

CategorySwitchModel::Source CategorySwitchModel::liveSource(CatalogIndex* index) {
    // Each callback holds its own QPointer copy, so a Source that outlives the index answers with
    // an empty list or false and ignores setHidden.
    const QPointer<CatalogIndex> idx(index);
    Source s;
    s.categories = [idx] {
        CatalogIndex::Categories out;
        if (!idx) return out;
        for (const auto& c : idx->catalog()->categories)
            if (idx->showAdult() || !c->isAdult()) out.append(c);
        return out;
    };
    s.isHidden = [idx](const QString& id) { return idx && idx->isHidden(id); };
    s.setHidden = [idx](const QStringList& ids, bool hidden) {
        if (idx) idx->setCategoriesHidden(ids, hidden);
    };
    s.adultShown = [idx] { return idx && idx->showAdult(); };
    return s;
}

CategorySwitchModel::CategorySwitchModel(CatalogIndex* index, QObject* parent)
    : CategorySwitchModel(liveSource(index), QStringLiteral("kanal"), parent) {
    // The delegated constructor has already run the first refresh(), so the connection only serves
    // later changes.
    if (index) connect(index, &CatalogIndex::changed, this, &CategorySwitchModel::refresh);
}

CategorySwitchModel::CategorySwitchModel(Source source, QString unitNoun, QObject* parent)
    : RowListModel(parent)
    , source_(std::move(source))
    , unitNoun_(std::move(unitNoun)) {
    refresh();
}

QHash<int, QByteArray> CategorySwitchModel::roleNames() const {
    return {{IdRole, "id"},
            {NameRole, "name"},
            {GroupRole, "group"},
            {HeadingRole, "heading"},
            {CountTextRole, "countText"},
            {HiddenRole, "hidden"},
            {AnyHiddenRole, "anyHidden"},
            {AnyShownRole, "anyShown"},
            {CloseGroupLabelRole, "closeGroupLabel"}};
}

quintptr CategorySwitchModel::keyOf(const CategorySwitchRow& row) const {
    // Categories by their record's address (even), headings by a small odd number per group name.
    if (row.category) return quintptr(row.category.get());
    const auto it = headingKeys_.constFind(row.group);
    if (it != headingKeys_.cend()) return *it;
    // The first group gets ((0 + 1) << 1) | 1 = 3, the second 5. Entries are not removed, so a
    // group that a search hides gets its old key back, and the growing size never gives a key
    // twice.
    const quintptr key = ((quintptr(headingKeys_.size()) + 1) << 1) | 1;
    headingKeys_.insert(row.group, key);
    return key;
}

CatalogIndex::Categories CategorySwitchModel::shownOf(const QString& group) const {
    CatalogIndex::Categories out;
    // Searches shown_, not given_, so a heading counts and switches only what the search has left:
    // 2 of a group's 5 categories give "2 kategori".
    for (const auto& c : shown_)
        if (groupOf(*c) == group) out.append(c);
    return out;
}

QVariant CategorySwitchModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const CategorySwitchRow& r = row(index.row());
    const Category* c = r.category.get();
    const auto hidden = [this](const Ptr<Category>& x) {
        return source_.isHidden && source_.isHidden(x->id());
    };
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return c ? c->displayName() : r.group;
    case IdRole:
        return c ? c->id() : QString();
    case GroupRole:
        return r.group;
    case HeadingRole:
        return !c;
    case CountTextRole:
        if (c) return QString::number(c->count()) + QLatin1Char(' ') + unitNoun_;
        return QString::number(shownOf(r.group).size()) + QStringLiteral(" kategori");
    case HiddenRole:
        return c && hidden(r.category);
    case AnyHiddenRole:
    case AnyShownRole: {
        if (c) return false;
        const CatalogIndex::Categories members = shownOf(r.group);
        // One test serves both roles: in a group with one category hidden and two shown, both
        // answer true and both group actions apply.
        const bool wantHidden = role == AnyHiddenRole;
        return std::any_of(members.cbegin(), members.cend(),
                           [&](const Ptr<Category>& x) { return hidden(x) == wantHidden; });
    }
    case CloseGroupLabelRole:
        return c ? QString() : r.group + QStringLiteral(" grubunu kapat");
    default:
        return {};
    }
}

void CategorySwitchModel::setQuery(const QString& query) {
    if (query == query_) return;
    query_ = query;
    // Sent before the rows change: a handler of queryChanged still sees the old rows, and
    // countsChanged follows once they are new.
    Q_EMIT queryChanged();
    refresh();
}

QString CategorySwitchModel::searchHint() const {
    return QString::number(given_.size()) + QStringLiteral(" kategoride ara");
}

QString CategorySwitchModel::summary() const {
    if (hiddenCount_ > 0) return QString::number(hiddenCount_) + QStringLiteral(" kategori kapalı");
    return QStringLiteral("Tüm kategoriler açık");
}

QString CategorySwitchModel::adultNote() const {
    if (source_.adultShown && source_.adultShown()) return QString();
    return QStringLiteral("Yetişkin kategoriler burada görünmez (Hesap › Yetişkin içerikleri göster).");
}

namespace {
QStringList idsOf(const CatalogIndex::Categories& list) {
    QStringList ids;
    ids.reserve(list.size());
    for (const auto& c : list)
        ids.append(c->id());
    return ids;
}
} // namespace

void CategorySwitchModel::setShownHidden(bool hidden) {
    // idsOf makes a separate list first, so a setHidden that leads straight back into refresh()
    // can refill shown_ without disturbing the ids being passed.
    if (source_.setHidden && !shown_.isEmpty()) source_.setHidden(idsOf(shown_), hidden);
}

void CategorySwitchModel::setGroupHidden(const QString& group, bool hidden) {
    const CatalogIndex::Categories members = shownOf(group);
    if (source_.setHidden && !members.isEmpty()) source_.setHidden(idsOf(members), hidden);
}

void CategorySwitchModel::setHiddenAt(int at, bool hidden) {
    if (at < 0 || at >= rowCount() || !row(at).category || !source_.setHidden) return;
    source_.setHidden({row(at).category->id()}, hidden);
}

void CategorySwitchModel::refresh() {
    given_ = source_.categories ? source_.categories() : CatalogIndex::Categories();
    // Counted over given_, so the summary stays the same while a search narrows the rows.
    hiddenCount_ = int(std::count_if(given_.cbegin(), given_.cend(), [this](const Ptr<Category>& c) {
        return source_.isHidden && source_.isHidden(c->id());
    }));
    const QByteArray folded = foldForSearch(query_);
    shown_.clear();
    for (const auto& c : given_)
        if (folded.isEmpty() || c->searchKey().contains(folded)) shown_.append(c);

    // Groups in order of first appearance, each keeping the given order.
    QStringList groups;
    // QHash keeps no order, so groups carries the order of the headings and members only the
    // lists.
    QHash<QString, CatalogIndex::Categories> members;
    for (const auto& c : shown_) {
        const QString g = groupOf(*c);
        auto it = members.find(g);
        if (it == members.end()) {
            groups.append(g);
            it = members.insert(g, {});
        }
        it->append(c);
    }
    QList<CategorySwitchRow> next;
    for (const QString& g : groups) {
        // Two categories under one prefix and one without give 5 rows with their two headings; if
        // the search leaves a single group, only its categories are listed.
        if (groups.size() != 1) next.append(CategorySwitchRow{g, nullptr});
        for (const auto& c : members.value(g))
            next.append(CategorySwitchRow{g, c});
    }
    // A row holds no hidden state, so switching a category can leave the new rows equal to the old
    // ones. The roles worked out from the Source or from shown_ are therefore announced separately
    // here.
    if (!replaceRows(std::move(next), false))
        touchRows({HiddenRole, AnyHiddenRole, AnyShownRole, CountTextRole});
    Q_EMIT countsChanged();
}

} // namespace velmor
