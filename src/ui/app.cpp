#include "app.h"

#include "appconfig.h"
#include "apporientation.h"
#include "datadir.h"
#include "imagecache.h"
#include "session.h"

#include <QGuiApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickWindow>
#include <chrono>
#include <memory>

#ifdef VELMOR_HAVE_STATE
#include "appstate.h"
#include "livesource.h"
#include "mpvlibrary.h"
#include "mpvplayer.h"
#include "playback.h"
#include "vodstate.h"
#endif

Q_LOGGING_CATEGORY(lcBoot, "velmor.boot")

namespace {
// Milliseconds of the system's monotonic clock, the one other processes can read too.
long long monotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

namespace velmor::ui {

App::App(QObject* parent)
    : QObject(parent) {}

App* App::instance() {
    // Built on the first call and parented to the application object, so the QGuiApplication has
    // to exist before anyone asks for the instance.
    static App* self = new App(qApp);
    return self;
}

App* App::create(QQmlEngine*, QJSEngine*) {
    App* self = instance();
    // The engine would otherwise take ownership of the object returned here and delete it, while
    // C++ code still reaches it through instance().
    QQmlEngine::setObjectOwnership(self, QQmlEngine::CppOwnership);
    return self;
}

void App::start(QQuickWindow* window, const QStringList& arguments) {
    if (started_) return;
    // Every store of this run lives in the --data-dir folder: settled before any store opens.
    setDataDirOverride(dataDirArgument(arguments));

    window_ = window;
    // Before the first logo: pictures come through the disk cache.
    ImageCache::install(qmlEngine(window));
    // The toolkit's own words (none of the application's texts) follow the one supported locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AppOrientation* orientation = AppOrientation::instance();
    orientation->detect();
    orientation->initDesktop(window);
    orientation->normal();
    QObject::connect(orientation, &AppOrientation::closed, qApp, &QCoreApplication::quit,
                     Qt::QueuedConnection);

#ifdef VELMOR_HAVE_STATE
    // Tests and the demo point a run at their own backend; people use the build's address.
    AppStateOptions options;
    options.baseUrl = qEnvironmentVariable("VELMOR_API_BASE_URL");
    auto* state = new AppState(options, this);
    appState_ = state;
    Session::instance()->attach(state);
    state->retry();
    connect(state, &AppState::phaseChanged, this, [state] {
        qCDebug(lcBoot, "boot: phase %s at %lld ms", qPrintable(state->phaseName()), qint64(monotonicMs()));
    });
    connect(state, &AppState::loadingChanged, this, [this, state] {
        if (state->loading()) return;
        const int count = int(state->catalog().items.size());
        qCDebug(lcBoot, "boot: catalog of %d channels ready at %lld ms", count, qint64(monotonicMs()));
        // The first frame that shows it: what a user waits for, and what benchmarks read. The first
        // swap to arrive may be of a frame synchronised before the change; the second one is not.
        auto once = std::make_shared<QMetaObject::Connection>();
        auto swaps = std::make_shared<int>(0);
        *once = connect(window_, &QQuickWindow::frameSwapped, this, [once, swaps, count] {
            if (!*once || ++*swaps < 2) return;
            QObject::disconnect(*once);
            qCDebug(lcBoot, "boot: catalog of %d channels drawn at %lld ms", count, qint64(monotonicMs()));
        });
        window_->update();
    });
#endif
    started_ = true;
    qCDebug(lcBoot, "boot: window shown, data in %s", qPrintable(dataDir()));
    Q_EMIT startedChanged();
}

void App::viewShown(const QString& view) {
    // Before start() there is no window, and the view is not remembered either, so the same name
    // can be reported again later and still count.
    if (!window_ || view == lastView_) return;
    lastView_ = view;
    if (!drawnView_.isEmpty()) {
        // Emptied until the new view has drawn, so whatever waits on drawnView does not take the
        // previous view's frame for its own.
        drawnView_.clear();
        Q_EMIT drawnViewChanged();
    }
    // The handler must disconnect itself, but its connection is known only after connect()
    // returns; the shared holder is filled then and read by the lambda.
    auto once = std::make_shared<QMetaObject::Connection>();
    // Queued from the render thread: two swaps may be queued before the first one disconnects.
    *once = connect(window_, &QQuickWindow::frameSwapped, this, [this, once, view] {
        if (!*once) return;
        QObject::disconnect(*once);
        // A newer view may have replaced this one before any frame came. After "a" then "b" with
        // no swap between, both handlers run, the one for "a" stops here and only "b" is recorded.
        if (view != lastView_) return;
        qCDebug(lcBoot, "boot: first frame of %s at %lld ms", qPrintable(view), qint64(monotonicMs()));
        drawnView_ = view;
#ifdef VELMOR_HAVE_STATE
        // The shell's live tab makes a player soon; not before this frame: the two would compete.
        if (view == QLatin1String("shell")) preloadMpv();
#endif
        Q_EMIT drawnViewChanged();
    });
    // Asks for a frame, since an idle scene might not swap and the handler above would keep
    // waiting.
    window_->update();
}

QObject* App::playback() {
#ifdef VELMOR_HAVE_STATE
    // Made when a screen first asks: its player costs memory that a first run never needs.
    if (!playback_ && appState()) {
        // Until an AppState exists this is skipped and null is returned; a later call tries again.
        auto* playback = new Playback(appState(), this);
        playback_ = playback;
        // The live player goes before the window does; its disposal is synchronous.
        AppOrientation::instance()->addBeforeClose(
            [guard = QPointer<Playback>(playback)](std::function<void()> done) {
                // done() is called even if the controller is already gone, so closing does not
                // have to wait for this action's time limit.
                if (guard) guard->dispose();
                done();
            });
    }
#endif
    return playback_;
}

QObject* App::vodState() {
#ifdef VELMOR_HAVE_STATE
    if (!vodState_ && appState()) vodState_ = new VodState(appState(), this);
#endif
    return vodState_;
}

QObject* App::appStateObject() const {
    return appState_;
}

AppState* App::appState() const {
#ifdef VELMOR_HAVE_STATE
    // The member is held as a plain QObject pointer, so the concrete type is recovered here; null
    // stays null.
    return qobject_cast<AppState*>(appState_.data());
#else
    return nullptr;
#endif
}

QString App::baseUrl() const {
#ifdef VELMOR_HAVE_STATE
    // The running state's own address wins; AppConfig answers only while there is no state.
    if (const AppState* state = appState()) return state->baseUrl();
#endif
    return AppConfig::baseUrl();
}

#ifdef VELMOR_HAVE_STATE
PlaylistFormModel::Submitter App::playlistSubmitter() const {
    // The lambda captures nothing and takes its arguments by value. A coroutine's parameters are
    // copied into its frame, whereas captures would stay in the closure object, which may be gone
    // when the coroutine resumes.
    return [](PlaylistDraft draft, std::optional<PlaylistSource> editing) -> QCoro::Task<SubmitOutcome> {
        QPointer<AppState> state = App::instance()->appState();
        // Thrown inside the coroutine, so the caller receives it on awaiting the task. Exceptions
        // from the update or add call reach it the same way.
        if (!state) throw std::runtime_error("no application state");
        // Filled by position: name, password, type, url, username. Reordering the members of
        // PlaylistFields would mix up these strings without a compile error.
        const PlaylistFields fields{draft.name, draft.password, draft.type, draft.url, draft.username};
        if (editing) {
            auto task = state->updatePlaylist(*editing, fields);
            co_await task;
        } else {
            auto task = state->addPlaylist(fields);
            co_await task;
        }
        SubmitOutcome outcome;
        // The state can be destroyed during the await, which is why it is held weakly and tested
        // again; the caller then gets a default outcome.
        if (!state) co_return outcome;
        outcome.catalogError = state->catalogError();
        // A new playlist always counts as selected. An edited one does only when it is the active
        // one: editing id 3 while id 5 is active gives false.
        outcome.selectedIsThis = !editing || (state->active() && state->active()->id == editing->id);
        co_return outcome;
    };
}

ConnectionTestModel::Tester App::connectionTester() const {
    return []() -> QCoro::Task<ConnectionOutcome> {
        QPointer<AppState> state = App::instance()->appState();
        // Having no state is reported as a failed result with a message, not as an exception as in
        // playlistSubmitter().
        if (!state) co_return ConnectionOutcome{false, std::nullopt, QStringLiteral("Seçili liste yok")};
        auto task = state->testConnection();
        const ConnectionResult result = co_await task;
        co_return ConnectionOutcome{result.ok, result.latencyMs, result.message};
    };
}

// Returns a copy, so the result stays valid when the state's list changes; an unknown id or no
// state gives nullopt.
std::optional<PlaylistSource> App::playlistById(qint64 id) const {
    if (const AppState* state = appState())
        for (const PlaylistSource& p : state->playlists())
            if (p.id == id) return p;
    return std::nullopt;
}
#else
PlaylistFormModel::Submitter App::playlistSubmitter() const {
    return {};
}

ConnectionTestModel::Tester App::connectionTester() const {
    return {};
}

std::optional<PlaylistSource> App::playlistById(qint64) const {
    return std::nullopt;
}
#endif

HomeShellState::PlaybackHooks App::playbackHooks() const {
#ifdef VELMOR_HAVE_STATE
    // Reads the member and not playback(), so asking whether something plays never creates a
    // player. Each hook looks it up anew and does nothing, or answers false, while there is none.
    auto playback = [] { return qobject_cast<Playback*>(App::instance()->playback_.data()); };
    return {[playback] { return playback() && playback()->current() != nullptr; },
            [playback] { return playback() && playback()->player()->playing(); },
            [playback] {
                if (playback()) playback()->player()->pause();
            },
            [playback] {
                if (playback()) playback()->retryCurrent();
            }};
#else
    return {};
#endif
}

LiveViewModel::Player App::livePlayer() {
#ifdef VELMOR_HAVE_STATE
    // Goes through playback(), so unlike the hooks above this call creates the player if a state
    // exists.
    return LiveSource::playerFor(qobject_cast<Playback*>(playback()));
#else
    return {};
#endif
}

} // namespace velmor::ui
