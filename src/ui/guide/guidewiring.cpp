// SPDX-License-Identifier: GPL-3.0-or-later
#include "guidewiring.h"

#include "appstate.h"
#include "catalogindex.h"
#include "playback.h"

namespace velmor::ui {

// Creates the guide's view model under the given parent, hands it callbacks into the application,
// then ties its refresh to guide and index changes. The read callbacks hold a guarded pointer, so
// once the AppState is gone they return null or an empty list. The player is looked up on each
// play request; if there is none, the request is dropped.
GuideViewModel* makeGuideViewModel(AppState* app, std::function<Playback*()> playback, QObject* parent) {
    auto* vm = new GuideViewModel(parent);
    QPointer<AppState> a(app);
    GuideViewModel::Deps deps;
    deps.guide = [a]() -> std::shared_ptr<const Guide> { return a ? a->guide() : nullptr; };
    deps.channels = [a] { return a && a->index() ? a->index()->visibleChannels() : QList<Ptr<Channel>>{}; };
    deps.playLive = [playback](Ptr<Channel> channel, QList<Ptr<Channel>> list) {
        Playback* p = playback();
        if (!p) return;
        auto task = p->play(std::move(channel), std::move(list));
        Q_UNUSED(task);
    };
    deps.playArchive = [playback](Ptr<Channel> channel, qint64 start, qint64 stop) {
        Playback* p = playback();
        if (!p) return;
        auto task = p->playCatchup(std::move(channel), start, stop);
        Q_UNUSED(task);
    };
    vm->attach(std::move(deps));
    if (app) {
        QObject::connect(app, &AppState::guideChanged, vm, &GuideViewModel::refresh);
        // The index is looked up once, here: if it is still null, only guideChanged triggers a
        // refresh.
        if (app->index()) QObject::connect(app->index(), &CatalogIndex::changed, vm, &GuideViewModel::refresh);
    }
    return vm;
}

} // namespace velmor::ui
