// SPDX-License-Identifier: GPL-3.0-or-later
#include "continuerowmodel.h"

#include "format.h"
#include "vodfeed.h"

namespace velmor::ui {

namespace {
QString remainingText(const ProgressEntry& e) {
    return formatDuration(e.remaining()) + QStringLiteral(" kaldı");
}
} // namespace

ContinueRowModel::ContinueRowModel(VodFeed* feed, QObject* parent)
    : QAbstractListModel(parent) {
    // Filled before the connection is made, so the cards exist from construction on and not from
    // the feed's first change.
    setSnapshot(feed->snapshot());
    connect(feed, &VodFeed::changed, this, [this, feed] { setSnapshot(feed->snapshot()); });
    connect(this, &ContinueRowModel::dismissRequested, feed, [feed](const QString& key) {
        // The returned value is held just to be dropped: nothing here waits for the removal or
        // learns how it ended.
        auto t = feed->dismissProgress(key);
        Q_UNUSED(t);
    });
}

void ContinueRowModel::setSnapshot(const VodSnapshot& s) {
    QList<Card> cards;
    for (const ProgressEntry& e : s.continueWatching()) {
        QString id;
        // An entry whose item is not found keeps this value and an empty id, so its card is listed
        // and can be dismissed but not opened.
        bool shown = true;
        if (e.seriesId) {
            // Series are found by a derived id, so series number 42 is looked up as "s42", while a
            // movie's progress key is itself the item id.
            if (const auto item = s.series->byId(QStringLiteral("s") + QString::number(*e.seriesId))) {
                id = item->id();
                shown = s.series->visible(*item, s.adult);
            }
        } else if (const auto item = s.movies->byId(e.key)) {
            id = item->id();
            shown = s.movies->visible(*item, s.adult);
        }
        if (shown) cards.append({e, id});
    }
    // The cards are built before the reset begins, so the model is mid-reset just for the swap.
    // Each snapshot resets the list, even when the cards are the same.
    beginResetModel();
    cards_ = std::move(cards);
    endResetModel();
}

int ContinueRowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(cards_.size());
}

QVariant ContinueRowModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Card& c = cards_[index.row()];
    switch (role) {
    case KeyRole:
        return c.entry.key;
    case Qt::DisplayRole:
    case LineRole:
        // An episode shows its own subtitle as the line. A movie, or an episode whose subtitle is
        // absent or empty, falls back to the title.
        return c.entry.seriesId && c.entry.subtitle && !c.entry.subtitle->isEmpty() ? *c.entry.subtitle
                                                                                    : c.entry.title;
    case RemainingRole:
        return remainingText(c.entry);
    case ImageRole:
        return c.entry.image.value_or(QString());
    case TitleRole:
        return c.entry.title;
    case FractionRole:
        return c.entry.fraction();
    case ItemIdRole:
        return c.itemId;
    default:
        return {};
    }
}

QHash<int, QByteArray> ContinueRowModel::roleNames() const {
    return {{KeyRole, "key"},      {LineRole, "line"},   {RemainingRole, "remaining"},
            {ImageRole, "image"},  {TitleRole, "title"}, {FractionRole, "fraction"},
            {ItemIdRole, "itemId"}};
}

void ContinueRowModel::open(int row) {
    if (row < 0 || row >= cards_.size() || cards_[row].itemId.isEmpty()) return; // gone from the catalogue
    if (cards_[row].entry.seriesId)
        Q_EMIT openSeries(cards_[row].itemId);
    else
        Q_EMIT openMovie(cards_[row].itemId);
}

// Asks for the removal and returns the text for the caller to show. The card itself stays in
// cards_ until the feed's next snapshot arrives without it. A row out of range emits nothing and
// returns an empty text.
QString ContinueRowModel::dismiss(int row) {
    if (row < 0 || row >= cards_.size()) return {};
    Q_EMIT dismissRequested(cards_[row].entry.key);
    return QStringLiteral("\"Devam et\"ten kaldırıldı");
}

// A series entry gives its episode subtitle, possibly empty, and a movie gives the remaining time.
QString ContinueRowModel::menuSubtitle(int row) const {
    if (row < 0 || row >= cards_.size()) return {};
    const ProgressEntry& e = cards_[row].entry;
    return e.seriesId ? e.subtitle.value_or(QString()) : remainingText(e);
}

} // namespace velmor::ui
