// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>

namespace velmor::ui {

// One poster of a home shelf: a movie, a series or an unfinished item.
struct ShelfItem {
    QString id; // item key ("m…", "s…") or progress key
    QString title;
    QString subtitle;
    QString image;
    double progress = 0; // 0..1, 0 without a resume point
    bool movie = true;
    bool operator==(const ShelfItem&) const = default;
};

// The posters of one home shelf; short lists, replaced whole when their source changes (and only
// when they differ, so the shelf keeps its scroll position otherwise). UI thread only.
class VodShelfModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, SubtitleRole, ImageRole, ProgressRole, MovieRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(items_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(items_.size()); }
    void setItems(QList<ShelfItem> items);

Q_SIGNALS:
    void countChanged();

private:
    QList<ShelfItem> items_;
};

} // namespace velmor::ui
