// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "vodplayersession.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmor::ui {

// The movie and series screens' wiring place: the player session as the movie player makes it,
// handed the shared feed, the live player it pauses and the window it makes full screen.
// GUI thread only.
class WiredVodPlayerSession : public velmor::ui::VodPlayerSession {
    Q_OBJECT
    QML_NAMED_ELEMENT(VodPlayerSession)
public:
    explicit WiredVodPlayerSession(QObject* parent = nullptr);
};

} // namespace velmor::ui
