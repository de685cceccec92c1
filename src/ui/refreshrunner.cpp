/*
 * Runs the given asynchronous work one run at a time and signals when it starts and ends, whether
 * it succeeds or throws.
 */
#include "refreshrunner.h"

#include <QPointer>

#ifdef VELMOR_HAVE_STATE
#include "appstate.h"
#endif

namespace velmor::ui {

RefreshRunner::Work RefreshRunner::appReload(AppState* state) {
#ifdef VELMOR_HAVE_STATE
    if (!state) return {};
    // The work may start after the state is gone, so it holds a guarded pointer and then does
    // nothing.
    return [state = QPointer<AppState>(state)]() -> QCoro::Task<> {
        if (!state) co_return;
        auto catalog = state->loadCatalog(true);
        co_await catalog;
    };
#else
    Q_UNUSED(state);
    return {};
#endif
}

void RefreshRunner::start() {
    if (running_) return;
    run();
}

QCoro::Task<> RefreshRunner::run() {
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
    // The runner can be destroyed during the await, so members are untouched until this check.
    if (!self) co_return;
    running_ = false;
    Q_EMIT runningChanged();
    Q_EMIT finished();
}

} // namespace velmor::ui
