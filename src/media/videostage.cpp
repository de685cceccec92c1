// SPDX-License-Identifier: GPL-3.0-or-later
#include "videostage.h"

namespace velmor {

// Stacks video items in one place and keeps exactly one of them at full size. Adding, showing and
// resizing all end in layout, which derives each item's size, depth and timing from shown_ alone,
// so shown_ must be set before it runs.
VideoStage::VideoStage(QQuickItem* parent)
    : QQuickItem(parent) {
    setFlag(ItemHasContents, false);
    setClip(true);
}

void VideoStage::add(MpvVideoItem* item) {
    if (!item) return;
    item->setParentItem(this);
    item->setVisible(true);
    if (!shown_) shown_ = item;
    layout();
}

void VideoStage::remove(MpvVideoItem* item) {
    // The shown item stays; show another one first, then remove this.
    if (!item || item == shown_) return;
    item->setVisible(false);
    item->setParentItem(nullptr);
}

void VideoStage::show(MpvVideoItem* item) {
    if (!item) return;
    // An item not yet on the stage is taken in first, so layout finds it among the children.
    if (item->parentItem() != this) add(item);
    shown_ = item;
    layout();
}

void VideoStage::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    layout();
}

void VideoStage::layout() {
    for (QQuickItem* child : childItems()) {
        auto* item = qobject_cast<MpvVideoItem*>(child);
        if (!item) continue;
        item->setTimed(item == shown_);
        if (item == shown_) {
            item->setZ(0);
            item->setPosition({0, 0});
            item->setSize(size());
        } else {
            // Covered by the shown item, which draws its letterbox opaque.
            item->setZ(-1);
            item->setPosition({0, 0});
            // 16 wide gives 16 * 9 / 16 = 9 high.
            item->setSize({kWaitingSize, kWaitingSize * 9 / 16});
        }
    }
}

} // namespace velmor
