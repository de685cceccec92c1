// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalog.h"
#include "channel.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQuickItem;

namespace velmor {
class Playback;
}

namespace velmor::ui {

// Tuning by channel number in the live screen and the full-screen player: digits build the
// number shown as "12_"; 1.5 s after the last digit, or at once on Enter, the channel with that
// number plays. A number no visible channel has shows "Kanal 123 yok" for a moment and the
// channel stays. Backspace takes back the last digit while a number is being typed, and otherwise
// returns to the channel watched before. GUI thread only.
class NumberTuner : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    // "12_", "Kanal 123 yok" or "" (nothing shows).
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool typing READ typing NOTIFY textChanged)
    Q_PROPERTY(bool missing READ missing NOTIFY textChanged)
    Q_PROPERTY(QString previousId READ previousId NOTIFY previousChanged)
public:
    static constexpr int kCommitMs = 1500;
    static constexpr int kMissingMs = 2500;
    // Longer numbers than any list has: the sixth digit tunes at once.
    static constexpr int kMaxDigits = 6;

    // How the tuner reaches the channels; App's live state unless a test hands its own.
    struct Channels {
        // The visible channel with this number, or null.
        std::function<Ptr<Channel>(qint64 number)> byNumber;
        std::function<Ptr<Channel>(const QString& id)> byId;
        std::function<void(Ptr<Channel>)> tune;
    };
    enum class Key { none, digit, commit, erase, cancel };

    explicit NumberTuner(QObject* parent = nullptr);
    // The channel on screen follows playback (for the previous-channel key).
    void followPlayback(Playback* playback);
    void attach(Channels channels);
    void setCommitMs(int ms) { commit_.setInterval(ms); }
    void setMissingMs(int ms) { message_.setInterval(ms); }

    // What a key does while `typing` (a number is being entered) or not; *digit gets 0-9.
    static Key keyAction(int key, bool autoRepeat, bool typing, int* digit = nullptr);
    // true when handled; the screens pass every key press here first.
    Q_INVOKABLE bool keyPressed(int key, bool autoRepeat = false);
    // Key presses meant for a control under `scope` reach keyPressed before that control (a row
    // takes Enter for itself, which ends a number first); not while a text field has the focus,
    // nor for popups and pages outside the scope. One scope at a time; null stops.
    Q_INVOKABLE void watchKeys(QQuickItem* scope);
    Q_INVOKABLE void digit(int d);
    // Tunes to the number typed; false when there is none or no channel has it.
    Q_INVOKABLE bool commit();
    Q_INVOKABLE void cancel();
    // The channel watched before the one on screen; false when there is none.
    Q_INVOKABLE bool returnToPrevious();
    // The live player's channel changed (by any means): the one before becomes "previous".
    Q_INVOKABLE void channelShown(const QString& id);

    QString text() const;
    bool typing() const { return !digits_.isEmpty(); }
    bool missing() const { return !missingNumber_.isEmpty(); }
    const QString& previousId() const { return previous_; }
    const QString& digits() const { return digits_; }

    static QString typingText(const QString& digits) { return digits + QLatin1Char('_'); }
    static QString missingText(const QString& number) { return QStringLiteral("Kanal %1 yok").arg(number); }

Q_SIGNALS:
    void textChanged();
    void previousChanged();
    // A channel was tuned by number or by the return key.
    void tuned(const QString& id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setMissing(const QString& number);
    bool tune(const Ptr<Channel>& channel);

    Channels channels_;
    QString digits_;
    QString missingNumber_;
    QString shown_;
    QString previous_;
    QTimer commit_;
    QTimer message_;
    QPointer<QQuickItem> scope_;
    QPointer<QObject> watchedWindow_;
};

} // namespace velmor::ui
