#pragma once

#include "liveviewmodel.h"

namespace velmor::ui {

// Where the live screens find the catalog index and the live player: the application's state
// once it exists, otherwise what a tool or test that shows the screens alone has set here.
// GUI thread only.
struct LiveSource {
    static CatalogIndex* index();
    static LiveViewModel::Player player();
    static void setFallback(CatalogIndex* index, LiveViewModel::Player player);
};

} // namespace velmor::ui
