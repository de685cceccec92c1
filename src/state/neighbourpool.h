// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "requestheaders.h"

#include "catalog.h"
#include "channel.h"
#include "mpvplayer.h"

#include <QObject>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

namespace velmor {

class MpvVideoItem;
class VideoStage;

// The hidden players of the channels before and after the one playing: once the user has stayed
// on a channel for the dwell time, each neighbour of the step list is opened (muted, small cache)
// in a player of its own; a channel change to one of them takes its player out of the pool, and
// the player that played until then comes back as a neighbour. At most kMax players, each
// reused when the neighbours move on. Disallowed, it lets every player go at once.
// Event-loop thread only.
class NeighbourPool : public QObject {
    Q_OBJECT
public:
    static constexpr int kMax = 2;
    using Channels = QList<Ptr<Channel>>;

    struct Options {
        std::chrono::milliseconds dwell{2000};
        PlayerConfig player = PlayerConfig::ready();
        // A new player's picture is drawn small behind the shown one while it waits (its render
        // context ready for the swap); off: it decodes without drawing until it is shown.
        bool drawWhileWaiting = true;
    };
    // One hidden player and the channel it plays.
    struct Ready {
        MpvPlayer* player = nullptr;
        MpvVideoItem* item = nullptr;
        Ptr<Channel> channel;
    };

    explicit NeighbourPool(Options options, QObject* parent = nullptr);
    ~NeighbourPool() override;

    // Where the players' pictures wait; none: they decode without drawing.
    void setStage(VideoStage* stage);
    // Runs before a player opens a channel (the audio and subtitle preferences).
    std::function<QCoro::Task<void>(MpvPlayer*)> beforeOpen;
    // The request headers a channel's stream needs (none when unset).
    std::function<RequestHeaders::Fields(const Channel&)> headersOf;

    void setAllowed(bool allowed);
    bool allowed() const { return allowed_; }
    // The channel now playing and its step list; the neighbours follow after the dwell.
    void follow(Ptr<Channel> current, Channels list);
    // The ready player of this channel, if it already shows a picture, out of the pool.
    std::optional<Ready> take(const QString& channelId);
    // The player that played until now; kept while allowed, let go otherwise.
    void keep(Ready ready);
    // Lets every player go (the page closed, the window was minimised, the program ends).
    void clear();

    // The previous and next channel of current in list (wrapping; none twice, never current).
    static Channels neighboursOf(const Ptr<Channel>& current, const Channels& list);
    // The channels with a player now, in no particular order.
    QStringList readyIds() const;
    const QList<Ready>& players() const { return ready_; }
    bool dwellPending() const { return dwell_.isActive(); }
    // Every player has started its channel and shows its picture (false without players).
    bool allStarted() const;

Q_SIGNALS:
    void changed();

private:
    void reconcile();
    QCoro::Task<void> open(QPointer<MpvPlayer> player, Ptr<Channel> channel);
    void drop(Ready& ready);
    bool started(const Ready& ready) const;
    void watch(MpvPlayer* player);
    Ready make();

    Options options_;
    QPointer<VideoStage> stage_;
    QList<Ready> ready_;
    Ptr<Channel> current_;
    Channels list_;
    QTimer dwell_;
    bool allowed_ = false;
    // The address each player has started playing (its picture is of that channel).
    QHash<MpvPlayer*, QString> started_;
    QSet<MpvPlayer*> watched_;
};

} // namespace velmor
