// SPDX-License-Identifier: GPL-3.0-or-later
#include "vodshelfmodel.h"

namespace velmor::ui {

// Serves one shelf's items to views by role and replaces them as a whole. An index that is invalid
// or out of range yields an empty QVariant. setItems skips equal lists, swaps inside a model reset
// and emits countChanged after it.
QVariant VodShelfModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const ShelfItem& item = items_[index.row()];
    switch (role) {
    case IdRole:
        return item.id;
    case Qt::DisplayRole:
    case TitleRole:
        return item.title;
    case SubtitleRole:
        return item.subtitle;
    case ImageRole:
        return item.image;
    case ProgressRole:
        return item.progress;
    case MovieRole:
        return item.movie;
    default:
        return {};
    }
}

QHash<int, QByteArray> VodShelfModel::roleNames() const {
    return {{IdRole, "itemId"},   {TitleRole, "title"},       {SubtitleRole, "subtitle"},
            {ImageRole, "image"}, {ProgressRole, "progress"}, {MovieRole, "movie"}};
}

void VodShelfModel::setItems(QList<ShelfItem> items) {
    if (items == items_) return;
    // Must be taken before the move overwrites items_. Three items replaced by three others reset
    // the model without countChanged.
    const bool countChanges = items.size() != items_.size();
    beginResetModel();
    items_ = std::move(items);
    endResetModel();
    if (countChanges) Q_EMIT countChanged();
}

} // namespace velmor::ui
