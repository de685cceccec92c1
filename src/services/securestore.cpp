// SPDX-License-Identifier: GPL-3.0-or-later
#include "securestore.h"

#include "errors.h"
#include "operationchain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace velmor {

// Tasks are created in a statement of their own and then awaited: g++ 12 mishandles class-type
// temporaries inside a co_await expression (destroys them twice).
namespace {
// Turns typed values into text entries of a shared key-value store and back. Single texts go
// straight to the store's read and write, while the identifier, the device pair, the active
// playlist and the playlist lists pass through free coroutines. Those take the store as a
// shared_ptr, so a suspended operation keeps it alive after the SecureStore object is gone.
// Playlist lists are stored as one JSON array, and a list that fails to decode is copied to a
// second entry before the caller gets the error.
const QString hwIdKey = QStringLiteral("hw_id");
const QString apiTokenKey = QStringLiteral("api_token");
const QString deviceCodeKey = QStringLiteral("device_code");
const QString deviceKeyKey = QStringLiteral("device_key");
const QString activePlaylistKey = QStringLiteral("active_playlist");
const QString lastChannelKey = QStringLiteral("last_channel");
const QString playlistsKey = QStringLiteral("playlists");
const QString localPlaylistsKey = QStringLiteral("local_playlists");

// Two hardwareId() calls racing on an empty store must not create two identifiers.
OperationChain& hardwareIdChain() {
    // One chain for the whole process, created at first use, so calls made through different
    // SecureStore instances queue behind each other too.
    static OperationChain chain;
    return chain;
}

QCoro::Task<QString> hardwareIdOf(std::shared_ptr<FileKV> kv) {
    // The turn is awaited before the read and stays in scope to the end, so that look-up, creation
    // and write count as one step.
    auto next = hardwareIdChain().next();
    const auto turn = co_await next;
    auto reading = kv->read(hwIdKey);
    const std::optional<QString> existing = co_await reading;
    if (existing) co_return *existing;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto writing = kv->write(hwIdKey, id);
    // The identifier is handed out only after the write is done; if the write throws, the caller
    // gets the error and not an identifier that was never stored.
    co_await writing;
    co_return id;
}

QCoro::Task<void> setDeviceOf(std::shared_ptr<FileKV> kv, QString code, QString key) {
    // If this write throws, the second one does not start, so a new key is not stored beside an
    // old code.
    auto first = kv->write(deviceCodeKey, std::move(code));
    co_await first;
    auto second = kv->write(deviceKeyKey, std::move(key));
    co_await second;
}

QCoro::Task<std::optional<qint64>> activePlaylistOf(std::shared_ptr<FileKV> kv) {
    auto reading = kv->read(activePlaylistKey);
    const std::optional<QString> text = co_await reading;
    // A missing entry and a text such as "12a" both come back as absent; the caller cannot tell
    // them apart.
    co_return text ? SecureStore::parseDecimal(*text) : std::nullopt;
}

// A list stored under key; one that does not decode is kept under aside (the next write of key
// replaces it) and the decoding error raised.
QCoro::Task<QList<PlaylistSource>> playlistsOf(std::shared_ptr<FileKV> kv, QString key, QString aside) {
    auto reading = kv->read(key);
    const std::optional<QString> text = co_await reading;
    if (!text) co_return QList<PlaylistSource>{};
    QList<PlaylistSource> list;
    std::exception_ptr unreadable;
    try {
        list = SecureStore::decodePlaylists(*text);
    } catch (const VelmorError&) {
        unreadable = std::current_exception();
    }
    // C++ forbids co_await inside a catch handler, so the exception is carried out of it and the
    // copy is written here. If that write throws, its error reaches the caller in place of the
    // decoding error.
    if (unreadable) {
        auto keeping = kv->write(aside, *text);
        co_await keeping;
        std::rethrow_exception(unreadable);
    }
    co_return list;
}
} // namespace

SecureStore::SecureStore()
    : kv_(FileKV::shared()) {}

SecureStore::SecureStore(std::shared_ptr<FileKV> kv)
    : kv_(std::move(kv)) {}

QCoro::Task<QString> SecureStore::hardwareId() {
    return hardwareIdOf(kv_);
}

QCoro::Task<std::optional<QString>> SecureStore::apiToken() {
    return kv_->read(apiTokenKey);
}

QCoro::Task<void> SecureStore::setApiToken(QString token) {
    return kv_->write(apiTokenKey, std::move(token));
}

QCoro::Task<std::optional<QString>> SecureStore::deviceCode() {
    return kv_->read(deviceCodeKey);
}

QCoro::Task<std::optional<QString>> SecureStore::deviceKey() {
    return kv_->read(deviceKeyKey);
}

QCoro::Task<void> SecureStore::setDevice(QString deviceCode, QString deviceKey) {
    return setDeviceOf(kv_, std::move(deviceCode), std::move(deviceKey));
}

QCoro::Task<std::optional<qint64>> SecureStore::activePlaylistId() {
    return activePlaylistOf(kv_);
}

QCoro::Task<void> SecureStore::setActivePlaylistId(qint64 id) {
    return kv_->write(activePlaylistKey, QString::number(id));
}

QCoro::Task<std::optional<QString>> SecureStore::lastChannelId() {
    return kv_->read(lastChannelKey);
}

QCoro::Task<void> SecureStore::setLastChannelId(QString id) {
    return kv_->write(lastChannelKey, std::move(id));
}

QCoro::Task<QList<PlaylistSource>> SecureStore::cachedPlaylists() {
    return playlistsOf(kv_, playlistsKey, playlistsKey + QStringLiteral("_damaged"));
}

QCoro::Task<void> SecureStore::cachePlaylists(QList<PlaylistSource> list) {
    return kv_->write(playlistsKey, encodePlaylists(list));
}

QCoro::Task<QList<PlaylistSource>> SecureStore::localPlaylists() {
    return playlistsOf(kv_, localPlaylistsKey, localPlaylistsKey + QStringLiteral("_damaged"));
}

QCoro::Task<void> SecureStore::setLocalPlaylists(QList<PlaylistSource> list) {
    return kv_->write(localPlaylistsKey, encodePlaylists(list));
}

std::optional<qint64> SecureStore::parseDecimal(const QString& text) {
    qsizetype i = 0;
    if (text.startsWith(QLatin1Char('-'))) i = 1;
    // Refuses both the empty text (0 == 0) and a lone "-" (1 == 1).
    if (i == text.size()) return std::nullopt;
    // toLongLong alone would also take surrounding spaces and a leading "+", so " 5" and "+5" are
    // refused here first.
    for (qsizetype j = i; j < text.size(); ++j)
        if (text[j] < QLatin1Char('0') || text[j] > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    // Digits can still overflow: "9223372036854775808" is one above the largest qint64.
    if (!ok) return std::nullopt;
    return v;
}

QList<PlaylistSource> SecureStore::decodePlaylists(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatError(QStringLiteral("cached playlists: %1").arg(error.errorString()));
    if (!doc.isArray()) throw FormatError(QStringLiteral("cached playlists: not a list"));
    QList<PlaylistSource> out;
    const QJsonArray array = doc.array();
    out.reserve(array.size());
    for (const QJsonValue& v : array) {
        // One bad element fails the whole list; the elements already decoded are not returned.
        if (!v.isObject()) throw TypeError(QStringLiteral("cached playlists: an element is not an object"));
        out.append(PlaylistSource::fromJson(v.toObject()));
    }
    return out;
}

QString SecureStore::encodePlaylists(const QList<PlaylistSource>& list) {
    QByteArray text = "[";
    for (const PlaylistSource& p : list) {
        // The size is 1 while only the bracket is there, so the first element gets no comma and an
        // empty list becomes "[]".
        if (text.size() > 1) text += ',';
        text += p.toJsonText();
    }
    return QString::fromUtf8(text + ']');
}

} // namespace velmor
