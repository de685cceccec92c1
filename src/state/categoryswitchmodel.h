// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogindex.h"
#include "rowdiff.h"

#include <QPointer>
#include <functional>

namespace velmor {

// One row of the category manager: a group heading (category null) or a category.
struct CategorySwitchRow {
    QString group; // "Diğer" for categories without a prefix
    Ptr<Category> category;
};

// The rows of the category manager's lists, where whole categories are switched on and off: the
// given categories (hidden ones included), narrowed by a search text, grouped by their prefix with
// a heading per group (none when there is exactly one group), the summary texts and the bulk
// actions. The categories and their hidden state come from a source, so that the live catalog and
// the movie and series libraries share it. UI thread only.
class CategorySwitchModel : public RowListModel<CategorySwitchRow> {
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // N + " kategoride ara", N being every given category.
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY countsChanged)
    // "3 kategori kapalı" or "Tüm kategoriler açık", over every given category.
    Q_PROPERTY(QString summary READ summary NOTIFY countsChanged)
    Q_PROPERTY(int hiddenCount READ hiddenCount NOTIFY countsChanged)
    // Empty while adult content is shown.
    Q_PROPERTY(QString adultNote READ adultNote NOTIFY countsChanged)
    Q_PROPERTY(bool noCategories READ noCategories NOTIFY countsChanged)
    Q_PROPERTY(int count READ count NOTIFY countsChanged)

public:
    struct Source {
        std::function<CatalogIndex::Categories()> categories; // in their order
        std::function<bool(const QString&)> isHidden;
        std::function<void(const QStringList&, bool)> setHidden; // one call for the whole list
        std::function<bool()> adultShown;
    };

    enum Role {
        IdRole = Qt::UserRole + 1, // empty on a heading
        NameRole,                  // display name, or the group name on a heading
        GroupRole,
        HeadingRole,
        CountTextRole, // "12 kanal" on a category, "5 kategori" on a heading
        HiddenRole,    // a category that is switched off
        // headings: which of the two group actions apply
        AnyHiddenRole,
        AnyShownRole,
        CloseGroupLabelRole, // group + " grubunu kapat"
    };

    // The live catalog's categories: adult ones only while adult content is shown; unit "kanal".
    explicit CategorySwitchModel(CatalogIndex* index, QObject* parent = nullptr);
    // Call refresh() whenever the source changes.
    CategorySwitchModel(Source source, QString unitNoun, QObject* parent = nullptr);

    static Source liveSource(CatalogIndex* index);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString query() const { return query_; }
    void setQuery(const QString& query);
    QString searchHint() const;
    QString summary() const;
    int hiddenCount() const { return hiddenCount_; }
    QString adultNote() const;
    bool noCategories() const { return rowCount() == 0; }
    int count() const { return rowCount(); }

    // The shown categories (the search narrows them) switched off or on, in one call.
    Q_INVOKABLE void setShownHidden(bool hidden);
    // The shown categories of one group.
    Q_INVOKABLE void setGroupHidden(const QString& group, bool hidden);
    // One category row's switch.
    Q_INVOKABLE void setHiddenAt(int row, bool hidden);

public Q_SLOTS:
    void refresh();

Q_SIGNALS:
    void queryChanged();
    void countsChanged();

private:
    quintptr keyOf(const CategorySwitchRow& row) const override;
    CatalogIndex::Categories shownOf(const QString& group) const;

    Source source_;
    QString unitNoun_;
    QString query_;
    CatalogIndex::Categories given_;
    CatalogIndex::Categories shown_;
    int hiddenCount_ = 0;
    mutable QHash<QString, quintptr> headingKeys_;
};

} // namespace velmor
