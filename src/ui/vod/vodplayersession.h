// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "apporientation.h"
#include "homeshellviewmodel.h"
#include "mpvplayer.h"
#include "mpvvideoitem.h"
#include "vodplayerviewmodel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace velmor::ui {

class VodFeed;

// One open movie or episode player: its own libmpv player (the movie cache), the decisions of
// VodPlayerViewModel and the feed's resume store, joined. Closing it, or closing the window while it
// plays, saves the position first and waits for the write, then releases the player. UI thread only.
class VodPlayerSession : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(velmor::ui::VodPlayerViewModel* model READ model CONSTANT)
public:
    // How long the first item waits for the window to draw the picture's item before it opens anyway.
    static constexpr std::chrono::milliseconds kFirstFrameWait{10000};

    // The feed holds the play list the detail page left and the resume store; none in a test
    // that only plays.
    explicit VodPlayerSession(VodFeed* feed, QObject* parent = nullptr);
    ~VodPlayerSession() override;

    VodPlayerViewModel* model() { return &model_; }
    // The audio and subtitle preferences applied before every item; by default the application
    // state's (none without one). Tests hand their own.
    std::function<std::optional<std::pair<QString, QString>>()> trackPrefs;
    // The live player, paused while a movie plays and resumed when it closes.
    void setLivePlayback(HomeShellViewModel::PlaybackHooks live) { live_ = std::move(live); }
    // The window: full screen while playing, and the position saved before it closes.
    void setOrientation(AppOrientation* orientation) { orientation_ = orientation; }
    MpvPlayer* player() const { return player_; }
    // Takes the play list the detail page left in the feed and opens the first item.
    Q_INVOKABLE void start();
    Q_INVOKABLE void togglePause();
    // Draws the player's picture over the whole host item, below its other children.
    Q_INVOKABLE void showIn(QQuickItem* host);

Q_SIGNALS:
    void finished();

private:
    QCoro::Task<void> openItem(QString url, double start);
    QCoro::Task<void> closeAndRelease(std::function<void()> done);
    void release();

    QPointer<VodFeed> feed_;
    HomeShellViewModel::PlaybackHooks live_;
    QPointer<AppOrientation> orientation_;
    QPointer<MpvPlayer> player_;
    QPointer<MpvVideoItem> video_;
    VodPlayerViewModel model_;
    std::optional<QCoro::Task<void>> lastSave_;
    int closeAction_ = 0;
    std::function<void()> resumeLive_; // set when a live channel played before the player opened
    bool released_ = false;
    QMetaObject::Connection firstFrame_; // set while the first item waits for the picture's item
};

} // namespace velmor::ui
