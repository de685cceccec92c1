// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lazy.h"
#include "parsedname.h"

#include <QByteArray>
#include <QString>
#include <atomic>

namespace velmor {

class Category {
public:
    Category(QString id, QString name, qint64 count = 0);

    const QString& id() const { return id_; }
    const QString& name() const { return name_; }
    qint64 count() const { return count_; }
    // Only the loader writes this, while it attaches items.
    void incrementCount() { ++count_; }

    // parseName(name, stripQuality: false)
    const ParsedName& parsed() const;
    const QString& displayName() const { return parsed().name; }
    const std::optional<QString>& prefix() const { return parsed().prefix; }
    const QByteArray& searchKey() const;  // of the raw name
    const QByteArray& displayKey() const; // of the cleaned name
    bool isAdult() const;

private:
    QString id_;
    QString name_;
    qint64 count_;
    struct Derived {
        ParsedName parsed;
        QByteArray displayKey;
    };
    const Derived& derived() const;
    Lazy<Derived> derived_;
    Lazy<QByteArray> searchKey_;
    Lazy<bool> adult_;
};

} // namespace velmor
