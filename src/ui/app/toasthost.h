// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace velmor::ui {

// The one place short messages appear: a new message replaces the shown one at once and gets
// its full time. Toasts last 2 s, snackbars 4 s. GUI thread only.
class ToastHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // Counts messages, so the view can restart its entrance even for the same text.
    Q_PROPERTY(int serial READ serial NOTIFY changed)
public:
    static constexpr int kToastMs = 2000;
    static constexpr int kSnackbarMs = 4000;

    static ToastHost* instance();
    static ToastHost* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE void showToast(const QString& text) { show(text, kToastMs); }
    Q_INVOKABLE void showSnackbar(const QString& text) { show(text, kSnackbarMs); }
    Q_INVOKABLE void show(const QString& text, int ms);
    Q_INVOKABLE void hide();

    QString text() const { return text_; }
    bool shown() const { return shown_; }
    int serial() const { return serial_; }
    int remainingMs() const { return timer_.isActive() ? timer_.remainingTime() : 0; }

Q_SIGNALS:
    void changed();

private:
    explicit ToastHost(QObject* parent = nullptr);

    QTimer timer_;
    QString text_;
    bool shown_ = false;
    int serial_ = 0;
};

} // namespace velmor::ui
