// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalog.h"
#include "category.h"
#include "channel.h"

#include <QStringList>
#include <memory>

namespace velmor::test {

// A live catalog shaped like a provider's: grouped categories with Turkish names, quality tags,
// some addition dates; `channels` spread over the categories in order. Channel ids are "c0", "c1"…
// and stream addresses point at base + "/live/u/p/<id>.ts" (the loopback panel's layout).
inline std::shared_ptr<const ChannelCatalog>
liveCorpus(int channels, const QString& base = QStringLiteral("http://127.0.0.1:9"),
           const QString& logoBase = QString()) {
    static const char* const groups[] = {"TR", "TR", "TR", "DE", "UK", "TR", "XXX"};
    static const char* const names[] = {"Ulusal",        "Spor",          "Haber",   "Sport",
                                        "Entertainment", "Çocuk ve Aile", "Yetişkin"};
    static const char* const stems[] = {"TRT", "Şampiyon", "İzmir", "Çukurova",
                                        "Gün", "Öykü",     "Kanal", "Ekol"};
    static const char* const tags[] = {"", " HD", " FHD", "", " 4K", ""};
    auto c = std::make_shared<ChannelCatalog>();
    const int categories = 7;
    for (int i = 0; i < categories; ++i)
        c->categories.append(std::make_shared<const Category>(
            QString::number(i + 1),
            QString::fromUtf8(groups[i]) + QStringLiteral(" | ") + QString::fromUtf8(names[i]), 0));
    for (int i = 0; i < channels; ++i) {
        const int cat = i % categories;
        const QString id = QStringLiteral("c%1").arg(i);
        const QString name = QString::fromUtf8(stems[i % 8]) + QLatin1Char(' ') + QString::number(i + 1) +
                             QString::fromUtf8(tags[i % 6]);
        std::optional<QString> logo;
        if (!logoBase.isEmpty() && i % 3 == 0) logo = logoBase + QStringLiteral("/logo/%1.png").arg(i);
        std::optional<QDateTime> added;
        if (i % 50 == 0) added = QDateTime::fromSecsSinceEpoch(1700000000 + i, Qt::UTC);
        c->items.append(std::make_shared<const Channel>(id, i + 1, name, logo, QString::number(cat + 1),
                                                        base + QStringLiteral("/live/u/p/%1.ts").arg(i), i,
                                                        added));
    }
    // The loader counts each category's channels; so does this corpus.
    QList<Ptr<Category>> counted;
    for (int i = 0; i < categories; ++i)
        counted.append(
            std::make_shared<const Category>(c->categories[i]->id(), c->categories[i]->name(),
                                             channels / categories + (i < channels % categories ? 1 : 0)));
    c->categories = counted;
    return c;
}

} // namespace velmor::test
