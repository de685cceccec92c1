// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The clean-up actions of the close tests: one finishes (and counts), one never does and must be
// abandoned at its limit.
#include "apporientation.h"

namespace velmor::test {

struct CloseActions {
    int cleaned = 0;
    explicit CloseActions(ui::AppOrientation* o) {
        o->addBeforeClose([this](std::function<void()> done) {
            ++cleaned;
            done();
        });
        o->addBeforeClose([](std::function<void()>) {});
    }
};

} // namespace velmor::test
