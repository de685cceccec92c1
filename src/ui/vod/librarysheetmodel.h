// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "modes.h"

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velmor::ui {

// The category chooser of the movie and series tabs: the caller's shortcuts, then the library's
// categories narrowed by group or by a search text. Rows are shortcuts, the "KATEGORİLER"
// heading, categories, or the one "Kategori bulunamadı" row. UI thread only.
class LibrarySheetModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // [{name, categories: [{id, label, prefix, key, count}]}] in group order; "" holds a single group
    Q_PROPERTY(QVariantList groups READ groups WRITE setGroups NOTIFY changed)
    // [{id, label, icon, count}]
    Q_PROPERTY(QVariantList shortcuts READ shortcuts WRITE setShortcuts NOTIFY changed)
    Q_PROPERTY(QString selectedId READ selectedId WRITE setSelectedId NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY changed)
    Q_PROPERTY(QString group READ group WRITE setGroup NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(bool showGroupFilter READ showGroupFilter NOTIFY changed)
    Q_PROPERTY(QVariantList groupCounts READ groupCounts NOTIFY changed)
public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        IdRole,
        LabelRole,
        CountRole,
        IconRole,
        BadgeRole,
        SelectedRole,
        AccentedRole
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariantList groups() const { return groups_; }
    void setGroups(const QVariantList& groups);
    QVariantList shortcuts() const { return shortcuts_; }
    void setShortcuts(const QVariantList& shortcuts);
    QString selectedId() const { return selectedId_; }
    void setSelectedId(const QString& id);
    QString searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    QString group() const { return group_; }
    void setGroup(const QString& group);
    QString hint() const;
    bool showGroupFilter() const;
    QVariantList groupCounts() const;
    // Opening: the search is cleared and the group of the selected category is chosen.
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void changed();

private:
    struct Row {
        LibraryRow::Value kind;
        QString id, label, icon, badge;
        qint64 count = 0;
    };
    void rebuild();
    QStringList groupKeys() const;

    QVariantList groups_;
    QVariantList shortcuts_;
    QString selectedId_;
    QString searchText_;
    QString group_;
    QList<Row> rows_;
};

} // namespace velmor::ui
