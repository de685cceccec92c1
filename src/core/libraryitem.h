// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace velmor {

// The common shape of channels, movies and series that search and the libraries work on.
// searchKey is ASCII (a-z, 0-9, single spaces) by construction, so it is kept as bytes.
class LibraryItem {
public:
    virtual ~LibraryItem() = default;
    virtual const QString& id() const = 0;
    virtual qint64 number() const = 0;
    virtual const QByteArray& searchKey() const = 0;
    virtual const QString& displayName() const = 0;
    virtual const QString& categoryId() const = 0;
};

} // namespace velmor
