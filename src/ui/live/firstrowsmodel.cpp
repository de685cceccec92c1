// SPDX-License-Identifier: GPL-3.0-or-later
#include "firstrowsmodel.h"

namespace velmor::ui {

// Passes on the source rows whose position is below a fixed limit, in source order. Since
// acceptance depends on position and not on content, inserts, removals and moves in the source run
// the filter again. The proxy's own row, reset and layout signals then announce the count.
FirstRowsModel::FirstRowsModel(int limit, QObject* parent)
    : QSortFilterProxyModel(parent)
    , limit_(limit) {
    connect(this, &QAbstractItemModel::rowsInserted, this, &FirstRowsModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &FirstRowsModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &FirstRowsModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &FirstRowsModel::countChanged);
}

void FirstRowsModel::setSourceModel(QAbstractItemModel* source) {
    // Must come before the base call: afterwards sourceModel() is the new source, and its fresh
    // connections would be cut instead.
    if (sourceModel()) disconnect(sourceModel(), nullptr, this, nullptr);
    QSortFilterProxyModel::setSourceModel(source);
    if (!source) return;
    // A row entering or leaving above the limit moves which rows pass: the filter is re-run.
    const auto refilter = [this] { invalidateRowsFilter(); };
    // Connected after the base class has connected its own handlers, so its row mapping is up to
    // date when the filter runs. With a limit of 8, an insert at row 0 pushes row 7 to 8, which
    // must then drop out.
    connect(source, &QAbstractItemModel::rowsInserted, this, refilter);
    connect(source, &QAbstractItemModel::rowsRemoved, this, refilter);
    connect(source, &QAbstractItemModel::rowsMoved, this, refilter);
}

bool FirstRowsModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    return sourceRow < limit_;
}

QString FirstRowsModel::idAt(int row) const {
    // Relies on the source giving its id under this role.
    return data(index(row, 0), Qt::UserRole + 1).toString();
}

} // namespace velmor::ui
