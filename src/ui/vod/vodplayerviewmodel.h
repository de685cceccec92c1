// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vodresume.h"

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace velmor::ui {

// The movie and episode player's decisions, apart from the media engine: what opens at which
// start, when the position is saved, the next-item countdown, the error panel, the overlay, the
// slider and the keys. The screen feeds it the player's events and carries out its requests.
// UI thread only.
class VodPlayerViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int index READ index NOTIFY itemChanged)
    Q_PROPERTY(QString title READ title NOTIFY itemChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY itemChanged)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY itemChanged)
    Q_PROPERTY(QString nextSubtitle READ nextSubtitle NOTIFY itemChanged)
    Q_PROPERTY(int countdown READ countdown NOTIFY countdownChanged) // -1 while none runs
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY countdownChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorChanged) // empty while no panel shows
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY controlsChanged)
    Q_PROPERTY(double sliderValue READ sliderValue NOTIFY timeChanged)
    Q_PROPERTY(double sliderMax READ sliderMax NOTIFY timeChanged)
    Q_PROPERTY(bool sliderEnabled READ sliderEnabled NOTIFY timeChanged)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY timeChanged)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY timeChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY playingChanged)
public:
    static constexpr int kCountdownSeconds = 8;
    static constexpr int kSaveStep = 9; // a save once the position moved more than this
    static constexpr int kStartSlack = 3;

    explicit VodPlayerViewModel(QObject* parent = nullptr);

    // Where saves go (notify: whether other screens should rebuild), and the entries to resume from.
    std::function<void(const ProgressEntry&, bool notify)> save;
    std::function<std::optional<ProgressEntry>(const QString& key)> progressOf;
    std::function<qint64()> now; // ms since the epoch
    // "Video açılamadı" or the expired-account sentence.
    std::function<bool()> listExpired;

    void setItems(QList<VodItemRequest> items, std::chrono::seconds start = {});
    const QList<VodItemRequest>& items() const { return items_; }
    void setTimings(int tickMs, int errorDelayMs, int hideMs);

    int index() const { return index_; }
    QString title() const;
    QString subtitle() const;
    bool hasNext() const { return index_ + 1 < items_.size(); }
    QString nextSubtitle() const;
    int countdown() const { return countdown_; }
    QString countdownText() const;
    QString errorText() const { return errorText_; }
    bool controlsVisible() const { return controls_; }
    double sliderValue() const;
    double sliderMax() const { return duration_ > 0 ? duration_ * 1000 : 1; }
    bool sliderEnabled() const { return duration_ > 0; }
    QString elapsedText() const;
    QString remainingText() const;
    bool playing() const { return playing_; }
    bool buffering() const { return buffering_; }
    std::chrono::seconds requestedStart() const { return requestedStart_; }
    bool startReached() const { return startReached_; }
    qint64 lastSavedSecond() const { return lastSaved_; }

    // Opens the first item at the given start.
    Q_INVOKABLE void begin();
    // The player's events.
    Q_INVOKABLE void onPosition(double seconds);
    Q_INVOKABLE void onDuration(double seconds);
    Q_INVOKABLE void onPlaying(bool playing);
    Q_INVOKABLE void onBuffering(bool buffering);
    Q_INVOKABLE void onCompleted();
    Q_INVOKABLE void onError(const QString& text);
    Q_INVOKABLE void onVideoWidth(int width);
    // The user's.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void next();
    Q_INVOKABLE void cancelCountdown();
    Q_INVOKABLE void seekBy(double seconds);
    Q_INVOKABLE void startDrag();
    Q_INVOKABLE void moveDrag(double ms);
    Q_INVOKABLE void endDrag(double ms);
    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void tap();
    Q_INVOKABLE void doubleTap(double x, double width);
    Q_INVOKABLE void showControls();
    // A key press or repeat, as the key map says (KeyMap::MoviePlayer); true when handled.
    Q_INVOKABLE bool key(int key, bool autoRepeat);
    // Saves (notify) and stops every timer; the screen then releases the player.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void itemChanged();
    void countdownChanged();
    void errorChanged();
    void controlsChanged();
    void timeChanged();
    void playingChanged();
    // Requests to the screen.
    void openRequested(const QString& url, double startSeconds);
    void seekRequested(double seconds);
    void togglePlayRequested();
    void closeRequested();

private:
    void open(std::chrono::seconds start);
    void saveNow(bool notify);
    void scheduleHide();
    void setControls(bool visible);
    void tick();

    QList<VodItemRequest> items_;
    std::chrono::seconds firstStart_{0};
    int index_ = 0;
    double position_ = 0;
    double duration_ = 0;
    bool playing_ = false;
    bool buffering_ = true;
    bool controls_ = true;
    std::optional<double> drag_;
    qint64 lastSaved_ = 0;
    int countdown_ = -1;
    std::chrono::seconds requestedStart_{0};
    bool startReached_ = false;
    bool closed_ = false;
    int videoWidth_ = 0;
    QString errorText_;
    QTimer countdownTimer_;
    QTimer errorTimer_;
    QTimer hideTimer_;
};

} // namespace velmor::ui
