// SPDX-License-Identifier: GPL-3.0-or-later
#include "mpvvideoitem.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <atomic>
#include <mpv/render_gl.h>

namespace velmor {

// Lives on the UI thread; the renderer shares it, so that libmpv's update callback always has a
// live object to post to, even after the item is gone.
struct MpvVideoItem::Notifier : QObject {
    // Turns null when the item is destroyed, so a call still queued then does nothing.
    QPointer<MpvVideoItem> item;
    // Written on the render thread and read on the UI thread. Several frames may be drawn before
    // framesDrawn runs: after three, the first queued call may already report 3.
    std::atomic<int> frames{0};
    std::atomic<int> lastWidth{0};
    void redraw() {
        if (item) item->update();
    }
    void framesDrawn() {
        if (!item) return;
        item->framesRendered_ = frames.load();
        item->lastFrameWidth_ = lastWidth.load();
        Q_EMIT item->framesRenderedChanged();
    }
};

// The item's render-thread half: synchronize copies what it needs, createFramebufferObject makes
// the libmpv context once there is a core, and render draws with it.
class MpvRenderer : public QQuickFramebufferObject::Renderer {
public:
    ~MpvRenderer() override {
        if (context_) {
            // The callback is cleared before the context is freed, and both happen while core_ and
            // notifier_ are still held, since the callback carries a raw pointer to the notifier.
            mpv_render_context_set_update_callback(context_, nullptr, nullptr);
            mpv_render_context_free(context_);
        }
        // Only now may the core go (possibly here, on the render thread: its shutdown is detached).
        core_.reset();
    }

    // Render thread, UI thread blocked: the one meeting point with the item.
    void synchronize(QQuickFramebufferObject* item) override {
        auto* video = static_cast<MpvVideoItem*>(item);
        window_ = item->window();
        if (!notifier_) notifier_ = video->notifier_;
        // Taken once and kept, because the render context belongs to this core; with no core yet,
        // the next synchronize tries again.
        if (!core_ && video->player_) core_ = video->player_->core();
        timed_ = video->timed_;
    }

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override {
        // A resize brings a new framebuffer but keeps the context. Qt's OpenGL context is current
        // here, which libmpv needs to create its own.
        if (!context_ && core_) makeContext();
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        return new QOpenGLFramebufferObject(size, format);
    }

    void render() override {
        QOpenGLFramebufferObject* fbo = framebufferObject();
        if (!context_) {
            // No player yet: black, like the letterbox around a picture.
            QOpenGLContext::currentContext()->functions()->glClearColor(0, 0, 0, 1);
            QOpenGLContext::currentContext()->functions()->glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        mpv_opengl_fbo target{int(fbo->handle()), fbo->width(), fbo->height(), 0};
        int flipY = 0;
        // With 1 the render call may wait for the frame's target time, with 0 it does not.
        int block = timed_ ? 1 : 0;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                     {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_context_render(context_, params);
        // libmpv leaves OpenGL state changed, and Qt Quick goes on drawing in the same context.
        QQuickOpenGLUtils::resetOpenGLState();
        // The width is stored before the count is raised and framesDrawn reads them the other way
        // round, so a count it sees never comes with an older frame's width.
        notifier_->lastWidth.store(fbo->width());
        notifier_->frames.fetch_add(1);
        QMetaObject::invokeMethod(notifier_.get(), &MpvVideoItem::Notifier::framesDrawn,
                                  Qt::QueuedConnection);
    }

private:
    static void* procAddress(void*, const char* name) {
        QOpenGLContext* gl = QOpenGLContext::currentContext();
        return gl ? reinterpret_cast<void*>(gl->getProcAddress(name)) : nullptr;
    }

    // libmpv's thread: only post, never draw or call into libmpv here.
    static void onUpdate(void* data) {
        QMetaObject::invokeMethod(static_cast<MpvVideoItem::Notifier*>(data), &MpvVideoItem::Notifier::redraw,
                                  Qt::QueuedConnection);
    }

    void makeContext() {
        mpv_opengl_init_params gl{procAddress, nullptr};
        const char* api = MPV_RENDER_API_TYPE_OPENGL;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(api)},
                                     {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        // On failure context_ stays null: render then draws black and the destructor has no
        // context to free.
        if (mpv_render_context_create(&context_, core_->handle(), params) < 0) {
            qCDebug(lcMedia) << "mpv error: no OpenGL render context";
            context_ = nullptr;
            return;
        }
        // Set before the video output is attached, so that the first update libmpv announces is
        // already posted.
        mpv_render_context_set_update_callback(context_, onUpdate, notifier_.get());
        MpvPlayer::attachVideoOutput(core_->handle());
    }

    std::shared_ptr<MpvCore> core_;
    std::shared_ptr<MpvVideoItem::Notifier> notifier_;
    mpv_render_context* context_ = nullptr;
    QQuickWindow* window_ = nullptr;
    bool timed_ = true;
};

// The last reference may be dropped on the render thread, so the deleter leaves the deletion to
// the notifier's own thread.
MpvVideoItem::MpvVideoItem(QQuickItem* parent)
    : QQuickFramebufferObject(parent)
    , notifier_(new Notifier, [](Notifier* n) { n->deleteLater(); }) {
    notifier_->item = this;
}

MpvVideoItem::~MpvVideoItem() = default;

void MpvVideoItem::useOpenGL() {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

void MpvVideoItem::setPlayer(MpvPlayer* player) {
    if (player == player_) return;
    if (player_) {
        qCWarning(lcMedia) << "a video item draws one player for its whole life";
        return;
    }
    player_ = player;
    Q_EMIT playerChanged();
    // The synchronize of the frame asked for here brings the player's core to the renderer.
    update();
}

void MpvVideoItem::setTimed(bool timed) {
    if (timed == timed_) return;
    timed_ = timed;
    update();
}

QQuickFramebufferObject::Renderer* MpvVideoItem::createRenderer() const {
    return new MpvRenderer;
}

} // namespace velmor
