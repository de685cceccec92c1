#include "app.h"

#include "appconfig.h"
#include "apporientation.h"
#include "datadir.h"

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
    auto* state = new AppState(this);
    appState_ = state;
    state->startBoot();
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
    return AppConfig::baseUrl();
}

PlaylistFormModel::Submitter App::playlistSubmitter() const {
    return {};
}

ConnectionTestModel::Tester App::connectionTester() const {
    return {};
}

HomeShellState::PlaybackHooks App::playbackHooks() const {
    return {};
}

std::optional<PlaylistSource> App::playlistById(qint64) const {
    return std::nullopt;
}

} // namespace velmor::ui
