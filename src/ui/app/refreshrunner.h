// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <functional>
#include <qcorotask.h>

namespace velmor {
class AppState;
class VodState;
} // namespace velmor

namespace velmor::ui {

// Reloads the catalogue and the movies and series at most once at a time: a second request while
// one runs does nothing. GUI thread only.
class RefreshRunner : public QObject {
    Q_OBJECT
public:
    using Work = std::function<QCoro::Task<>()>;
    explicit RefreshRunner(QObject* parent = nullptr)
        : QObject(parent) {}

    // The application's reload: the live catalogue and the movie and series libraries (when
    // there is a state for them), forced, side by side; done when both are.
    static Work appReload(AppState* state, VodState* vod);

    bool running() const { return running_; }
    void setWork(Work work) { work_ = std::move(work); }
    // Ends with finished() whether the work succeeded or not.
    void start();

Q_SIGNALS:
    void runningChanged();
    void finished();

private:
    QCoro::Task<> run();
    Work work_;
    bool running_ = false;
};

} // namespace velmor::ui
