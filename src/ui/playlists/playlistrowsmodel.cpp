// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlistrowsmodel.h"

#include "playlisttext.h"

namespace velmor::ui {

int PlaylistRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant PlaylistRowsModel::data(const QModelIndex& index, int role) const {
    // An index that is invalid, has a parent or lies past the last row gives an empty QVariant, so
    // rows_.at is not reached with a bad row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const PlaylistSource& p = rows_.at(index.row());
    switch (role) {
    case IdRole:
        return p.id;
    case Qt::DisplayRole:
    case NameRole:
        return p.name;
    case XtreamRole:
        return p.type == SourceType::xtream;
    case SubtitleRole:
        if (p.type == SourceType::file) return PlaylistText::fileSubtitle(p.url);
        return PlaylistText::tileSubtitle(p.type == SourceType::xtream, p.url);
    case SelectedRole:
        // Without an active id no row is selected.
        return activeId_ && *activeId_ == p.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> PlaylistRowsModel::roleNames() const {
    return {{IdRole, "playlistId"},
            {NameRole, "name"},
            {XtreamRole, "xtream"},
            {SubtitleRole, "subtitle"},
            {SelectedRole, "selected"}};
}

void PlaylistRowsModel::setPlaylists(const QList<PlaylistSource>& playlists, std::optional<qint64> activeId) {
    // Compares the rows by value, so handing over an equal list again does not reset the views.
    if (playlists == rows_) {
        if (activeId == activeId_) return;
        activeId_ = activeId;
        // The old and the new selected row can be anywhere, so the whole range is announced for
        // this one role. An empty list has no index to name.
        if (!rows_.isEmpty()) Q_EMIT dataChanged(index(0), index(int(rows_.size()) - 1), {SelectedRole});
        return;
    }
    // Taken before the swap, so that countChanged is emitted when the number of rows differs and
    // not for a mere change of content.
    const int before = count();
    beginResetModel();
    rows_ = playlists;
    activeId_ = activeId;
    endResetModel();
    if (before != count()) Q_EMIT countChanged();
}

} // namespace velmor::ui
