// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlistswiring.h"

#include "app.h"

namespace velmor::ui {

WiredPlaylistFormViewModel::WiredPlaylistFormViewModel(QObject* parent)
    : PlaylistFormViewModel(parent) {
    // Both are bound during construction, so they are in place before QML can call editId or
    // submit.
    setSubmitter(App::instance()->playlistSubmitter());
    setLookup([](qint64 id) { return App::instance()->playlistById(id); });
}

} // namespace velmor::ui
