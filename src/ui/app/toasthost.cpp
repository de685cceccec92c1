// SPDX-License-Identifier: GPL-3.0-or-later
#include "toasthost.h"

#include <QGuiApplication>
#include <QQmlEngine>

namespace velmor::ui {

ToastHost::ToastHost(QObject* parent)
    : QObject(parent) {
    // One timeout per message: the timer stops by itself after hiding it.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ToastHost::hide);
}

ToastHost* ToastHost::instance() {
    static ToastHost* self = new ToastHost(qApp);
    return self;
}

ToastHost* ToastHost::create(QQmlEngine*, QJSEngine*) {
    ToastHost* self = instance();
    QQmlEngine::setObjectOwnership(self, QQmlEngine::CppOwnership);
    return self;
}

void ToastHost::show(const QString& text, int ms) {
    text_ = text;
    shown_ = true;
    // Raised even when text and shown stay as they were, which lets a view tell a repeated message
    // from the old one.
    ++serial_;
    // Starting a running timer begins its time afresh. A snackbar shown 1500 ms after a toast
    // stays until 5500 ms, and the toast's timeout at 2000 ms does not cut it short.
    timer_.start(ms);
    Q_EMIT changed();
}

void ToastHost::hide() {
    timer_.stop();
    // With nothing shown no signal is sent. After hiding, text_ still holds the last message.
    if (!shown_) return;
    shown_ = false;
    Q_EMIT changed();
}

} // namespace velmor::ui
