// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QNetworkAccessManager;
class QObject;
class QQmlEngine;

namespace velmor::ui {

// Logos and posters go through one disk cache in the user's cache folder, bounded in size; a
// picture once fetched is taken from there first, so a restart does not download it again. Both
// reach it only through the poster provider, whose downloads are limited in bytes and time.
class ImageCache {
public:
    static constexpr qint64 kMaxBytes = 256LL * 1024 * 1024;

    // XDG_CACHE_HOME (or ~/.cache) + "/velmor/images".
    static QString folder();
    // Once per engine, before it loads its first picture: the poster provider, for logos too.
    static void install(QQmlEngine* engine);
    // A network client over the disk cache in `folder`, owned by parent and used on parent's thread.
    // The stored pictures, the downloads being written beside them (at most `writingBytes`) and the
    // one that is stored next stay within maxBytes together: the cache itself keeps what is left.
    static QNetworkAccessManager* makeAccess(QObject* parent, const QString& folder, qint64 maxBytes,
                                             qint64 writingBytes, qint64 largestItem);
    // What the cache itself may keep under those figures.
    static qint64 storedBytes(qint64 maxBytes, qint64 writingBytes, qint64 largestItem);
};

} // namespace velmor::ui
