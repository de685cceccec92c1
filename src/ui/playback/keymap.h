// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <span>

class QJSEngine;
class QQmlEngine;

namespace velmor::ui {

// What a key does on the live player, the movie player and the poster grid: one table of key and
// auto-repeat to action. Keys not in a screen's table are left to the items around it. Any thread
// (the table is constant).
class KeyMap : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum Screen { LivePlayer, MoviePlayer, PosterGrid };
    Q_ENUM(Screen)
    enum Action {
        None,
        Close,
        ZapPrevious, // the channel before in the list
        ZapNext,
        Confirm, // OK: toggles the overlay, retries after an error, plays the next episode now
        PlayPause,
        Tracks,
        Reveal, // shows the overlay
        SeekBack, // 10 s
        SeekForward,
        SkipBack, // 30 s
        SkipForward,
        ShowControls,
        MoveLeft,
        MoveRight,
        MoveUp,
        MoveDown,
    };
    Q_ENUM(Action)

    struct Entry {
        Screen screen;
        int key; // Qt::Key
        bool repeats; // held down, the key acts again on each auto-repeat; otherwise once
        Action action;
    };
    static std::span<const Entry> table();

    Q_INVOKABLE static velmor::ui::KeyMap::Action action(velmor::ui::KeyMap::Screen screen, int key,
                                                         bool autoRepeat);

    using QObject::QObject;
    static KeyMap* create(QQmlEngine*, QJSEngine*) { return new KeyMap; }
};

} // namespace velmor::ui
