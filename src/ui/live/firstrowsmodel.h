// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

namespace velmor::ui {

// The first rows of a list model (the recent channels of the search view show eight). Follows the
// source in place. GUI thread only.
class FirstRowsModel : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view models")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    FirstRowsModel(int limit, QObject* parent = nullptr);
    void setSourceModel(QAbstractItemModel* source) override;
    int count() const { return rowCount(); }
    Q_INVOKABLE QString idAt(int row) const;

Q_SIGNALS:
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    int limit_;
};

} // namespace velmor::ui
