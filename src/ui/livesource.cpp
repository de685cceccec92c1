/*
 * Gives the live screens their catalog index and player, from the application's state if the build
 * has it and it exists, otherwise from what setFallback stored last. Each call chooses anew, so
 * the source can change while running.
 */
#include "livesource.h"

#include "app.h"

#ifdef VELMOR_HAVE_STATE
#include "appstate.h"
#endif

namespace velmor::ui {

namespace {
// Not owned; reads as null once the index is destroyed.
QPointer<CatalogIndex> fallbackIndex;
LiveViewModel::Player fallbackPlayer;
} // namespace

CatalogIndex* LiveSource::index() {
#ifdef VELMOR_HAVE_STATE
    if (AppState* app = App::instance()->appState()) return app->index();
#endif
    return fallbackIndex;
}

LiveViewModel::Player LiveSource::player() {
#ifdef VELMOR_HAVE_STATE
    if (App::instance()->appState()) return App::instance()->livePlayer();
#endif
    return fallbackPlayer;
}

void LiveSource::setFallback(CatalogIndex* index, LiveViewModel::Player player) {
    fallbackIndex = index;
    fallbackPlayer = std::move(player);
}

} // namespace velmor::ui
