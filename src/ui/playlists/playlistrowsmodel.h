// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playlistsource.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace velmor::ui {

// The device's playlists as the playlists screens list them, with the selected one marked.
class PlaylistRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("given by Session")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, XtreamRole, SubtitleRole, SelectedRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(rows_.size()); }

    // Replaces the rows; an unchanged list only moves the selection mark.
    void setPlaylists(const QList<PlaylistSource>& playlists, std::optional<qint64> activeId);
    const QList<PlaylistSource>& playlists() const { return rows_; }

Q_SIGNALS:
    void countChanged();

private:
    QList<PlaylistSource> rows_;
    std::optional<qint64> activeId_;
};

} // namespace velmor::ui
