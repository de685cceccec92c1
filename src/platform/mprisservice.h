// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mediacontrols.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>

namespace velmor::platform {

// The player on the session bus as org.mpris.MediaPlayer2.velmor: media keys and the desktop's
// media widgets read the playback from MediaControls and send their requests back through it.
// GUI thread only.
class MprisService : public QObject {
    Q_OBJECT
public:
    static inline const QString serviceName = QStringLiteral("org.mpris.MediaPlayer2.velmor");
    static inline const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");

    // Registers on bus; null (and nothing on the bus) when the bus is not connected or the object
    // cannot be registered. A second program instance takes the name with ".instance<pid>".
    static MprisService* start(MediaControls* controls, QDBusConnection bus, QObject* parent = nullptr);
    ~MprisService() override;

    const QString& registeredName() const { return name_; }
    MediaControls* controls() const { return controls_; }

private:
    MprisService(MediaControls* controls, QDBusConnection bus, QObject* parent);
    void announce(const QString& interface, const QStringList& properties);

    QPointer<MediaControls> controls_;
    QDBusConnection bus_;
    QString name_;
    QObject* player_ = nullptr; // the Player interface's adaptor
};

} // namespace velmor::platform
