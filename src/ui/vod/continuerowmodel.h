// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vodsnapshot.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace velmor::ui {

class VodFeed;

// The "Devam et" cards: the resume store's continue-watching list without the items that the
// adult switch or a hidden category keeps out (an item no longer in the catalogue stays, so that
// it can still be removed). UI thread only.
class ContinueRowModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        LineRole,
        RemainingRole,
        ImageRole,
        TitleRole,
        FractionRole,
        ItemIdRole
    };

    // The cards follow the feed's resume store; a dismissed card is removed there.
    explicit ContinueRowModel(VodFeed* feed, QObject* parent = nullptr);
    void setSnapshot(const VodSnapshot& snapshot);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "Devam et" opens the detail page (movie or series by the id), "Listeden kaldır" dismisses.
    Q_INVOKABLE void open(int row);
    Q_INVOKABLE QString dismiss(int row);
    Q_INVOKABLE QString menuSubtitle(int row) const;

Q_SIGNALS:
    void openMovie(const QString& id);
    void openSeries(const QString& id);
    void dismissRequested(const QString& key);

private:
    struct Card {
        ProgressEntry entry;
        QString itemId; // empty when the item is not in the catalogue
    };
    QList<Card> cards_;
};

} // namespace velmor::ui
