// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mpvvideoitem.h"

#include <QPointer>
#include <QQuickItem>

namespace velmor {

// Where one of several players' video items shows: the shown item fills the stage; the others
// (players made ready ahead) sit behind it at a few pixels, so that each keeps its render context
// and a drawn picture. Showing another item is a resize, not a new context. Screens move the
// stage between their hosts as they moved the single video item. UI thread only.
class VideoStage : public QQuickItem {
    Q_OBJECT
public:
    // The size of an item waiting behind the shown one.
    static constexpr qreal kWaitingSize = 16;

    explicit VideoStage(QQuickItem* parent = nullptr);

    // Takes the item in (behind the shown one unless it is the first).
    void add(MpvVideoItem* item);
    // Lets the item go (it is no longer drawn); the shown item cannot be removed.
    void remove(MpvVideoItem* item);
    void show(MpvVideoItem* item);
    MpvVideoItem* shown() const { return shown_; }

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void layout();
    QPointer<MpvVideoItem> shown_;
};

} // namespace velmor
