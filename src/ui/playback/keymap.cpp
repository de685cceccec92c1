// SPDX-License-Identifier: GPL-3.0-or-later
#include "keymap.h"

#include <array>

namespace velmor::ui {

namespace {

using S = KeyMap::Screen;
using A = KeyMap::Action;

constexpr std::array kTable{
    // Live player: Up and Down zap as on a remote's channel keys, and keep zapping while held.
    KeyMap::Entry{S::LivePlayer, Qt::Key_Escape, false, A::Close},
    KeyMap::Entry{S::LivePlayer, Qt::Key_Back, false, A::Close},
    KeyMap::Entry{S::LivePlayer, Qt::Key_Up, true, A::ZapPrevious},
    KeyMap::Entry{S::LivePlayer, Qt::Key_ChannelDown, true, A::ZapPrevious},
    KeyMap::Entry{S::LivePlayer, Qt::Key_Down, true, A::ZapNext},
    KeyMap::Entry{S::LivePlayer, Qt::Key_ChannelUp, true, A::ZapNext},
    KeyMap::Entry{S::LivePlayer, Qt::Key_Select, false, A::Confirm},
    KeyMap::Entry{S::LivePlayer, Qt::Key_Return, false, A::Confirm},
    KeyMap::Entry{S::LivePlayer, Qt::Key_Enter, false, A::Confirm},
    KeyMap::Entry{S::LivePlayer, Qt::Key_Menu, false, A::Tracks},
    KeyMap::Entry{S::LivePlayer, Qt::Key_Info, false, A::Tracks},
    // Left and Right move within the back buffer, and keep moving while held; Space pauses.
    KeyMap::Entry{S::LivePlayer, Qt::Key_Left, true, A::SeekBack},
    KeyMap::Entry{S::LivePlayer, Qt::Key_Right, true, A::SeekForward},
    KeyMap::Entry{S::LivePlayer, Qt::Key_Space, false, A::PlayPause},
    KeyMap::Entry{S::LivePlayer, Qt::Key_MediaTogglePlayPause, false, A::PlayPause},
    KeyMap::Entry{S::LivePlayer, Qt::Key_MediaPause, false, A::PlayPause},

    // Movie player: seeking repeats while held; everything else acts once.
    KeyMap::Entry{S::MoviePlayer, Qt::Key_Left, true, A::SeekBack},
    KeyMap::Entry{S::MoviePlayer, Qt::Key_Right, true, A::SeekForward},
    KeyMap::Entry{S::MoviePlayer, Qt::Key_AudioRewind, true, A::SkipBack},
    KeyMap::Entry{S::MoviePlayer, Qt::Key_AudioForward, true, A::SkipForward},
    KeyMap::Entry{S::MoviePlayer, Qt::Key_Escape, false, A::Close},
    KeyMap::Entry{S::MoviePlayer, Qt::Key_Back, false, A::Close},
    KeyMap::Entry{S::MoviePlayer, Qt::Key_Select, false, A::Confirm},
    KeyMap::Entry{S::MoviePlayer, Qt::Key_Enter, false, A::Confirm},
    KeyMap::Entry{S::MoviePlayer, Qt::Key_Return, false, A::Confirm},
    KeyMap::Entry{S::MoviePlayer, Qt::Key_MediaPlay, false, A::Confirm},
    KeyMap::Entry{S::MoviePlayer, Qt::Key_MediaPause, false, A::Confirm},
    KeyMap::Entry{S::MoviePlayer, Qt::Key_MediaTogglePlayPause, false, A::PlayPause},
    KeyMap::Entry{S::MoviePlayer, Qt::Key_Up, false, A::ShowControls},
    KeyMap::Entry{S::MoviePlayer, Qt::Key_Down, false, A::ShowControls},

    // Poster grid: the arrows move the focus one cell, again on each repeat.
    KeyMap::Entry{S::PosterGrid, Qt::Key_Left, true, A::MoveLeft},
    KeyMap::Entry{S::PosterGrid, Qt::Key_Right, true, A::MoveRight},
    KeyMap::Entry{S::PosterGrid, Qt::Key_Up, true, A::MoveUp},
    KeyMap::Entry{S::PosterGrid, Qt::Key_Down, true, A::MoveDown},
};

} // namespace

std::span<const KeyMap::Entry> KeyMap::table() {
    return kTable;
}

KeyMap::Action KeyMap::action(Screen screen, int key, bool autoRepeat) {
    for (const Entry& e : kTable)
        if (e.screen == screen && e.key == key) return autoRepeat && !e.repeats ? None : e.action;
    return None;
}

} // namespace velmor::ui
