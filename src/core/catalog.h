// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "category.h"

#include <QList>
#include <QStringList>
#include <memory>

namespace velmor {

template <class T> using Ptr = std::shared_ptr<const T>;

// One load's result: categories and items in the loader's order. Records are shared, never copied.
template <class T> struct Catalog {
    QList<Ptr<Category>> categories;
    QList<Ptr<T>> items;
    // Request headers the list gives all its items (RequestHeaders' encoded form), once for the list;
    // an item's own fields go over them.
    QByteArray requestHeaders;
    // Programme guide addresses the source names for itself (an M3U list's url-tvg / x-tvg-url).
    QStringList guideUrls;

    bool isEmpty() const { return categories.isEmpty() && items.isEmpty(); }
    // The shared empty catalog.
    static const std::shared_ptr<const Catalog<T>>& empty() {
        static const std::shared_ptr<const Catalog<T>> e = std::make_shared<const Catalog<T>>();
        return e;
    }
};

class Channel;
class Movie;
class Series;
using ChannelCatalog = Catalog<Channel>;
using MovieCatalog = Catalog<Movie>;
using SeriesCatalog = Catalog<Series>;

} // namespace velmor
