// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback.h"

#include "catchup.h"

#include "appstate.h"
#include "mpvvideoitem.h"
#include "trackprefs.h"
#include "videostage.h"

namespace velmor {

// Plays one channel at a time on player_, live or as a past programme, and reports through
// changed(). play(), playCatchup(), retry() and step() all lead to openChannel(), which for a live
// channel first tries to swap in a ready player from the pool and otherwise opens the address on
// the present one. Errors from the player or the start limit are not shown at once: they start
// timer_, and error_ is set only if there is no picture when it runs out.
Playback::Playback(AppState* app, QObject* parent)
    : Playback(app, Options{}, parent) {}

Playback::Playback(AppState* app, Options options, QObject* parent)
    : QObject(parent)
    , app_(app)
    , options_(std::move(options))
    , player_(new MpvPlayer(options_.player, this))
    , pool_(new NeighbourPool(options_.neighbours, this)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(options_.pictureWait);
    connect(&timer_, &QTimer::timeout, this, &Playback::onPictureCheck);
    startTimer_.setSingleShot(true);
    startTimer_.setInterval(options_.startLimit);
    connect(&startTimer_, &QTimer::timeout, this, [this] {
        // Goes the way of a player error, so the message appears only after the start limit and
        // the picture wait have both passed without a picture.
        if (current_) onEngineError(QStringLiteral("nothing played within the start limit"));
    });
    attachPlayer();
    // The callbacks are stored in the pool and their coroutine can be suspended; self turns null
    // instead of dangling if this object goes first.
    QPointer<Playback> self(this);
    pool_->beforeOpen = [self](MpvPlayer* player) -> QCoro::Task<void> {
        const QString audio = self && self->app_ ? self->app_->audioLang() : QStringLiteral("auto");
        const QString subtitles = self && self->app_ ? self->app_->subtitleLang() : QStringLiteral("auto");
        auto prefs = applyTrackPrefs(player, audio, subtitles);
        co_await prefs;
    };
    // Neighbours open with the request headers their list gives them, as the channel on screen does.
    pool_->headersOf = [self](const Channel& channel) {
        return self && self->app_ ? self->app_->requestHeaders(channel) : RequestHeaders::Fields{};
    };
    if (app_) {
        // What is selected now counts as seen: only a later change of playlist stops playback.
        observed_ = readyPlaylist();
        connect(app_, &AppState::changed, this, &Playback::onAppChanged);
    }
}

Playback::~Playback() {
    dispose();
}

// The signals of the player on screen; a swapped-out player reports to nobody here.
void Playback::attachPlayer() {
    for (const auto& c : std::as_const(playerLinks_))
        disconnect(c);
    playerLinks_ = {
        connect(player_, &MpvPlayer::playbackStarted, &startTimer_, &QTimer::stop),
        connect(player_, &MpvPlayer::errorOccurred, this, &Playback::onEngineError),
        connect(player_, &MpvPlayer::videoSizeChanged, this, &Playback::onVideoSize),
        // A live channel has no end: when its stream ends, it failed, even if libmpv saw no error.
        // A past programme does end: the next one follows.
        connect(player_, &MpvPlayer::completedChanged, this,
                [this] {
                    // The signal only tells of a change, so the flag itself must be read; after
                    // stop() there is no channel left to fail.
                    if (!player_->completed() || !current_) return;
                    if (archive_) {
                        auto next = followArchive();
                        return;
                    }
                    onEngineError(QStringLiteral("the stream ended"));
                }),
    };
}

NeighbourPolicy::Input Playback::policyInput() const {
    NeighbourPolicy::Input in = options_.provider;
    if (app_) {
        in = {};
        if (app_->active()) in.source = app_->active()->type;
        if (app_->account()) {
            in.maxConnections = app_->account()->maxConnections;
            in.activeConnections = app_->account()->activeConnections;
        }
        in.fastZap = app_->fastZap();
    }
    in.pageShown = pageShown_;
    in.windowMinimised = windowMinimised_;
    return in;
}

void Playback::updateNeighbours() {
    if (disposed_) return;
    // Without a current channel nothing is allowed, so stop() lets the ready players go through
    // here.
    const bool allowed = current_ && NeighbourPolicy::allows(policyInput());
    if (allowed != pool_->allowed())
        qCDebug(lcMedia) << "neighbour:" << (allowed ? "channels made ready ahead" : "ready channels let go");
    pool_->setAllowed(allowed);
}

void Playback::setPageShown(bool shown) {
    pageShown_ = shown;
    updateNeighbours();
}

void Playback::setWindowMinimised(bool minimised) {
    windowMinimised_ = minimised;
    updateNeighbours();
}

// The neighbour's player takes the screen; the one that played until now waits as a neighbour.
bool Playback::swapIn(const Ptr<Channel>& channel, const Ptr<Channel>& previous) {
    if (!pool_->allowed()) return false;
    std::optional<NeighbourPool::Ready> ready = pool_->take(channel->id());
    if (!ready) return false;
    // Makes sure stage_ and item_ exist: the old player is handed over with its item, and the
    // stage is needed below.
    video();
    // A player that failed is kept without its channel: the pool moves it to a neighbour.
    NeighbourPool::Ready old{player_, item_, player_->error().isEmpty() ? previous : nullptr};
    player_ = ready->player;
    item_ = ready->item;
    attachPlayer();
    player_->setTrackProperty(QStringLiteral("mute"), QStringLiteral("no"));
    // A waiting player runs with the pool's cache limits; on screen it gets those of the main
    // player.
    player_->setTrackProperty(QStringLiteral("demuxer-max-bytes"), QString::number(options_.player.cacheBytes));
    player_->setTrackProperty(QStringLiteral("demuxer-max-back-bytes"), QString::number(options_.player.cacheBytes));
    stage_->show(item_);
    qCDebug(lcMedia).noquote() << "neighbour: swapped in" << channel->id();
    // Only now that player_ points elsewhere: keep() mutes the old player, or disposes of it if
    // the pool can't hold it.
    pool_->keep(old);
    Q_EMIT playerChanged();
    return true;
}

std::optional<qint64> Playback::readyPlaylist() const {
    if (!app_ || app_->phase() != Phase::ready || !app_->active()) return std::nullopt;
    return app_->active()->id;
}

void Playback::notify() {
    if (!disposed_) Q_EMIT changed();
}

QCoro::Task<void> Playback::play(Ptr<Channel> channel, std::optional<Channels> list) {
    if (disposed_ || !channel) co_return;
    // Taken over even if the channel is already playing, so the next step() uses the new list.
    if (list) stepList_ = std::move(*list);
    // Choosing the channel on screen again leaves it running, unless it failed or is showing a
    // past programme.
    if (current_ && current_->id() == channel->id() && !error_ && !archive_) co_return;
    auto opening = openChannel(std::move(channel), std::nullopt);
    co_await opening;
}

QCoro::Task<bool> Playback::playCatchup(Ptr<Channel> channel, qint64 start, qint64 stop) {
    if (disposed_ || !channel) co_return false;
    const auto url = catchup::address(*channel, start, stop, QDateTime::currentSecsSinceEpoch());
    // Without an address for this programme, what is playing stays untouched. The true returned
    // below means that opening was attempted, not that a picture came.
    if (!url) co_return false;
    auto opening = openChannel(std::move(channel), Archive{start, stop, *url});
    co_await opening;
    co_return true;
}

QCoro::Task<void> Playback::openChannel(Ptr<Channel> channel, std::optional<Archive> archive) {
    const Ptr<Channel> previous = std::exchange(current_, channel);
    archive_ = std::move(archive);
    error_.reset();
    // A check still pending from the previous channel would otherwise blame its failure on the new
    // one.
    timer_.stop();
    // Must come before swapIn(), which reads the pool's allowed state; after a stop() the pool is
    // disallowed until current_ is set again.
    updateNeighbours();
    // A past programme is never a ready neighbour: those read the live edge.
    if (!archive_ && swapIn(channel, previous)) {
        // The swapped-in player has already started, so no playbackStarted would come to stop a
        // limit left running by the previous channel.
        startTimer_.stop();
        pool_->follow(current_, stepList_);
        notify();
        co_return;
    }
    pool_->follow(current_, stepList_);
    notify();
    QPointer<Playback> self(this);
    const QString audio = app_ ? app_->audioLang() : QStringLiteral("auto");
    const QString subtitles = app_ ? app_->subtitleLang() : QStringLiteral("auto");
    auto prefs = applyTrackPrefs(player_, audio, subtitles);
    co_await prefs;
    // self is tested first, since disposed_ can't be read once the object is gone.
    if (!self || disposed_) co_return;
    // Started after the preferences, so that only the opening counts against the limit.
    startTimer_.start();
    auto open = player_->open(archive_ ? archive_->url : channel->url(),
                              app_ ? app_->requestHeaders(*channel) : RequestHeaders::Fields{});
    co_await open;
}

QCoro::Task<void> Playback::followArchive() {
    // Channel and end time are copied first, as openChannel() replaces current_ and archive_.
    const Ptr<Channel> channel = current_;
    const qint64 after = archive_->stop, now = QDateTime::currentSecsSinceEpoch();
    const std::shared_ptr<const Guide> guide = app_ ? app_->guide() : nullptr;
    // the programme that begins where this one ended; the live stream when there is none (or it
    // has not begun yet)
    const std::optional<Programme> next = guide ? guide->programmeAt(*channel, after, now) : std::nullopt;
    // If the programme watched at 12:00 ended at 10:00, the one that began at 10:00 follows. If it
    // ended only now, start < now is false and the live stream opens.
    if (next && next->start < now) {
        auto following = playCatchup(channel, next->start, next->stop);
        if (co_await following) co_return;
    }
    auto live = openChannel(channel, std::nullopt);
    co_await live;
}

void Playback::playProgramme(const QString& id, qint64 start, qint64 stop) {
    const Ptr<Channel> channel = app_ ? app_->channelById(id) : nullptr;
    auto t = playCatchup(channel, start, stop);
}

QVariantMap Playback::archiveMap() const {
    if (!archive_) return {};
    return {{QStringLiteral("start"), archive_->start}, {QStringLiteral("stop"), archive_->stop}};
}

QCoro::Task<Ptr<Channel>> Playback::step(int delta) {
    if (stepList_.isEmpty() || !current_) co_return Ptr<Channel>{};
    const qsizetype n = stepList_.size();
    qsizetype i = -1;
    for (qsizetype k = 0; k < n; ++k)
        if (stepList_[k]->id() == current_->id()) {
            i = k;
            break;
        }
    // A mathematical modulo: a negative sum wraps to the end.
    const qsizetype target = (((i + delta) % n) + n) % n;
    // With 5 channels, a step of -1 from index 0 gives 4. A current channel missing from the list
    // leaves i at -1, so a step of 1 starts at the first entry.
    Ptr<Channel> next = stepList_[target];
    auto p = play(next);
    co_await p;
    co_return next;
}

QCoro::Task<void> Playback::retry() {
    if (!current_) co_return;
    if (archive_) {
        auto again = openChannel(current_, archive_);
        co_await again;
        co_return;
    }
    // With current_ cleared, play() doesn't take the request for the channel already on screen,
    // even when no error is set.
    Ptr<Channel> channel = std::exchange(current_, nullptr);
    auto p = play(channel);
    co_await p;
}

QCoro::Task<void> Playback::stop() {
    // Cleared first: updateNeighbours() then disallows the pool, and a late picture check finds no
    // channel to mark as failed.
    current_ = nullptr;
    archive_.reset();
    startTimer_.stop();
    updateNeighbours();
    QPointer<Playback> self(this);
    auto s = player_->stop();
    co_await s;
    if (self) notify();
}

void Playback::dispose() {
    if (disposed_) return;
    timer_.stop();
    startTimer_.stop();
    pool_->clear();
    pool_->setAllowed(false);
    player_->dispose();
    disposed_ = true;
}

void Playback::playChannel(const QString& id, const QStringList& listIds) {
    if (!app_) return;
    Ptr<Channel> channel = app_->channelById(id);
    if (!channel) return;
    std::optional<Channels> list;
    // An empty id list leaves the present step list in place; ids that no channel is found for are
    // left out.
    if (!listIds.isEmpty()) {
        list.emplace();
        for (const QString& other : listIds)
            if (Ptr<Channel> c = app_->channelById(other)) list->append(c);
    }
    play(channel, std::move(list));
}

void Playback::stepBy(int delta) {
    step(delta);
}
void Playback::retryCurrent() {
    retry();
}
void Playback::stopPlayback() {
    stop();
}

VideoStage* Playback::video() {
    if (!stage_) {
        stage_ = new VideoStage;
        stage_->setParent(this);
        item_ = new MpvVideoItem;
        item_->setParent(this);
        item_->setPlayer(player_);
        stage_->show(item_);
        // Ready players made before the stage was first asked for join it here, unless drawing
        // while waiting is off.
        pool_->setStage(stage_);
    }
    return stage_;
}

QObject* Playback::videoObject() {
    return video();
}

MpvVideoItem* Playback::videoItem() {
    video();
    return item_;
}

QVariantMap Playback::currentMap() const {
    if (!current_) return {};
    return {{QStringLiteral("id"), current_->id()},
            {QStringLiteral("name"), current_->displayName()},
            {QStringLiteral("number"), current_->number()},
            {QStringLiteral("logo"), current_->logo().value_or(QString())},
            {QStringLiteral("categoryId"), current_->categoryId()}};
}

void Playback::onAppChanged() {
    const std::optional<qint64> p = readyPlaylist();
    // Leaving the ready phase also counts as a change, because readyPlaylist() is then empty.
    if (p == observed_) return;
    observed_ = p;
    if (current_) stop();
    stepList_.clear();
}

void Playback::onEngineError(const QString& message) {
    if (disposed_) return;
    qCDebug(lcMedia).noquote() << "mpv error:" << message;
    // Another error restarts the wait, so the check comes pictureWait after the last one.
    timer_.start();
}

void Playback::onPictureCheck() {
    // A channel that has a picture in spite of the error is left alone.
    if (!current_ || player_->videoWidth() > 0) return;
    error_ = app_ && app_->listAccountExpired() ? expiredMessage : failedMessage;
    notify();
}

void Playback::onVideoSize() {
    // A picture that arrives after the message takes it away again.
    if (player_->videoWidth() > 0 && error_) {
        error_.reset();
        notify();
    }
}

} // namespace velmor
