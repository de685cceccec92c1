// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace velmor::ui {

// Above a category list: picks one group prefix or all of them. Up to five groups show as chips,
// more as one selector button with a choice dialog.
class GroupFilterViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{prefix, count}] in display order
    Q_PROPERTY(QVariantList counts READ counts WRITE setCounts NOTIFY changed)
    // "" for all groups
    Q_PROPERTY(QString selected READ selected WRITE setSelected NOTIFY changed)
    Q_PROPERTY(bool compact READ compact NOTIFY changed)
    Q_PROPERTY(QString selectorText READ selectorText NOTIFY changed)
    Q_PROPERTY(QString groupCountText READ groupCountText NOTIFY changed)
    // [{key, label, selected}] for the chip row
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    // [{key, label, count, current}] for the choice dialog ("" first, without a count)
    Q_PROPERTY(QVariantList options READ options NOTIFY changed)
public:
    static constexpr int kMaxChips = 5;
    using QObject::QObject;

    QVariantList counts() const { return counts_; }
    void setCounts(const QVariantList& counts);
    QString selected() const { return selected_; }
    void setSelected(const QString& selected);
    bool compact() const { return counts_.size() > kMaxChips; }
    QString selectorText() const;
    QString groupCountText() const;
    QVariantList chips() const;
    QVariantList options() const;

    // A chosen key ("" is all groups); announced through chosen() even when it is already selected.
    Q_INVOKABLE void choose(const QString& key);

Q_SIGNALS:
    void changed();
    void chosen(const QString& key);

private:
    int countOf(const QString& prefix) const;

    QVariantList counts_;
    QString selected_;
};

} // namespace velmor::ui
