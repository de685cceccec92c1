// SPDX-License-Identifier: GPL-3.0-or-later
#include "channellistmodel.h"

namespace velmor {

// Shows the index's channels as rows and keeps them in step with it. current() picks what to list,
// search results before a selection; refresh() records the index's revisions and the selection in
// seen_ and seenSelection_, then replaces the rows. onIndexChanged() compares those records with
// the index to decide between a full reset and an update in place, while a new selection or query
// always resets.
ChannelListModel::ChannelListModel(CatalogIndex* index, QObject* parent)
    : RowListModel(parent)
    , index_(index) {
    if (index_) {
        connect(index_, &CatalogIndex::changed, this, &ChannelListModel::onIndexChanged);
        refresh(true);
    }
}

QHash<int, QByteArray> ChannelListModel::roleNames() const {
    return {{IdRole, "id"},
            {DisplayNameRole, "displayName"},
            {NameRole, "name"},
            {NumberRole, "number"},
            {LogoRole, "logo"},
            {InitialsRole, "initials"},
            {CategoryIdRole, "categoryId"},
            {CategoryNameRole, "categoryName"},
            {PrefixRole, "prefix"},
            {QualityRole, "quality"},
            {FavoriteRole, "favorite"},
            {NewRole, "isNew"},
            {AdultRole, "adult"},
            {ArchiveRole, "archive"}};
}

QVariant ChannelListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Channel& ch = *row(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case DisplayNameRole:
        return ch.displayName();
    case IdRole:
        return ch.id();
    case NameRole:
        return ch.name();
    case NumberRole:
        return ch.number();
    case LogoRole:
        return ch.logo().value_or(QString());
    case InitialsRole:
        return ch.initials();
    case CategoryIdRole:
        return ch.categoryId();
    case QualityRole:
        return ch.quality().value_or(QString());
    case FavoriteRole:
        return index_ && index_->isFavorite(ch);
    case NewRole:
        // Looked up by address only; refresh() refills the set from the index.
        return newSet_.contains(&ch);
    case ArchiveRole:
        return ch.catchup() != CatchupKind::none;
    default:
        break;
    }
    // Reached only by roles the first switch did not answer, so the roles above avoid the category
    // lookup.
    const auto category = index_ ? index_->categoryOf(ch) : std::nullopt;
    switch (role) {
    case CategoryNameRole:
        return category ? (*category)->displayName() : QString();
    case PrefixRole:
        return category ? (*category)->prefix().value_or(QString()) : QString();
    case AdultRole:
        return category && (*category)->isAdult();
    default:
        return {};
    }
}

void ChannelListModel::setSelectionId(const QString& id) {
    if (id == selectionId_) return;
    selectionId_ = id;
    Q_EMIT selectionIdChanged();
    refresh(true);
}

void ChannelListModel::setQuery(const QString& query) {
    if (query == query_) return;
    query_ = query;
    Q_EMIT queryChanged();
    refresh(true);
}

Ptr<Channel> ChannelListModel::channelAt(int at) const {
    return at >= 0 && at < rowCount() ? row(at) : nullptr;
}

QString ChannelListModel::idAt(int at) const {
    const Ptr<Channel> ch = channelAt(at);
    return ch ? ch->id() : QString();
}

int ChannelListModel::rowOf(const QString& channelId) const {
    // Walks the rows one by one, and the first match wins if an id is listed twice.
    for (int i = 0; i < rowCount(); ++i)
        if (row(i)->id() == channelId) return i;
    return -1;
}

QString ChannelListModel::shownSelection() const {
    if (!selectionId_.isEmpty() || !index_) return selectionId_;
    return index_->categoryId();
}

CatalogIndex::Channels ChannelListModel::current() const {
    if (!index_) return {};
    // A query searches the index and leaves the selection aside; clearing it brings the selection
    // back.
    if (!query_.isEmpty()) return index_->search(query_);
    return index_->channelsFor(shownSelection());
}

void ChannelListModel::onIndexChanged() {
    if (!index_) return;
    const CatalogIndex::Revisions& now = index_->revisions();
    // Another catalog, another selection or another order is another list: start over.
    const bool reset =
        now.catalog != seen_.catalog || now.order != seen_.order || shownSelection() != seenSelection_;
    // Compared before refresh(), which overwrites seen_; afterwards both would look unchanged.
    const bool favorites = now.favorites != seen_.favorites;
    const bool visibility = now.visibility != seen_.visibility;
    refresh(reset);
    // The rows are channel pointers, so a changed favourite or new mark leaves them equal and
    // views must be told by role. After a reset, views read everything again anyway.
    if (!reset) {
        QList<int> roles;
        if (favorites) roles << FavoriteRole;
        if (visibility) roles << NewRole;
        if (!roles.isEmpty()) touchRows(roles);
    }
}

void ChannelListModel::refresh(bool reset) {
    const int before = rowCount();
    if (index_) {
        seen_ = index_->revisions();
        seenSelection_ = shownSelection();
        // Refilled before replaceRows, so a view that reads NewRole while rows are being inserted
        // already gets the new marks.
        newSet_.clear();
        for (const auto& ch : index_->newChannels())
            newSet_.insert(ch.get());
    }
    // If the index has been destroyed, current() is empty and this removes the remaining rows.
    replaceRows(current(), reset);
    if (rowCount() != before) Q_EMIT countChanged();
}

} // namespace velmor
