// SPDX-License-Identifier: GPL-3.0-or-later
#include "livesource.h"

#include "app.h"
#include "playback.h"

#include "appstate.h"

namespace velmor::ui {

namespace {
// Resolves the catalog index, the player callbacks and the playback object for the live screens,
// asking App at the moment of the call and falling back to these three values when it has nothing
// to give. setFallback fills them, and playerFor turns a Playback into the callback set the view
// model takes. A fallback object destroyed elsewhere reads as null through its QPointer.
QPointer<CatalogIndex> fallbackIndex;
LiveViewModel::Player fallbackPlayer;
QPointer<Playback> fallbackPlayback;
} // namespace

CatalogIndex* LiveSource::index() {
    if (AppState* app = App::instance()->appState()) return app->index();
    return fallbackIndex;
}

LiveViewModel::Player LiveSource::player() {
    if (App::instance()->appState()) return App::instance()->livePlayer();
    return fallbackPlayer;
}

// The choice hangs on the cast and not on the app state, so the fallback can answer even while an
// AppState exists.
Playback* LiveSource::playback() {
    if (auto* p = qobject_cast<Playback*>(App::instance()->playback())) return p;
    return fallbackPlayback;
}

void LiveSource::setFallback(CatalogIndex* index, LiveViewModel::Player player, Playback* playback) {
    fallbackIndex = index;
    fallbackPlayer = std::move(player);
    fallbackPlayback = playback;
}

LiveViewModel::Player LiveSource::playerFor(Playback* playback) {
    // Null yields a Player whose functions are all empty; callers have to test one before calling
    // it.
    if (!playback) return {};
    // The callbacks copy this guarded pointer, so one called after the Playback is gone returns an
    // empty value or does nothing.
    QPointer<Playback> p(playback);
    LiveViewModel::Player out;
    out.currentId = [p] { return p ? p->currentId() : QString(); };
    out.error = [p] { return p ? p->errorText() : QString(); };
    out.buffering = [p] { return p && p->player()->buffering(); };
    out.play = [p](Ptr<Channel> channel, CatalogIndex::Channels list) {
        if (!p) return;
        auto task = p->play(std::move(channel), std::move(list));
        Q_UNUSED(task);
    };
    out.retry = [p] {
        if (!p) return;
        auto task = p->retry();
        Q_UNUSED(task);
    };
    out.paused = [p] { return p && p->player()->paused(); };
    out.setPaused = [p](bool paused) {
        if (!p) return;
        if (paused)
            p->player()->pause();
        else
            p->player()->resume();
    };
    return out;
}

} // namespace velmor::ui
