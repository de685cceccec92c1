// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalog.h"
#include "channel.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <qcorotask.h>

namespace velmor {
class CatalogIndex;
class Playback;
}

namespace velmor::ui {

// The full-screen live player's decisions: the overlay and its 4-second hide timer, the keys,
// channel steps by key, button or vertical drag, and the tracks sheet's effect on the timer.
// GUI thread only.
class LivePlayerViewModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool overlayVisible READ overlayVisible NOTIFY overlayChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(int hideMs READ hideMs WRITE setHideMs NOTIFY overlayChanged)
    // The back buffer: how far behind the live edge the picture is (from the player), and what the
    // badge reads: "CANLI" at the edge, "−00:42" once the user paused or went back.
    Q_PROPERTY(double behindLive READ behindLive WRITE setBehindLive NOTIFY behindChanged)
    Q_PROPERTY(bool behind READ behind NOTIFY behindChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY behindChanged)
public:
    static constexpr int kHideMs = 4000;
    static constexpr qreal kSwipe = 60;
    // Even at the live edge the picture runs a few seconds behind what the cache holds.
    static constexpr double kLiveSlack = 3.0;
    static constexpr double kSeekStep = 10.0;

    // How the page reaches the live player; App's Playback unless a test hands its own.
    struct Player {
        std::function<QCoro::Task<Ptr<Channel>>(int)> step;
        std::function<bool()> hasError;
        std::function<void()> retry;
        std::function<void(bool)> fullScreen; // true on opening, false on closing
        // Within the back buffer.
        std::function<void()> togglePause;
        std::function<void(double)> seekBy;
        std::function<void()> returnToLive;
    };
    // The badge follows how far behind the live edge the current player is (a step may swap it).
    void followBuffer(Playback* playback);

    explicit LivePlayerViewModel(QObject* parent = nullptr);
    void attach(CatalogIndex* index, Player player);

    bool overlayVisible() const { return overlay_; }
    bool shown() const { return shown_; }
    int hideMs() const { return hideMs_; }
    void setHideMs(int ms);
    bool hidePending() const { return hide_.isActive(); }

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    Q_INVOKABLE void toggle();
    Q_INVOKABLE void scheduleHide();
    // Shows the overlay and starts its hide timer (a channel tuned by number, an arrow).
    Q_INVOKABLE void reveal();
    // Channel up or down; the overlay shows once the next channel is playing.
    Q_INVOKABLE void step(int delta);
    // As the key map says (KeyMap::LivePlayer); true when handled. Key releases are never handled.
    Q_INVOKABLE bool keyPressed(int key, bool autoRepeat);
    double behindLive() const { return behindLive_; }
    void setBehindLive(double seconds);
    bool behind() const { return moved_ && behindLive_ > kLiveSlack; }
    QString badgeText() const;
    // "−00:42", "−1:02:03".
    static QString behindLabel(double seconds);
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void seekBy(double delta);
    Q_INVOKABLE void returnToLive();
    Q_INVOKABLE void dragStarted() { drag_ = 0; }
    Q_INVOKABLE void dragMoved(qreal dy) { drag_ += dy; }
    Q_INVOKABLE void dragEnded();
    // While the sheet is open the overlay stays as it is.
    Q_INVOKABLE void tracksOpened() {
        tracksOpen_ = true;
        hide_.stop();
    }
    Q_INVOKABLE void tracksClosed() {
        tracksOpen_ = false;
        scheduleHide();
    }

Q_SIGNALS:
    void overlayChanged();
    void shownChanged();
    void closeRequested();
    void tracksRequested();
    void behindChanged();

private:
    void setOverlay(bool visible);
    QCoro::Task<void> runStep(int delta);

    QPointer<CatalogIndex> index_;
    Player player_;
    QTimer hide_;
    int hideMs_ = kHideMs;
    bool overlay_ = true;
    bool shown_ = false;
    bool tracksOpen_ = false;
    qreal drag_ = 0;
    double behindLive_ = 0;
    QMetaObject::Connection buffer_;
    bool moved_ = false; // paused or sought since the live edge
    int generation_ = 0;
};

} // namespace velmor::ui
