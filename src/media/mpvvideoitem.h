// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mpvplayer.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <memory>

namespace velmor {

// Draws one player through libmpv's OpenGL render API. One item per player: screens that show the
// same video move this item between their hosts (setParentItem within the window), so the render
// context, and with it the picture, stays. The item's properties belong to the UI thread; its
// renderer lives on the render thread and meets the item only in synchronize.
class MpvVideoItem : public QQuickFramebufferObject {
    Q_OBJECT
    Q_PROPERTY(velmor::MpvPlayer* player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(int framesRendered READ framesRendered NOTIFY framesRenderedChanged)

public:
    explicit MpvVideoItem(QQuickItem* parent = nullptr);
    ~MpvVideoItem() override;

    // Qt Quick must draw with OpenGL for this item; call before the first window exists.
    static void useOpenGL();

    MpvPlayer* player() const { return player_; }
    // A player is given once: the render context made for it cannot move to another core.
    void setPlayer(MpvPlayer* player);
    // Frames libmpv has drawn into this item so far.
    int framesRendered() const { return framesRendered_; }
    // Timed (the default): a frame's drawing waits for its moment to keep the picture in step with
    // the sound, which holds up the whole window's drawing by up to libmpv's video-timing-offset.
    // A picture nobody watches (a neighbour waiting behind the shown one) is drawn untimed.
    void setTimed(bool timed);
    bool timed() const { return timed_; }
    // The width in pixels of the last frame drawn (benchmarks: a frame at the item's new size).
    int lastFrameWidth() const { return lastFrameWidth_; }

    Renderer* createRenderer() const override;

    // Posted by the render side; UI thread only.
    struct Notifier;

Q_SIGNALS:
    void playerChanged();
    void framesRenderedChanged();

private:
    friend class MpvRenderer;
    QPointer<MpvPlayer> player_;
    std::shared_ptr<Notifier> notifier_;
    int framesRendered_ = 0;
    int lastFrameWidth_ = 0;
    bool timed_ = true;
};

} // namespace velmor
