// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "enums.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The modes the screens compare, as enums registered with QML, so that qmllint checks every
// comparison the QML makes (StartPhase.Ready, Arrangement.Wide, ...).
namespace velmor::ui {

// Session.phase.
namespace StartPhase {
Q_NAMESPACE
QML_ELEMENT
enum Value { Booting, NeedsPlaylist, Ready, Fatal };
Q_ENUM_NS(Value)
} // namespace StartPhase
static_assert(StartPhase::Booting == int(Phase::booting) && StartPhase::Fatal == int(Phase::fatal));

// Which view the root gate shows; None until the first one is drawn.
namespace RootView {
Q_NAMESPACE
QML_ELEMENT
enum Value { None, Splash, FirstRun, Shell, Error };
Q_ENUM_NS(Value)
} // namespace RootView

// A page pushed on top of the root view.
namespace PushedPage {
Q_NAMESPACE
QML_ELEMENT
enum Value { Playlists, EditPlaylist, CategoryManager };
Q_ENUM_NS(Value)
} // namespace PushedPage

// How a value or an outcome reads: plain, good (green), slow (blue) or bad (red).
namespace Tone {
Q_NAMESPACE
QML_ELEMENT
enum Value { Plain, Good, Slow, Bad };
Q_ENUM_NS(Value)
} // namespace Tone

// The live list a channel was tapped in: its order becomes the zap order.
namespace ChannelList {
Q_NAMESPACE
QML_ELEMENT
enum Value { Channels, Results, Recent };
Q_ENUM_NS(Value)
} // namespace ChannelList

// The live screen's arrangement by window width.
namespace Arrangement {
Q_NAMESPACE
QML_ELEMENT
enum Value { Narrow, Medium, Wide };
Q_ENUM_NS(Value)
} // namespace Arrangement

// What the live search shows under the field.
namespace SearchView {
Q_NAMESPACE
QML_ELEMENT
enum Value { Hint, Recent, Results, NoResults };
Q_ENUM_NS(Value)
} // namespace SearchView

// What the movie or series tab shows.
namespace BrowserBody {
Q_NAMESPACE
QML_ELEMENT
enum Value { Loading, Problem, Message, Browse };
Q_ENUM_NS(Value)
} // namespace BrowserBody

// A row of the library sheet.
namespace LibraryRow {
Q_NAMESPACE
QML_ELEMENT
enum Value { Shortcut, Heading, Category, Empty };
Q_ENUM_NS(Value)
} // namespace LibraryRow

// The first field of the playlist form that fails its check; None when all pass.
namespace FormField {
Q_NAMESPACE
QML_ELEMENT
enum Value { None, Url, Username, Password };
Q_ENUM_NS(Value)
} // namespace FormField

// The kind of track a language choice is for.
namespace TrackKind {
Q_NAMESPACE
QML_ELEMENT
enum Value { Audio, Subtitle };
Q_ENUM_NS(Value)
} // namespace TrackKind

} // namespace velmor::ui
