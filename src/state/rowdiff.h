#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <optional>
#include <utility>
#include <vector>

namespace velmor {

// How to turn one list of rows into another by removing and inserting runs of rows, when the rows
// both lists hold stay in the same order. Rows are compared by a key (a record's address).
struct RowDiff {
    // [first, last] in the old list, last run first, so that earlier indexes stay valid.
    std::vector<std::pair<qsizetype, qsizetype>> removed;
    // [first, last] in the new list, first run first.
    std::vector<std::pair<qsizetype, qsizetype>> inserted;

    // Absent when the common rows changed order or a key repeats: the caller resets instead.
    static std::optional<RowDiff> plan(const std::vector<quintptr>& from, const std::vector<quintptr>& to);
};

// A list model over shared rows that applies a new list in place (row removes and inserts), or
// with a reset when asked to or when the rows changed order. Subclasses give keyOf. UI thread only.
template <class Row> class RowListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(rows_.size());
    }
    const QList<Row>& rows() const { return rows_; }

protected:
    virtual quintptr keyOf(const Row& row) const = 0;

    // True when the rows were reset.
    bool replaceRows(QList<Row> next, bool reset) {
        if (!reset && next.isSharedWith(rows_)) return false;
        std::optional<RowDiff> diff;
        if (!reset) diff = RowDiff::plan(keys(rows_), keys(next));
        if (!diff) {
            beginResetModel();
            rows_ = std::move(next);
            endResetModel();
            return true;
        }
        for (const auto& [first, last] : diff->removed) {
            beginRemoveRows({}, int(first), int(last));
            rows_.remove(first, last - first + 1);
            endRemoveRows();
        }
        for (const auto& [first, last] : diff->inserted) {
            beginInsertRows({}, int(first), int(last));
            rows_.insert(first, last - first + 1, Row{});
            std::copy(next.cbegin() + first, next.cbegin() + last + 1, rows_.begin() + first);
            endInsertRows();
        }
        rows_ = std::move(next); // the same rows now; share the caller's list
        return false;
    }

    // Every row changed in the given roles.
    void touchRows(const QList<int>& roles) {
        if (rows_.isEmpty()) return;
        Q_EMIT dataChanged(index(0), index(int(rows_.size()) - 1), roles);
    }

    QList<Row> rows_;

private:
    std::vector<quintptr> keys(const QList<Row>& list) const {
        std::vector<quintptr> out;
        out.reserve(size_t(list.size()));
        for (const Row& r : list)
            out.push_back(keyOf(r));
        return out;
    }
};

} // namespace velmor
