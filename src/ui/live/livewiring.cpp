// SPDX-License-Identifier: GPL-3.0-or-later
#include "livewiring.h"

#include "app.h"
#include "apporientation.h"
#include "catalogindex.h"
#include "livesource.h"
#include "playback.h"
#include "toasthost.h"

#include <QPointer>

namespace velmor::ui {

WiredLiveViewModel::WiredLiveViewModel(QObject* parent)
    : LiveViewModel(LiveSource::index(), App::instance()->appState(), parent) {
    // The base constructor already has the index and the application state; these three setters
    // hand over the rest, each taken from LiveSource or ToastHost as it is at this moment.
    setPlayer(LiveSource::player());
    setPlayback(LiveSource::playback());
    setToasts(ToastHost::instance());
}

WiredLivePlayerViewModel::WiredLivePlayerViewModel(QObject* parent)
    : LivePlayerViewModel(parent) {
    // Each call finds the player anew: it is made when a screen first asks for it.
    Player p;
    // The lambda captures nothing and delta is a by-value parameter, so everything the coroutine
    // needs lives in its own frame while it is suspended. Without a player it completes with a
    // null channel.
    p.step = [](int delta) -> QCoro::Task<Ptr<Channel>> {
        QPointer<Playback> playback = LiveSource::playback();
        if (!playback) co_return Ptr<Channel>{};
        auto task = playback->step(delta);
        co_return co_await task;
    };
    p.hasError = [] {
        Playback* playback = LiveSource::playback();
        return playback && playback->hasError();
    };
    p.retry = [] {
        if (Playback* playback = LiveSource::playback()) {
            // The result is not awaited: the caller gets control back without learning whether the
            // retry worked.
            auto task = playback->retry();
            Q_UNUSED(task);
        }
    };
    p.fullScreen = [](bool on) {
        if (on)
            AppOrientation::instance()->fullscreen();
        else
            AppOrientation::instance()->normal();
    };
    p.togglePause = [] {
        if (Playback* playback = LiveSource::playback()) playback->player()->togglePause();
    };
    p.seekBy = [](double delta) {
        if (Playback* playback = LiveSource::playback()) playback->player()->seekBy(delta);
    };
    p.returnToLive = [] {
        if (Playback* playback = LiveSource::playback()) playback->player()->returnToLive();
    };
    attach(LiveSource::index(), std::move(p));
    // Unlike the hooks above, which look the player up on each call, this follows the one
    // LiveSource returns during construction.
    followBuffer(LiveSource::playback());
}

WiredGuidePanelViewModel::WiredGuidePanelViewModel(QObject* parent)
    : GuidePanelViewModel(parent) {
    // Without an index at construction the panel stays unattached; nothing here tries again later.
    if (CatalogIndex* index = LiveSource::index()) attach(index);
}

WiredNumberTuner::WiredNumberTuner(QObject* parent)
    : NumberTuner(parent) {
    Channels c;
    // Walks the visible channels in order, so if two share number 5 the first one wins.
    c.byNumber = [](qint64 number) -> Ptr<Channel> {
        CatalogIndex* index = LiveSource::index();
        if (!index) return {};
        for (const Ptr<Channel>& ch : index->visibleChannels())
            if (ch->number() == number) return ch;
        return {};
    };
    c.byId = [](const QString& id) -> Ptr<Channel> {
        CatalogIndex* index = LiveSource::index();
        return index ? index->channelById(id) : Ptr<Channel>{};
    };
    c.tune = [](Ptr<Channel> channel) {
        Playback* playback = LiveSource::playback();
        if (!playback || !channel) return;
        // Channel up and down go on from the tuned channel: through the list it is in, or else
        // through every visible channel.
        std::optional<Playback::Channels> list;
        // Compared by id, so a different Channel object for the same channel still counts as being
        // in the list.
        bool inList = false;
        for (const auto& c : playback->stepList())
            inList = inList || c->id() == channel->id();
        // list stays unset when the channel is already in the step list, and also when there is no
        // index to take a list from.
        if (!inList)
            if (CatalogIndex* index = LiveSource::index()) list = index->visibleChannels();
        if (CatalogIndex* index = LiveSource::index()) index->rememberChannel(*channel);
        auto task = playback->play(channel, std::move(list));
        Q_UNUSED(task);
    };
    attach(std::move(c));
    // followPlayback accepts null, and reports the channel already playing at once, so the tuner
    // starts with a known channel on screen.
    followPlayback(LiveSource::playback());
}

} // namespace velmor::ui
