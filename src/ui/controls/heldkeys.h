// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace velmor::ui {

// A held Up or Down over a long list or grid: the key repeats that arrive between two frames are
// counted instead of each moving the view, and the next frame moves it once by all of them, so
// that repeats never queue up behind the drawing. The key's release moves by what is still
// counted at once, and nothing moves after it. The first press of a key goes its usual way.
// GUI thread only.
class HeldKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The list or grid; the keys count while the focus is on it or inside it.
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
public:
    explicit HeldKeys(QObject* parent = nullptr);
    ~HeldKeys() override;

    // Rows a key moves by: -1 Up, +1 Down, 0 for every other key.
    static int rowsFor(int key);

    QQuickItem* target() const { return target_; }
    void setTarget(QQuickItem* target);
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    int pending() const { return pending_; }

Q_SIGNALS:
    void targetChanged();
    void enabledChanged();
    // Move the current row by `rows` (negative: up); the view clamps.
    void advance(int rows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QQuickWindow* window);
    void flush();

    QPointer<QQuickItem> target_;
    QPointer<QQuickWindow> window_;
    QMetaObject::Connection frame_;
    QMetaObject::Connection windowChange_;
    int pending_ = 0;
    bool enabled_ = true;
};

} // namespace velmor::ui
