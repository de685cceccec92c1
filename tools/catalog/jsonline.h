// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <utility>

// One JSON object written key by key, in the order given; absent values become null.
class JsonLine {
public:
    JsonLine& add(const char* key, const QString& v);
    JsonLine& add(const char* key, const QByteArray& ascii) { return add(key, QString::fromLatin1(ascii)); }
    JsonLine& add(const char* key, const char* v) { return add(key, QString::fromUtf8(v)); }
    JsonLine& add(const char* key, qint64 v);
    JsonLine& add(const char* key, int v) { return add(key, qint64(v)); }
    JsonLine& add(const char* key, double v);
    JsonLine& add(const char* key, bool v);
    // Text already in UTF-8 (long addresses), written without a decoded copy.
    JsonLine& addUtf8(const char* key, QByteArrayView v);
    JsonLine& addNull(const char* key);
    JsonLine& addRaw(const char* key, const QByteArray& json);
    template <class T> JsonLine& add(const char* key, const std::optional<T>& v) {
        return v ? add(key, *v) : addNull(key);
    }
    // The finished object followed by a newline.
    QByteArray line() const { return out_ + "}\n"; }
    // The same, handing over the buffer instead of copying it.
    QByteArray take() && {
        out_ += "}\n";
        return std::move(out_);
    }

    static QByteArray quoted(const QString& s);

private:
    static void appendQuoted(QByteArray& out, QByteArrayView utf8);
    void key(const char* k);
    QByteArray out_ = "{";
};

// Writes each item's line and drops the item right after: a record no longer printed costs nothing,
// so the peak stays that of loading, not of loading plus every derived value.
template <class List, class Line> void printAndRelease(List& items, Line line) {
    for (auto& item : items) {
        line(*item);
        item.reset();
    }
    items.clear();
}
