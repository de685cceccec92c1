// SPDX-License-Identifier: GPL-3.0-or-later
#include "refreshrunner.h"

#include <QPointer>
#include <optional>

#include "appstate.h"
#include "vodstate.h"

namespace velmor::ui {

RefreshRunner::Work RefreshRunner::appReload(AppState* state, VodState* vod) {
    if (!state) return {};
    // The work may run long after it was made, so it holds guarded pointers. They live in the
    // closure and not in the coroutine, and are therefore read only before the first co_await.
    return [state = QPointer<AppState>(state), vod = QPointer<VodState>(vod)]() -> QCoro::Task<> {
        if (!state) co_return;
        // Both start before either is awaited.
        auto catalog = state->loadCatalog(true);
        std::optional<QCoro::Task<void>> library;
        if (vod) library.emplace(vod->load(true));
        co_await catalog;
        if (library) co_await *library;
    };
}

void RefreshRunner::start() {
    if (running_) return;
    run();
}

QCoro::Task<> RefreshRunner::run() {
    // The runner can be deleted while the work is awaited; self then turns null and the code after
    // the wait leaves the members alone.
    QPointer<RefreshRunner> self(this);
    running_ = true;
    Q_EMIT runningChanged();
    if (work_) {
        try {
            auto task = work_();
            co_await task;
        } catch (...) {
            // The catalogue screens word failures; the refresh itself has ended.
        }
    }
    if (!self) co_return;
    // Cleared before the signals, so a slot on finished() can call start() again and is not turned
    // away. With no work set, both signals still come.
    running_ = false;
    Q_EMIT runningChanged();
    Q_EMIT finished();
}

} // namespace velmor::ui
