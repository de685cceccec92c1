// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogindex.h"
#include "rowdiff.h"

#include <QPointer>

namespace velmor {

// One row: a category, or a fixed selection (category null, fixedId set).
struct CategoryRow {
    int section = 0; // CategoryListModel::Section
    Ptr<Category> category;
    QString fixedId;
    qint64 fixedCount = 0;
};

// The rows of the category picker, in sections: the fixed selections (all, favourites, recent,
// new), the recently opened categories, the visible categories (of one group, or matching a
// search text), and the hidden categories while that section is expanded. Follows the index in
// place. UI thread only.
class CategoryListModel : public RowListModel<CategoryRow> {
    Q_OBJECT
    // Folded and matched against each category's search key; not empty hides the fixed rows, the
    // recent section and the group choice.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // Empty: every group.
    Q_PROPERTY(QString group READ group WRITE setGroup NOTIFY groupChanged)
    Q_PROPERTY(bool hiddenExpanded READ hiddenExpanded WRITE setHiddenExpanded NOTIFY hiddenExpandedChanged)
    // The non-empty group names, in order of first appearance.
    Q_PROPERTY(QStringList groups READ groups NOTIFY groupsChanged)
    Q_PROPERTY(int hiddenCount READ hiddenCount NOTIFY countsChanged)
    // No category row matches (the screen shows "Kategori bulunamadı").
    Q_PROPERTY(bool noCategories READ noCategories NOTIFY countsChanged)
    Q_PROPERTY(int count READ count NOTIFY countsChanged)

public:
    enum Section { fixedSection, recentSection, categorySection, hiddenSection };
    Q_ENUM(Section)
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,   // display name, or the fixed row's text
        PrefixRole, // the category's group prefix, empty when none
        BadgeRole, // the prefix when the row shows a group badge (recent rows, or several groups), else empty
        CountRole,
        HiddenRole,
        AdultRole,
        SectionRole,      // Section
        SectionLabelRole, // the section's heading, empty for the fixed rows
        SelectedRole,     // the index's current selection
        VirtualRole,      // a fixed row
    };

    explicit CategoryListModel(CatalogIndex* index, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString query() const { return query_; }
    void setQuery(const QString& query);
    QString group() const { return group_; }
    void setGroup(const QString& group);
    bool hiddenExpanded() const { return hiddenExpanded_; }
    void setHiddenExpanded(bool expanded);
    QStringList groups() const { return groupNames_; }
    Q_INVOKABLE int groupCount(const QString& group) const;
    int hiddenCount() const;
    bool noCategories() const { return categoryRows_ == 0; }
    int count() const { return rowCount(); }

    // The group of the current selection when it is one of the groups (the picker opens on it).
    Q_INVOKABLE QString groupOfSelection() const;
    Q_INVOKABLE QString idAt(int at) const;

Q_SIGNALS:
    void queryChanged();
    void groupChanged();
    void hiddenExpandedChanged();
    void groupsChanged();
    void countsChanged();

private:
    quintptr keyOf(const CategoryRow& row) const override;
    void refresh(bool reset);
    QList<CategoryRow> build() const;

    QPointer<CatalogIndex> index_;
    QString query_;
    QString group_;
    bool hiddenExpanded_ = false;
    QStringList groupNames_;
    QHash<QString, int> groupCounts_;
    qsizetype categoryRows_ = 0;
    CatalogIndex::Revisions seen_;
};

} // namespace velmor
