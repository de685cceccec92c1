// SPDX-License-Identifier: GPL-3.0-or-later
#include "groupfilterviewmodel.h"

#include <QVariantMap>

namespace velmor::ui {

namespace {
QString prefixOf(const QVariant& entry) {
    // An entry that is no map, or has no prefix, gives an empty string instead of an error.
    return entry.toMap().value(QStringLiteral("prefix")).toString();
}
} // namespace

void GroupFilterViewModel::setCounts(const QVariantList& counts) {
    // The selection is left as it is, even when the new counts no longer contain its group;
    // countOf then gives 0 for it.
    counts_ = counts;
    Q_EMIT changed();
}

void GroupFilterViewModel::setSelected(const QString& selected) {
    // Choosing the same group again must not make the views rebuild their lists.
    if (selected == selected_) return;
    selected_ = selected;
    Q_EMIT changed();
}

int GroupFilterViewModel::countOf(const QString& prefix) const {
    // The first entry with the prefix decides. If "TR" came twice, with 12 and 3, both of its rows
    // would show 12.
    for (const QVariant& entry : counts_)
        if (prefixOf(entry) == prefix) return entry.toMap().value(QStringLiteral("count")).toInt();
    return 0;
}

QString GroupFilterViewModel::selectorText() const {
    // An empty selection means no filter, the same meaning the empty key has in chips() and
    // options().
    if (selected_.isEmpty()) return QStringLiteral("Tüm gruplar");
    // The number is filled in before the prefix is joined on, so a "%1" inside a group name is not
    // taken for a placeholder. For "TR" with 12 categories the text is "TR  ·  12 kategori".
    return selected_ + QStringLiteral("  ·  %1 kategori").arg(countOf(selected_));
}

QString GroupFilterViewModel::groupCountText() const {
    return QStringLiteral("%1 grup").arg(counts_.size());
}

QVariantList GroupFilterViewModel::chips() const {
    QVariantList out;
    // The entry for all groups comes first and carries the empty key, so passing its key to
    // choose() clears the filter.
    out.append(QVariantMap{{QStringLiteral("key"), QString()},
                           {QStringLiteral("label"), QStringLiteral("Tümü")},
                           {QStringLiteral("selected"), selected_.isEmpty()}});
    for (const QVariant& entry : counts_) {
        const QString prefix = prefixOf(entry);
        out.append(
            QVariantMap{{QStringLiteral("key"), prefix},
                        {QStringLiteral("label"), prefix + QStringLiteral("  %1").arg(countOf(prefix))},
                        {QStringLiteral("selected"), prefix == selected_}});
    }
    return out;
}

QVariantList GroupFilterViewModel::options() const {
    QVariantList out;
    // The count is text in each row, which lets the row for all groups leave it blank where a
    // number would have to read 0.
    out.append(QVariantMap{{QStringLiteral("key"), QString()},
                           {QStringLiteral("label"), QStringLiteral("Tüm gruplar")},
                           {QStringLiteral("count"), QString()},
                           {QStringLiteral("current"), selected_.isEmpty()}});
    for (const QVariant& entry : counts_) {
        const QString prefix = prefixOf(entry);
        out.append(QVariantMap{{QStringLiteral("key"), prefix},
                               {QStringLiteral("label"), prefix},
                               {QStringLiteral("count"), QString::number(countOf(prefix))},
                               {QStringLiteral("current"), prefix == selected_}});
    }
    return out;
}

void GroupFilterViewModel::choose(const QString& key) {
    // The selection changes first, so whoever handles chosen() already reads the new one. chosen()
    // also comes when the key was selected before, although changed() does not.
    setSelected(key);
    Q_EMIT chosen(key);
}

} // namespace velmor::ui
