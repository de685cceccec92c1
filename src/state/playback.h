// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalog.h"
#include "channel.h"
#include "mpvplayer.h"
#include "neighbourpolicy.h"
#include "neighbourpool.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velmor {

class AppState;
class MpvVideoItem;
class VideoStage;

// The live player and the channel it plays: play with a list to step through, step with
// wrap-around, retry, stop. After an engine error it waits a moment for a picture before it words
// the failure; a picture clears it again. A change of the selected ready playlist stops playback.
// Where the provider allows it (NeighbourPolicy), the neighbours of the channel in the step list
// are made ready ahead in hidden players (NeighbourPool); a step to one of them swaps its player
// in, so that player() changes (playerChanged) while video() stays the same stage.
// Event-loop thread only.
class Playback : public QObject {
    Q_OBJECT
    Q_PROPERTY(velmor::MpvPlayer* player READ player NOTIFY playerChanged)
    Q_PROPERTY(QObject* video READ videoObject CONSTANT)
    Q_PROPERTY(QVariantMap current READ currentMap NOTIFY changed)
    Q_PROPERTY(QString currentId READ currentId NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    // The past programme playing from the channel's archive: {start, stop} in Unix seconds, or empty
    // while the channel plays live.
    Q_PROPERTY(QVariantMap archive READ archiveMap NOTIFY changed)

public:
    static inline const QString failedMessage = QStringLiteral("Yayın açılamadı");
    static inline const QString expiredMessage =
        QStringLiteral("Yayın açılamadı: liste hesabının süresi dolmuş. Liste sağlayıcınla görüş.");

    struct Options {
        // How long a picture may take to come after an engine error.
        std::chrono::milliseconds pictureWait{std::chrono::seconds(3)};
        // A channel whose playback has not started by then counts as failed to libmpv's silence
        // (a live playlist whose segments never come keeps libmpv waiting for as long as it lasts).
        std::chrono::milliseconds startLimit{std::chrono::seconds(10)};
        PlayerConfig player = PlayerConfig::live();
        NeighbourPool::Options neighbours;
        // The provider's side of the policy when there is no application state (tools, tests).
        NeighbourPolicy::Input provider;
    };

    explicit Playback(AppState* app, QObject* parent = nullptr);
    Playback(AppState* app, Options options, QObject* parent = nullptr);
    ~Playback() override;

    using Channels = QList<Ptr<Channel>>;

    // Completes once the channel is handed to the player. A given list becomes the step list even
    // when the channel already plays.
    QCoro::Task<void> play(Ptr<Channel> channel, std::optional<Channels> list = std::nullopt);
    // The channel now playing, or null without a list or a current channel.
    QCoro::Task<Ptr<Channel>> step(int delta);
    // Plays a programme [start, stop) of the channel from its start, from the channel's archive
    // (catch-up; also a programme on air, from its beginning). False, and nothing changes, when the
    // archive does not reach it. At its end the programme that follows in the stored guide plays
    // from the archive, or the channel live when there is none (or it is the one on air now).
    QCoro::Task<bool> playCatchup(Ptr<Channel> channel, qint64 start, qint64 stop);
    QCoro::Task<void> retry();
    QCoro::Task<void> stop();
    // Ends the timer and the player; the object notifies no more. The window's close guard runs it.
    Q_INVOKABLE void dispose();

    // The same for QML, by channel id from the application state's catalog (not waited for).
    Q_INVOKABLE void playChannel(const QString& id, const QStringList& listIds = {});
    Q_INVOKABLE void stepBy(int delta);
    Q_INVOKABLE void playProgramme(const QString& id, qint64 start, qint64 stop);
    Q_INVOKABLE void retryCurrent();
    Q_INVOKABLE void stopPlayback();

    // The player of the channel on screen (another one after a swap to a ready neighbour).
    MpvPlayer* player() const { return player_; }
    // The one stage the pictures show on, made at the first call; screens move it between hosts.
    VideoStage* video();
    QObject* videoObject();
    // The video item shown on the stage (the current player's).
    MpvVideoItem* videoItem();
    NeighbourPool* neighbours() const { return pool_; }
    // The live tab is the tab on screen; the window is minimised (or hidden). Both feed the policy.
    Q_INVOKABLE void setPageShown(bool shown);
    void setWindowMinimised(bool minimised);
    NeighbourPolicy::Input policyInput() const;
    const Ptr<Channel>& current() const { return current_; }
    const std::optional<QString>& error() const { return error_; }
    const Channels& stepList() const { return stepList_; }
    bool pictureCheckPending() const { return timer_.isActive(); }

    QVariantMap currentMap() const;
    QString currentId() const { return current_ ? current_->id() : QString(); }
    QString errorText() const { return error_.value_or(QString()); }
    bool hasError() const { return error_.has_value(); }
    QVariantMap archiveMap() const;
    bool playsArchive() const { return archive_.has_value(); }

Q_SIGNALS:
    void changed();
    void playerChanged();

private:
    std::optional<qint64> readyPlaylist() const;
    void onAppChanged();
    void onEngineError(const QString& message);
    void onPictureCheck();
    void onVideoSize();
    void notify();
    void attachPlayer();
    bool swapIn(const Ptr<Channel>& channel, const Ptr<Channel>& previous);
    void updateNeighbours();

    struct Archive {
        qint64 start;
        qint64 stop;
        QString url;
    };
    QCoro::Task<void> openChannel(Ptr<Channel> channel, std::optional<Archive> archive);
    // At the end of a past programme: the next one from the archive, else the channel live.
    QCoro::Task<void> followArchive();
    std::optional<Archive> archive_;
    QPointer<AppState> app_;
    Options options_;
    MpvPlayer* player_;
    VideoStage* stage_ = nullptr;
    MpvVideoItem* item_ = nullptr; // player_'s, once the stage exists
    NeighbourPool* pool_ = nullptr;
    QList<QMetaObject::Connection> playerLinks_;
    bool pageShown_ = false;
    bool windowMinimised_ = false;
    Channels stepList_;
    Ptr<Channel> current_;
    std::optional<QString> error_;
    QTimer timer_;
    QTimer startTimer_;
    std::optional<qint64> observed_;
    bool disposed_ = false;
};

} // namespace velmor
