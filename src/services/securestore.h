// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filekv.h"
#include "playlistsource.h"

#include <QList>

namespace velmor {

// The typed values that identify this device and let it start without network. Stateless: every
// instance works on the process-wide FileKV unless given another.
class SecureStore {
public:
    SecureStore();
    explicit SecureStore(std::shared_ptr<FileKV> kv);

    // A random version-4 identifier created once and kept under "hw_id". Throws StorageError, and
    // creates nothing, while a sealed one is there but no key can be had.
    QCoro::Task<QString> hardwareId();
    QCoro::Task<std::optional<QString>> apiToken();
    QCoro::Task<void> setApiToken(QString token);
    QCoro::Task<std::optional<QString>> deviceCode();
    QCoro::Task<std::optional<QString>> deviceKey();
    // "device_code" first, then "device_key" once the first write is done.
    QCoro::Task<void> setDevice(QString deviceCode, QString deviceKey);
    // Absent when the stored text is not a decimal integer.
    QCoro::Task<std::optional<qint64>> activePlaylistId();
    QCoro::Task<void> setActivePlaylistId(qint64 id);
    QCoro::Task<std::optional<QString>> lastChannelId();
    QCoro::Task<void> setLastChannelId(QString id);
    // Empty when nothing is cached; throws FormatError/TypeError when the text is not an array of
    // playlist objects (the text is then kept under "playlists_damaged").
    QCoro::Task<QList<PlaylistSource>> cachedPlaylists();
    QCoro::Task<void> cachePlaylists(QList<PlaylistSource> list);
    // The playlists of files on this computer: kept here only, never sent to the backend. Empty
    // when none; throws as cachedPlaylists (the text then kept under "local_playlists_damaged").
    QCoro::Task<QList<PlaylistSource>> localPlaylists();
    QCoro::Task<void> setLocalPlaylists(QList<PlaylistSource> list);

    // Strict decimal: an optional "-" and digits, nothing else, within 64 bits.
    static std::optional<qint64> parseDecimal(const QString& text);
    static QList<PlaylistSource> decodePlaylists(const QString& text);
    static QString encodePlaylists(const QList<PlaylistSource>& list);

private:
    std::shared_ptr<FileKV> kv_;
};

} // namespace velmor
