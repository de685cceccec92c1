// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigator.h"

#include <QGuiApplication>
#include <QQmlEngine>

namespace velmor::ui {

Navigator::Navigator(QObject* parent)
    : QObject(parent) {}

Navigator* Navigator::instance() {
    // Made on the first call as a child of the application object, so the QGuiApplication has to
    // exist by then.
    static Navigator* self = new Navigator(qApp);
    return self;
}

Navigator* Navigator::create(QQmlEngine*, QJSEngine*) {
    Navigator* self = instance();
    // C++ callers share this object, so the QML engine must not delete it when the engine itself
    // goes.
    QQmlEngine::setObjectOwnership(self, QQmlEngine::CppOwnership);
    return self;
}

void Navigator::setDepth(int depth) {
    if (depth == depth_) return;
    depth_ = depth;
    Q_EMIT depthChanged();
}

} // namespace velmor::ui
