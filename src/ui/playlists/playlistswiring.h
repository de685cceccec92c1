// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playlistformviewmodel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmor::ui {

// The playlists screens' one wiring place: the form as the screens make it, handed the
// application's way of storing a playlist and of finding the one being edited. GUI thread only.
class WiredPlaylistFormViewModel : public velmor::ui::PlaylistFormViewModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(PlaylistFormViewModel)
public:
    explicit WiredPlaylistFormViewModel(QObject* parent = nullptr);
};

} // namespace velmor::ui
