// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogindex.h"
#include "rowdiff.h"

#include <QPointer>

namespace velmor {

// The channels of a selection (the index's current one, or a fixed one such as "__fav"), or the
// search results while a query is set, as rows for the screens. Follows the index: rows are
// removed, inserted and changed in place; a reset happens only when what is shown changes (another
// selection, another query, a new catalog, another order). UI thread only.
class ChannelListModel : public RowListModel<Ptr<Channel>> {
    Q_OBJECT
    // Empty: follow the index's selection.
    Q_PROPERTY(QString selectionId READ selectionId WRITE setSelectionId NOTIFY selectionIdChanged)
    // Not empty: the ranked search results instead of the selection.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        DisplayNameRole,
        NameRole, // as the provider wrote it
        NumberRole,
        LogoRole, // empty when there is none
        InitialsRole,
        CategoryIdRole,
        CategoryNameRole, // empty when the category is unknown
        PrefixRole,       // the category's group prefix, empty when none
        QualityRole,      // empty when none
        FavoriteRole,
        NewRole,   // among the recently added channels
        AdultRole, // its category is adult
        ArchiveRole, // past programmes can be played (catch-up)
    };

    explicit ChannelListModel(CatalogIndex* index, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString selectionId() const { return selectionId_; }
    void setSelectionId(const QString& id);
    QString query() const { return query_; }
    void setQuery(const QString& query);
    int count() const { return rowCount(); }

    Ptr<Channel> channelAt(int at) const;
    Q_INVOKABLE QString idAt(int at) const;
    // -1 when the channel is not listed.
    Q_INVOKABLE int rowOf(const QString& channelId) const;

Q_SIGNALS:
    void selectionIdChanged();
    void queryChanged();
    void countChanged();

private:
    quintptr keyOf(const Ptr<Channel>& row) const override { return quintptr(row.get()); }
    void refresh(bool reset);
    void onIndexChanged();
    CatalogIndex::Channels current() const;
    QString shownSelection() const;

    QPointer<CatalogIndex> index_;
    QString selectionId_;
    QString query_;
    CatalogIndex::Revisions seen_;
    QString seenSelection_;
    QSet<const Channel*> newSet_;
};

} // namespace velmor
