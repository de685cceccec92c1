// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlistlistmodel.h"

#include "appstate.h"

#include <QSet>

namespace velmor {

// Mirrors the playlists and the active selection of an AppState into rows for item views. Both
// state signals end in follow, which hands the current list and active id to sync. sync edits
// rows_ one step at a time, with each structural edit between its begin and end call so that
// attached views stay in step. Reads answer from rows_ and activeId_ as the last sync left them,
// never from the state itself.
PlaylistListModel::PlaylistListModel(AppState* state, QObject* parent)
    : QAbstractListModel(parent)
    , state_(state) {
    if (!state) return;
    connect(state, &AppState::playlistsChanged, this, &PlaylistListModel::follow);
    connect(state, &AppState::activeChanged, this, &PlaylistListModel::follow);
    follow();
}

void PlaylistListModel::follow() {
    // The pointer is null once the state is destroyed; the rows then stay as they were.
    if (!state_) return;
    const auto& active = state_->active();
    sync(state_->playlists(), active ? std::optional<qint64>(active->id) : std::nullopt);
}

int PlaylistListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: an item has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant PlaylistListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const PlaylistSource& p = rows_.at(index.row());
    const auto orNull = [](const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); };
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return p.name;
    case IdRole:
        return p.id;
    case TypeRole:
        return sourceTypeName(p.type);
    case UrlRole:
        return p.url;
    case UsernameRole:
        return orNull(p.username);
    case EpgUrlRole:
        return orNull(p.epgUrl);
    case ActiveRole:
        return activeId_ && *activeId_ == p.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> PlaylistListModel::roleNames() const {
    return {{IdRole, "playlistId"},     {NameRole, "name"},     {TypeRole, "type"},    {UrlRole, "url"},
            {UsernameRole, "username"}, {EpgUrlRole, "epgUrl"}, {ActiveRole, "active"}};
}

int PlaylistListModel::rowOf(qint64 id) const {
    for (qsizetype i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == id) return int(i);
    return -1;
}

void PlaylistListModel::sync(const QList<PlaylistSource>& list, std::optional<qint64> activeId) {
    const int before = count();
    // Kept because the active mark is not part of the record; the loop below needs both ids to see
    // which rows gained or lost it.
    const std::optional<qint64> oldActive = activeId_;
    activeId_ = activeId;

    // Rows the new list does not hold go first.
    QSet<qint64> wanted;
    for (const PlaylistSource& p : list)
        wanted.insert(p.id);
    // Backwards, so that a removal does not shift the rows still to be checked.
    for (int i = count() - 1; i >= 0; --i) {
        if (wanted.contains(rows_[i].id)) continue;
        beginRemoveRows({}, i, i);
        rows_.removeAt(i);
        endRemoveRows();
    }
    // Then row by row: keep, move up from further down, or insert.
    for (int i = 0; i < int(list.size()); ++i) {
        const PlaylistSource& next = list[i];
        if (i >= count() || rows_[i].id != next.id) {
            int from = -1;
            // Rows above i are already settled, so the search starts below. With rows A B C and
            // the list C A B, C is found at 2 and moved to 0; A and B then match where they stand.
            for (int j = i + 1; j < count() && from < 0; ++j)
                if (rows_[j].id == next.id) from = j;
            if (from < 0) {
                beginInsertRows({}, i, i);
                rows_.insert(i, next);
                endInsertRows();
                continue;
            }
            beginMoveRows({}, from, from, {}, i);
            rows_.move(from, i);
            endMoveRows();
        }
        // An empty optional equals no id. When the active id goes from 1 to 2, rows 1 and 2 both
        // report a change though their records are equal.
        const bool flagChanged = (oldActive == next.id) != (activeId_ == next.id);
        if (!(rows_[i] == next) || flagChanged) {
            rows_[i] = next;
            Q_EMIT dataChanged(index(i), index(i));
        }
    }
    // Repeated ids leave extra rows behind.
    if (count() > list.size()) {
        // With rows 5, 5 and the list 5, the id is wanted, so the first pass keeps both; row 1 is
        // cut here.
        beginRemoveRows({}, int(list.size()), count() - 1);
        rows_.resize(list.size());
        endRemoveRows();
    }
    // Told once and only for a net change: one row out and one in stays silent.
    if (count() != before) Q_EMIT countChanged();
}

} // namespace velmor
