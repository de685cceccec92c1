// SPDX-License-Identifier: GPL-3.0-or-later
#include "neighbourpool.h"

#include "mpvvideoitem.h"
#include "videostage.h"

namespace velmor {

// Keeps hidden players open on the channels around the current one, so that a channel change can
// take over a running picture. follow() stores the channel and list and restarts the dwell timer;
// when that runs out, reconcile() works out the neighbours, moves or creates players and opens
// them. take() gives a started player away and keep() brings the replaced one in.
// setAllowed(false) stops the timer and lets the players go.
NeighbourPool::NeighbourPool(Options options, QObject* parent)
    : QObject(parent)
    , options_(std::move(options)) {
    dwell_.setSingleShot(true);
    dwell_.setInterval(options_.dwell);
    connect(&dwell_, &QTimer::timeout, this, &NeighbourPool::reconcile);
}

NeighbourPool::~NeighbourPool() {
    clear();
}

void NeighbourPool::setStage(VideoStage* stage) {
    stage_ = stage;
    if (!stage_) return;
    if (!options_.drawWhileWaiting) return;
    for (Ready& r : ready_)
        if (r.item) stage_->add(r.item);
}

void NeighbourPool::setAllowed(bool allowed) {
    if (allowed == allowed_) return;
    allowed_ = allowed;
    if (!allowed_) {
        dwell_.stop();
        clear();
    } else if (current_) {
        dwell_.start();
    }
}

void NeighbourPool::follow(Ptr<Channel> current, Channels list) {
    current_ = std::move(current);
    list_ = std::move(list);
    // Starting a running timer begins the wait again: with a dwell of 2000 ms, changing channel
    // once a second opens nothing until the user stops.
    if (allowed_ && current_)
        dwell_.start();
    else
        dwell_.stop();
}

NeighbourPool::Channels NeighbourPool::neighboursOf(const Ptr<Channel>& current, const Channels& list) {
    Channels out;
    if (!current) return out;
    const qsizetype n = list.size();
    qsizetype i = -1;
    for (qsizetype k = 0; k < n; ++k)
        if (list[k]->id() == current->id()) {
            i = k;
            break;
        }
    if (i < 0) return out;
    for (qsizetype d : {qsizetype(1), qsizetype(-1)}) {
        // In a list of 4 with the current channel at 0, d = -1 gives ((-1 % 4) + 4) % 4 = 3, the
        // last one. With 2 entries both directions meet the same channel, which is added once.
        const Ptr<Channel>& c = list[(((i + d) % n) + n) % n];
        if (c->id() == current->id()) continue;
        bool seen = false;
        for (const auto& o : out)
            seen = seen || o->id() == c->id();
        if (!seen) out.append(c);
    }
    return out;
}

bool NeighbourPool::started(const Ready& r) const {
    // The width can still belong to the player's previous channel after it has been moved, hence
    // the check that the address it started is the one it has now.
    return r.player && !r.player->disposed() && r.player->videoWidth() > 0 && r.player->error().isEmpty() &&
           started_.value(r.player) == r.player->url();
}

bool NeighbourPool::allStarted() const {
    if (ready_.isEmpty()) return false;
    for (const Ready& r : ready_)
        if (!started(r)) return false;
    return true;
}

std::optional<NeighbourPool::Ready> NeighbourPool::take(const QString& channelId) {
    for (qsizetype k = 0; k < ready_.size(); ++k) {
        const Ready& r = ready_[k];
        if (!r.channel || r.channel->id() != channelId) continue;
        // Not started yet: the player stays in the pool and the caller has to open the channel
        // itself.
        if (!started(r)) return std::nullopt;
        Ready out = ready_.takeAt(k);
        Q_EMIT changed();
        return out;
    }
    return std::nullopt;
}

void NeighbourPool::keep(Ready ready) {
    if (!ready.player) return;
    if (!allowed_ || ready_.size() >= kMax) {
        drop(ready);
        return;
    }
    watch(ready.player);
    // This player may have started before watch() was connected, so its playbackStarted can be
    // long past; the address is recorded by hand.
    if (ready.player->videoWidth() > 0 && ready.player->error().isEmpty()) started_[ready.player] = ready.player->url();
    ready.player->setTrackProperty(QStringLiteral("mute"), QStringLiteral("yes"));
    ready.player->setTrackProperty(QStringLiteral("demuxer-max-bytes"), QString::number(options_.player.cacheBytes));
    ready.player->setTrackProperty(QStringLiteral("demuxer-max-back-bytes"),
                                   QString::number(options_.player.cacheBytes));
    ready_.append(ready);
    Q_EMIT changed();
}

void NeighbourPool::clear() {
    if (ready_.isEmpty()) return;
    for (Ready& r : ready_)
        drop(r);
    ready_.clear();
    Q_EMIT changed();
}

QStringList NeighbourPool::readyIds() const {
    QStringList out;
    for (const Ready& r : ready_)
        if (r.channel) out.append(r.channel->id());
    return out;
}

void NeighbourPool::watch(MpvPlayer* player) {
    // A player can come back through keep() many times; a second connection would run the handlers
    // twice.
    if (watched_.contains(player)) return;
    watched_.insert(player);
    connect(player, &MpvPlayer::playbackStarted, this, [this, player] { started_[player] = player->url(); });
    // The pointer serves only as a key here. Removing it keeps a later player at the same address
    // from inheriting the record.
    connect(player, &QObject::destroyed, this, [this, player] {
        started_.remove(player);
        watched_.remove(player);
    });
}

void NeighbourPool::drop(Ready& r) {
    if (stage_ && r.item) stage_->remove(r.item);
    if (r.player) {
        started_.remove(r.player);
        r.player->dispose();
        r.player->deleteLater();
    }
    // The item's renderer lets the core go on the render thread.
    if (r.item) r.item->deleteLater();
    r = Ready{};
}

NeighbourPool::Ready NeighbourPool::make() {
    Ready r;
    // The pool stays the player's parent even after take() has handed it out.
    r.player = new MpvPlayer(options_.player, this);
    r.item = new MpvVideoItem;
    r.item->setParent(r.player);
    r.item->setPlayer(r.player);
    watch(r.player);
    if (stage_ && options_.drawWhileWaiting) stage_->add(r.item);
    return r;
}

// Players on channels that are no longer neighbours move to the missing ones; what is left over goes.
void NeighbourPool::reconcile() {
    if (!allowed_ || !current_) return;
    const Channels wanted = neighboursOf(current_, list_);
    Channels missing;
    for (const auto& c : wanted) {
        bool have = false;
        for (const Ready& r : ready_)
            have = have || (r.channel && r.channel->id() == c->id());
        if (!have) missing.append(c);
    }
    // On B in the list A B C D E the pool holds A and C. After a swap to C it holds A and B, while
    // D and B are wanted: B is kept and A's player moves to D.
    QList<Ready> kept, spare;
    for (Ready& r : ready_) {
        bool isWanted = false;
        for (const auto& c : wanted)
            isWanted = isWanted || (r.channel && r.channel->id() == c->id());
        (isWanted ? kept : spare).append(r);
    }
    for (const auto& c : missing) {
        Ready r;
        if (!spare.isEmpty())
            r = spare.takeFirst();
        else if (kept.size() < kMax)
            r = make();
        else
            break;
        r.channel = c;
        kept.append(r);
        open(r.player, c);
    }
    for (Ready& r : spare)
        drop(r);
    ready_ = kept;
    Q_EMIT changed();
}

QCoro::Task<void> NeighbourPool::open(QPointer<MpvPlayer> player, Ptr<Channel> channel) {
    if (!player) co_return;
    if (beforeOpen) {
        auto prefs = beforeOpen(player);
        co_await prefs;
    }
    // The player may have been dropped while the preferences were applied.
    if (!player || player->disposed()) co_return;
    qCDebug(lcMedia).noquote() << "neighbour: ready ahead" << channel->id();
    auto o = player->open(channel->url(), headersOf ? headersOf(*channel) : RequestHeaders::Fields{});
    co_await o;
}

} // namespace velmor
