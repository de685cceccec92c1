// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

class QQmlEngine;

namespace velmor::ui {

// Logos and posters go through one disk cache in the user's cache folder, bounded in size; a
// picture once fetched is taken from there first, so a restart does not download it again.
// create() runs on the engine's loader threads; it only reads the fixed folder and limit.
class ImageCache : public QQmlNetworkAccessManagerFactory {
public:
    static constexpr qint64 kMaxBytes = 256LL * 1024 * 1024;

    // XDG_CACHE_HOME (or ~/.cache) + "/velmor/images".
    static QString folder();
    // Once per engine, before it loads its first picture: the engine's network client for logos
    // and the poster provider.
    static void install(QQmlEngine* engine);
    // A network client over the disk cache, owned by parent and used on parent's thread.
    static QNetworkAccessManager* makeAccess(QObject* parent);

    QNetworkAccessManager* create(QObject* parent) override;
};

} // namespace velmor::ui
