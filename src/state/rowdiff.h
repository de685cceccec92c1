// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <algorithm>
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
// with a reset when asked to or when the rows changed order. Subclasses give keyOf and read rows
// through row(). UI thread only.
//
// Between the removals (or insertions) of one update the rows live in a buffer with a gap at the
// place being worked on, so that every step costs the distance to the previous step, not the rows
// behind it: hiding a category whose channels are spread over 100 000 rows stays one pass.
template <class Row> class RowListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        if (parent.isValid()) return 0;
        return int(gapAt_ < 0 ? rows_.size() : qsizetype(buf_.size()) - gapLength_);
    }
    // The rows after the last update.
    const QList<Row>& rows() const { return rows_; }

protected:
    virtual quintptr keyOf(const Row& row) const = 0;

    const Row& row(qsizetype i) const {
        if (gapAt_ < 0) return rows_[i];
        return buf_[size_t(i < gapAt_ ? i : i + gapLength_)];
    }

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
        if (!diff->removed.empty()) removeRuns(diff->removed);
        if (!diff->inserted.empty()) insertRuns(diff->inserted, next);
        rows_ = std::move(next); // the same rows now; share the caller's list
        return false;
    }

    // Every row changed in the given roles.
    void touchRows(const QList<int>& roles) {
        if (rowCount() == 0) return;
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), roles);
    }

private:
    // runs: [first, last] in the current rows, last run first.
    void removeRuns(const std::vector<std::pair<qsizetype, qsizetype>>& runs) {
        buf_.assign(rows_.cbegin(), rows_.cend());
        gapAt_ = 0;
        gapLength_ = 0;
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            const auto [first, last] = *run;
            // the rows between the gap and this run close up in front of the gap
            std::move(buf_.begin() + (gapAt_ + gapLength_), buf_.begin() + first, buf_.begin() + gapAt_);
            gapAt_ = first - gapLength_;
            beginRemoveRows({}, int(gapAt_), int(gapAt_ + (last - first)));
            gapLength_ += last - first + 1;
            endRemoveRows();
        }
        rows_.clear();
        rows_.reserve(qsizetype(buf_.size()) - gapLength_);
        for (qsizetype i = 0; i < qsizetype(buf_.size()) - gapLength_; ++i)
            rows_.append(row(i));
        finish();
    }

    // runs: [first, last] in next, first run first; next holds every current row besides them.
    void insertRuns(const std::vector<std::pair<qsizetype, qsizetype>>& runs, const QList<Row>& next) {
        const qsizetype total = next.size();
        buf_.assign(size_t(total), Row{});
        std::copy(rows_.cbegin(), rows_.cend(), buf_.begin() + (total - rows_.size()));
        gapAt_ = 0;
        gapLength_ = total - rows_.size();
        for (const auto& [first, last] : runs) {
            // the rows in front of this run move from behind the gap to in front of it
            std::move(buf_.begin() + (gapAt_ + gapLength_), buf_.begin() + (first + gapLength_),
                      buf_.begin() + gapAt_);
            gapAt_ = first;
            beginInsertRows({}, int(first), int(last));
            std::copy(next.cbegin() + first, next.cbegin() + last + 1, buf_.begin() + first);
            gapAt_ += last - first + 1;
            gapLength_ -= last - first + 1;
            endInsertRows();
        }
        finish();
    }

    void finish() {
        buf_.clear();
        buf_.shrink_to_fit();
        gapAt_ = -1;
        gapLength_ = 0;
    }

    std::vector<quintptr> keys(const QList<Row>& list) const {
        std::vector<quintptr> out;
        out.reserve(size_t(list.size()));
        for (const Row& r : list)
            out.push_back(keyOf(r));
        return out;
    }

    QList<Row> rows_;
    std::vector<Row> buf_;
    qsizetype gapAt_ = -1; // no update running: the rows are rows_
    qsizetype gapLength_ = 0;
};

} // namespace velmor
