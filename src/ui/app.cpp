#include "app.h"

#include "appconfig.h"
#include "apporientation.h"
#include "datadir.h"
#include "session.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickWindow>

#ifdef VELMOR_HAVE_STATE
#include "appstate.h"
#endif

Q_LOGGING_CATEGORY(lcBoot, "velmor.boot")

namespace velmor::ui {

App::App(QObject* parent)
    : QObject(parent) {}

App* App::instance() {
    static App* self = new App(qApp);
    return self;
}

App* App::create(QQmlEngine*, QJSEngine*) {
    App* self = instance();
    QQmlEngine::setObjectOwnership(self, QQmlEngine::CppOwnership);
    return self;
}

void App::start(QQuickWindow* window, const QStringList& arguments) {
    if (started_) return;
    // Every store of this run lives in the --data-dir folder: settled before any store opens.
    setDataDirOverride(dataDirArgument(arguments));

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
#endif
    started_ = true;
    qCDebug(lcBoot, "boot: window shown, data in %s", qPrintable(dataDir()));
    Q_EMIT startedChanged();
}

QObject* App::appStateObject() const {
    return appState_;
}

AppState* App::appState() const {
#ifdef VELMOR_HAVE_STATE
    return qobject_cast<AppState*>(appState_.data());
#else
    return nullptr;
#endif
}

QString App::baseUrl() const {
#ifdef VELMOR_HAVE_STATE
    if (const AppState* state = appState()) return state->baseUrl();
#endif
    return AppConfig::baseUrl();
}

#ifdef VELMOR_HAVE_STATE
PlaylistFormModel::Submitter App::playlistSubmitter() const {
    return [](PlaylistDraft draft, std::optional<PlaylistSource> editing) -> QCoro::Task<SubmitOutcome> {
        QPointer<AppState> state = App::instance()->appState();
        if (!state) throw std::runtime_error("no application state");
        const PlaylistFields fields{draft.name, draft.password, draft.type, draft.url, draft.username};
        if (editing) {
            auto task = state->updatePlaylist(*editing, fields);
            co_await task;
        } else {
            auto task = state->addPlaylist(fields);
            co_await task;
        }
        SubmitOutcome outcome;
        if (!state) co_return outcome;
        outcome.catalogError = state->catalogError();
        outcome.selectedIsThis = !editing || (state->active() && state->active()->id == editing->id);
        co_return outcome;
    };
}

ConnectionTestModel::Tester App::connectionTester() const {
    return []() -> QCoro::Task<ConnectionOutcome> {
        QPointer<AppState> state = App::instance()->appState();
        if (!state) co_return ConnectionOutcome{false, std::nullopt, QStringLiteral("Seçili liste yok")};
        auto task = state->testConnection();
        const ConnectionResult result = co_await task;
        co_return ConnectionOutcome{result.ok, result.latencyMs, result.message};
    };
}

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
    return {};
}

} // namespace velmor::ui
