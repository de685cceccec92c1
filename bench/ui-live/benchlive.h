// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the live tab's benchmarks share: finding an item by name, printing a sample's spread and
// the window with the live screen in it.

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace velmor::bench {

inline QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}

// "what: n=… median …, pNN …, max …" (tail: 0.99 or 0.9).
inline void report(const char* what, std::vector<double> ms, double tail = 0.99) {
    if (ms.empty()) {
        std::printf("%s: no samples\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    std::printf("%s: n=%zu median %.1f ms, p%d %.1f ms, max %.1f ms\n", what, ms.size(), at(0.5), int(tail * 100),
                at(tail), ms.back());
}

inline bool waitUntil(const std::function<bool()>& done, int ms) {
    return QTest::qWaitFor(done, ms);
}

// A 1280x800 window with the active live screen (objectName "live") filling it.
inline QQuickWindow* liveWindow(QQmlEngine& engine) {
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Velmor\nWindow {\n visible: true\n width: 1280\n height: 800\n"
                      " LiveScreen { objectName: \"live\"; anchors.fill: parent; focus: true; active: true }\n}\n",
                      QUrl::fromLocalFile(QStringLiteral("/bench_live.qml")));
    auto* window = qobject_cast<QQuickWindow*>(component.create());
    if (!window) std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
    return window;
}

} // namespace velmor::bench
