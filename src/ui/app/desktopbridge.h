// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mediacontrols.h"

#include "catalog.h"
#include "channel.h"

#include <QMetaObject>
#include <qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QWindow>

namespace velmor {
class MpvPlayer;
class Playback;
namespace platform {
class MprisService;
class ScreenSaverInhibitor;
} // namespace platform
} // namespace velmor

namespace velmor::ui {

class VodPlayerSession;

// The desktop around the window: what plays reaches the media controls (MPRIS) and holds the
// screen saver off while its picture is on screen. A movie or episode player, while open, is what
// plays; otherwise the live player. Without a session bus nothing is registered and nothing is
// asked. GUI thread only.
class DesktopBridge : public QObject {
    Q_OBJECT
public:
    // Made once by the application root with its window.
    static void install(QWindow* window, QObject* parent);
    static DesktopBridge* instance();
    // The players announce themselves; a player that goes is forgotten on its own.
    static void watchLive(Playback* playback);
    static void watchVod(VodPlayerSession* session);

    // The decisions, for the tables.
    static bool holdsScreen(bool playing, bool hasPicture, QWindow::Visibility visibility);
    static platform::MediaControls::Status statusFor(bool hasItem, bool paused);
    // A picture of the image cache as a plain file for the desktop to read (file:// address),
    // or empty when it is not in the cache. Nothing is downloaded for this; at most kArtFiles
    // copies are kept, the newest.
    static constexpr int kArtFiles = 64;
    static QString artFile(const QString& url);

    platform::MediaControls* controls() { return &controls_; }
    bool screenHeld() const;
    // The window closes: the hold goes and the controls show nothing from now on.
    void close();

private:
    DesktopBridge(QWindow* window, QObject* parent);
    void update();
    void updateMetadata();
    void onRequest(platform::MediaControls::Action action);
    MpvPlayer* activePlayer() const;
    bool vodActive() const;
    void watchPlayer(MpvPlayer* player);
    QCoro::Task<void> lookUpProgramme(Ptr<Channel> channel);

    QPointer<QWindow> window_;
    QPointer<Playback> live_;
    QPointer<VodPlayerSession> vod_;
    QPointer<MpvPlayer> watched_;
    QList<QMetaObject::Connection> playerLinks_;
    platform::MediaControls controls_;
    platform::MprisService* mpris_ = nullptr;
    platform::ScreenSaverInhibitor* inhibitor_ = nullptr;
    QString programmeFor_;
    QString programme_;
    QString art_;
    int generation_ = 0;
    bool closed_ = false;
};

} // namespace velmor::ui
