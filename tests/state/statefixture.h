// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalogindex.h"
#include "m3uparser.h"
#include "prefsstore.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace velmor::test {

inline Ptr<Category> cat(const char* id, const char* name, qint64 count = 0) {
    return std::make_shared<const Category>(QString::fromLatin1(id), QString::fromUtf8(name), count);
}

// addedAt in seconds since the epoch; 0 for none.
inline Ptr<Channel> chan(const char* id, qint64 number, const char* name, const char* category,
                         qint64 added = 0) {
    std::optional<QDateTime> at;
    if (added) at = QDateTime::fromSecsSinceEpoch(added, Qt::UTC);
    return std::make_shared<const Channel>(
        QString::fromLatin1(id), number, QString::fromUtf8(name), std::nullopt, QString::fromLatin1(category),
        QStringLiteral("http://example.invalid/") + QString::fromLatin1(id), std::nullopt, at);
}

template <class T> QStringList ids(const QList<Ptr<T>>& list) {
    QStringList out;
    for (const auto& x : list)
        out << x->id();
    return out;
}

inline QStringList split(const char* csv) {
    return QString::fromLatin1(csv).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Two national groups, a foreign one, an adult category, one without prefix, and a channel whose
// category the provider does not list. Some channels carry an addition date.
inline std::shared_ptr<const ChannelCatalog> sampleCatalog() {
    auto c = std::make_shared<ChannelCatalog>();
    c->categories = {cat("1", "TR | Ulusal", 3), cat("2", "TR | Spor", 2), cat("3", "DE | Sport", 1),
                     cat("4", "XXX Yetişkin", 1), cat("5", "Haberler", 1)};
    c->items = {chan("x1", 1, "TRT 1", "1", 100),       chan("x2", 2, "ATV", "1", 300),
                chan("x3", 3, "Show TV", "1"),          chan("x4", 4, "beIN Sports 1", "2", 200),
                chan("x5", 5, "A Spor", "2"),           chan("x6", 6, "ZDF", "3", 400),
                chan("x7", 7, "Gece Kanalı", "4", 500), chan("x8", 8, "CNN Türk", "5"),
                chan("x9", 9, "Kayıp", "99", 50)};
    return c;
}

inline std::shared_ptr<const ChannelCatalog> m3uCatalog(const char* text) {
    return std::make_shared<const ChannelCatalog>(M3uParser::parse(QString::fromUtf8(text)));
}

// One preferences file in a temporary folder, as a run with --data-dir has it.
struct PrefsDir {
    QTemporaryDir dir;
    QString file() const { return dir.filePath(QStringLiteral("prefs.jsonl")); }
    std::shared_ptr<PrefsStore> open() const { return std::make_shared<PrefsStore>(file()); }
    // The store as a later run reads it from disk: a copy of the file under another name, so that
    // nothing comes from the settings cache the running stores share.
    std::shared_ptr<PrefsStore> reread() const {
        const QString copy = dir.filePath(QStringLiteral("reread%1.jsonl").arg(++copies));
        QFile::copy(file(), copy);
        return std::make_shared<PrefsStore>(copy);
    }
    mutable int copies = 0;
};

// An index over a catalog (the sample one unless given) with the personal lists of one playlist
// in a real preferences file.
struct IndexFixture {
    PrefsDir prefs;
    std::shared_ptr<PrefsStore> store = prefs.open();
    CatalogIndex index;

    explicit IndexFixture(std::shared_ptr<const ChannelCatalog> catalog = sampleCatalog(),
                          qint64 playlist = 3) {
        index.setAppPrefs(AppPrefs(store));
        index.setLibraryPrefs(LibraryPrefs(store, playlist));
        index.setCatalog(std::move(catalog), CatalogIndex::Selection::all);
    }
    Ptr<Channel> ch(const char* id) const { return index.channelById(QString::fromLatin1(id)); }
    Ptr<Category> category(const char* id) const { return *index.categoryById(QString::fromLatin1(id)); }
    QStringList stored(const char* name, qint64 playlist = 3) const {
        return store->list(QStringLiteral("pl.%1.%2").arg(playlist).arg(QString::fromLatin1(name)));
    }
};

} // namespace velmor::test
