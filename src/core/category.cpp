// SPDX-License-Identifier: GPL-3.0-or-later
#include "category.h"

#include "naming.h"

namespace velmor {

// Holds a category's raw name and count, and works out its parsed name, search keys and adult flag
// from that name through Lazy members.
Category::Category(QString id, QString name, qint64 count)
    : id_(std::move(id))
    , name_(std::move(name))
    , count_(count) {}

// Parsed name and display key are made together because the key is folded from the parsed name,
// not the raw one.
const Category::Derived& Category::derived() const {
    return derived_.get([this] {
        Derived d{parseName(name_, false), {}};
        d.displayKey = foldForSearch(d.parsed.name);
        return d;
    });
}

const ParsedName& Category::parsed() const {
    return derived().parsed;
}
const QByteArray& Category::displayKey() const {
    return derived().displayKey;
}
const QByteArray& Category::searchKey() const {
    return searchKey_.get([this] { return foldForSearch(name_); });
}
bool Category::isAdult() const {
    return adult_.get([this] { return looksAdult(name_); });
}

} // namespace velmor
