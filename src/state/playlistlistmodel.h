// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playlistsource.h"

#include <QAbstractListModel>
#include <QPointer>
#include <optional>

namespace velmor {

class AppState;

// The playlists of an AppState as a list for the playlists screen. Follows the state in place:
// rows are inserted, removed, moved and changed one by one, so a list view keeps its position and
// focus. Passwords are not exposed. Event-loop thread only.
class PlaylistListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        TypeRole,
        UrlRole,
        UsernameRole,
        EpgUrlRole,
        ActiveRole
    };
    Q_ENUM(Role)

    explicit PlaylistListModel(AppState* state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(rows_.size()); }
    // Row of the playlist with this id, -1 when it is not listed.
    Q_INVOKABLE int rowOf(qint64 id) const;

    // Brings the rows to this list and selection with the fewest row signals.
    void sync(const QList<PlaylistSource>& list, std::optional<qint64> activeId);

Q_SIGNALS:
    void countChanged();

private:
    void follow();
    QPointer<AppState> state_;
    QList<PlaylistSource> rows_;
    std::optional<qint64> activeId_;
};

} // namespace velmor
