// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's window requests carried out on the launcher's native frame, which hosts the
// application's root window as a child. GUI thread only.

#include "mainwindow.h"
#include "windowservice.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

namespace velmor::win32 {

class FrameWindowService final : public QObject, public platform::WindowService {
    Q_OBJECT
    Q_INTERFACES(velmor::platform::WindowService)
public:
    // nativeFrame wraps frame's window for Qt; both outlive the service.
    FrameWindowService(MainWindow& frame, QWindow* nativeFrame)
        : frame_(frame)
        , nativeFrame_(nativeFrame) {}

    QWindow* root() const { return root_; }

    void attach(QWindow* root) override {
        if (!root || root_ == root) return;
        root_ = root;
        root->setParent(nativeFrame_);
        fitRoot();
    }
    // The root covers the frame's client area, placed in Qt's device-independent pixels.
    void fitRoot() {
        if (!root_) return;
        RECT client{};
        GetClientRect(frame_.handle(), &client);
        const qreal ratio = root_->devicePixelRatio() > 0 ? root_->devicePixelRatio() : 1.0;
        root_->setGeometry(0, 0, qRound(client.right / ratio), qRound(client.bottom / ratio));
    }
    void restore() override { frame_.restore(); }
    void resize(QSize size) override { frame_.setClientSize({size.width(), size.height()}); }
    void centre() override { frame_.centre(); }
    void setMinimumSize(QSize size) override { frame_.setMinimumClientSize({size.width(), size.height()}); }
    void setTitle(const QString& title) override { frame_.setTitle(title.toStdWString()); }
    void show() override {
        if (root_) root_->show();
        frame_.show();
    }
    void hide() override { frame_.hide(); }
    bool isFullScreen() const override { return frame_.isFullScreen(); }
    void setFullScreen(bool on) override { frame_.setFullScreen(on); }
    void preventClose(std::function<void()> onCloseRequest) override {
        frame_.preventClose(std::move(onCloseRequest));
    }
    void destroy() override { frame_.destroyWindow(); }

private:
    MainWindow& frame_;
    QPointer<QWindow> nativeFrame_;
    QPointer<QWindow> root_;
};

} // namespace velmor::win32
