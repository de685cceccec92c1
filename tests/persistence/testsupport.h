// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "../fixtures/taskwait.h"
#include "dataprotection.h"
#include "filekv.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace velmor::test {

// A fixed 32-byte key handed out in-process instead of the Secret Service.
inline KeySource fixedKey(char fill = 'k') {
    // The fill byte is captured by value, so each call yields the same 32 bytes and a later
    // process can read what an earlier one stored.
    return [fill]() -> std::optional<QByteArray> { return QByteArray(32, fill); };
}

inline DataProtection boxWith(KeySource source) {
    return SecretBox::protection(std::make_shared<SecretBox>(std::move(source)));
}

// Both callbacks return nullopt whatever the input, which simulates protection that fails instead
// of one that passes plain bytes through.
inline DataProtection noProtection() {
    return DataProtection{[](const QByteArray&) -> std::optional<QByteArray> { return std::nullopt; },
                          [](const QByteArray&) -> std::optional<QByteArray> { return std::nullopt; }};
}

// An empty result means either an empty file or one that could not be opened.
inline QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

inline bool writeAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(data) == data.size();
}

// Keys of a compact JSON object in file order (QJsonObject would sort them).
inline QStringList memberOrder(const QByteArray& json) {
    QStringList keys;
    // Malformed JSON or a non-object root gives an empty object, hence an empty list.
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    for (auto it = o.begin(); it != o.end(); ++it)
        keys.append(it.key());
    // Orders keys by where their quoted name and colon first occur in the raw bytes: {"b":1,"a":2}
    // finds b at 1 and a at 7, giving b, a. A space before the colon would defeat the match.
    std::sort(keys.begin(), keys.end(), [&](const QString& a, const QString& b) {
        return json.indexOf('"' + a.toUtf8() + "\":") < json.indexOf('"' + b.toUtf8() + "\":");
    });
    return keys;
}

} // namespace velmor::test
