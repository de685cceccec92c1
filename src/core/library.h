// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalog.h"
#include "category.h"
#include "idindex.h"
#include "lazy.h"
#include "naming.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmor {

// Categories by name prefix ("Diğer" without one): groups in order of first appearance, each in the
// given order. A single group comes back under the empty name; no categories give no groups.
inline QList<std::pair<QString, QList<Ptr<Category>>>> groupByPrefix(const QList<Ptr<Category>>& categories) {
    QList<std::pair<QString, QList<Ptr<Category>>>> groups;
    QHash<QString, qsizetype> at;
    for (const auto& c : categories) {
        const QString name = c->prefix() ? *c->prefix() : QStringLiteral("Diğer");
        const auto it = at.constFind(name);
        if (it == at.cend()) {
            at.insert(name, groups.size());
            groups.append({name, {c}});
        } else {
            groups[*it].second.append(c);
        }
    }
    if (groups.size() == 1) groups[0].first = QString();
    return groups;
}

// The in-memory index of one movie or series catalogue: lookups by id, the items of a category,
// visibility under the hidden categories and the adult switch, grouping and search.
template <class T> class Library {
public:
    using Item = Ptr<T>;
    // Group name and its categories, in order of first appearance.
    using Groups = QList<std::pair<QString, QList<Ptr<Category>>>>;

    static constexpr qsizetype maxCategoryResults = 12;

    Library()
        : Library(Catalog<T>::empty()) {}

    explicit Library(std::shared_ptr<const Catalog<T>> catalog)
        : catalog_(std::move(catalog)) {
        if (!catalog_) catalog_ = Catalog<T>::empty();
        const auto& cats = catalog_->categories;
        categoriesById_.reserve(cats.size());
        for (const auto& c : cats)
            categoriesById_.insert(c->id(), c);

        // Items refer to their category through a slot (one per distinct category id seen on items),
        // so that visibility is decided once per category, not once per item.
        const auto& items = catalog_->items;
        itemSlot_.reserve(size_t(items.size()));
        QHash<QString, int> slotOf;
        std::vector<qsizetype> perSlot;
        for (const auto& item : items) {
            QString cid = item->categoryId();
            auto it = slotOf.constFind(cid);
            int slot;
            if (it == slotOf.cend()) {
                slot = int(slots_.size());
                slotOf.insert(cid, slot);
                slots_.push_back(Slot{cid, categoriesById_.value(cid), {}});
                perSlot.push_back(0);
            } else {
                slot = *it;
            }
            ++perSlot[size_t(slot)];
            itemSlot_.push_back(slot);
        }
        // Each category's list at its final size at once, not grown by doubling.
        for (size_t s = 0; s < slots_.size(); ++s)
            slots_[s].items.reserve(perSlot[s]);
        for (qsizetype i = 0; i < items.size(); ++i)
            slots_[size_t(itemSlot_[size_t(i)])].items.append(items[i]);
        slotByCategory_ = std::move(slotOf);
    }

    const std::shared_ptr<const Catalog<T>>& catalog() const { return catalog_; }
    bool isEmpty() const { return catalog_->items.isEmpty(); }
    qsizetype length() const { return catalog_->items.size(); }

    // The id index is made at the first look-up: a library just built does not write out every id,
    // and the index holds the ids' hashes, not their text.
    Item byId(const QString& id) const {
        const auto& items = catalog_->items;
        const IdIndex& index = ids_->get(
            [&items] { return IdIndex(items.size(), [&](qsizetype i) { return items[i]->idHash(); }); });
        const qsizetype at = index.find(hashId(id), [&](qsizetype i) { return items[i]->id() == id; });
        return at < 0 ? nullptr : items[at];
    }
    std::optional<Ptr<Category>> category(const QString& id) const {
        const auto it = categoriesById_.constFind(id);
        if (it == categoriesById_.cend()) return std::nullopt;
        return *it;
    }

    bool isHidden(const QString& categoryId) const { return hidden_ && hidden_->contains(categoryId); }

    // The set stays the caller's; call again after changing it, which also drops the cached lists.
    void setHidden(std::shared_ptr<const QSet<QString>> hidden) {
        hidden_ = std::move(hidden);
        visible_[0].reset();
        visible_[1].reset();
        index_[0].reset();
        index_[1].reset();
    }

    bool visible(const T& item, bool adult) const {
        const QString cid = item.categoryId();
        if (isHidden(cid)) return false;
        if (adult) return true;
        const auto it = categoriesById_.constFind(cid);
        return it == categoriesById_.cend() || !(*it)->isAdult();
    }

    // Visible items in catalogue order; kept until the next setHidden.
    QList<Item> all(bool adult) const {
        auto& cached = visible_[adult ? 1 : 0];
        if (cached) return *cached;
        std::vector<char> shown(slots_.size());
        qsizetype count = 0;
        for (size_t s = 0; s < slots_.size(); ++s) {
            const Slot& slot = slots_[s];
            shown[s] = !isHidden(slot.categoryId) && (adult || !slot.category || !slot.category->isAdult());
            if (shown[s]) count += slot.items.size();
        }
        QList<Item> out;
        out.reserve(count);
        const auto& items = catalog_->items;
        for (qsizetype i = 0; i < items.size(); ++i)
            if (shown[size_t(itemSlot_[size_t(i)])]) out.append(items[i]);
        cached = std::move(out);
        return *cached;
    }

    // All items of the category in catalogue order, hidden or adult ones included.
    QList<Item> inCategory(const QString& categoryId) const {
        const auto it = slotByCategory_.constFind(categoryId);
        if (it == slotByCategory_.cend()) return {};
        return slots_[size_t(*it)].items;
    }

    // Not hidden, and not adult unless adult is true.
    QList<Ptr<Category>> categories(bool adult) const {
        QList<Ptr<Category>> out;
        for (const auto& c : catalog_->categories)
            if (!isHidden(c->id()) && (adult || !c->isAdult())) out.append(c);
        return out;
    }

    // Hidden ones included; adult ones only when adult is true.
    QList<Ptr<Category>> allCategories(bool adult) const {
        QList<Ptr<Category>> out;
        for (const auto& c : catalog_->categories)
            if (adult || !c->isAdult()) out.append(c);
        return out;
    }

    // By name prefix ("Diğer" without one); a single group comes back under the empty name.
    Groups grouped(bool adult) const { return groupByPrefix(categories(adult)); }

    // Ranked search over the visible items; at most 300. The search index of the visible list is
    // built at the first search and kept, like the list, until the next setHidden.
    QList<Item> search(const QString& query, bool adult, const QSet<QString>& favorites) const {
        auto& index = index_[adult ? 1 : 0];
        if (!index) index.emplace(all(adult));
        return index->rank(query, favorites);
    }

    // Categories where every query word begins a word of the display key; most items first, at most 12.
    QList<Ptr<Category>> searchCategories(const QString& query, bool adult) const {
        QList<Ptr<Category>> out;
        const QByteArray q = foldForSearch(query);
        if (q.isEmpty()) return out;
        const QList<QByteArray> words = q.split(' ');
        for (const auto& c : categories(adult)) {
            const QList<QByteArray> keyWords = c->displayKey().split(' ');
            const bool all = std::all_of(words.begin(), words.end(), [&](const QByteArray& w) {
                return w.isEmpty() || std::any_of(keyWords.begin(), keyWords.end(),
                                                  [&](const QByteArray& k) { return k.startsWith(w); });
            });
            if (all) out.append(c);
        }
        std::stable_sort(out.begin(), out.end(), [](const Ptr<Category>& a, const Ptr<Category>& b) {
            return a->count() > b->count();
        });
        if (out.size() > maxCategoryResults) out.resize(maxCategoryResults);
        return out;
    }

private:
    struct Slot {
        QString categoryId;
        Ptr<Category> category; // null when the catalogue does not list it
        QList<Item> items;
    };

    std::shared_ptr<const Catalog<T>> catalog_;
    QHash<QString, Ptr<Category>> categoriesById_;
    // shared by copies, which index the same catalogue
    std::shared_ptr<Lazy<IdIndex>> ids_ = std::make_shared<Lazy<IdIndex>>();
    QHash<QString, int> slotByCategory_;
    std::vector<Slot> slots_;
    std::vector<int> itemSlot_;
    std::shared_ptr<const QSet<QString>> hidden_;
    mutable std::array<std::optional<QList<Item>>, 2> visible_;
    mutable std::array<std::optional<SearchIndex<T>>, 2> index_;
};

class Movie;
class Series;
using MovieLibrary = Library<Movie>;
using SeriesLibrary = Library<Series>;

} // namespace velmor
