#include "categorymanagermodel.h"

#include "app.h"

#ifdef VELMOR_HAVE_STATE
#include "appstate.h"
#include "categoryswitchmodel.h"
#endif

namespace velmor::ui {

CategoryManagerModel::CategoryManagerModel(QObject* parent)
    : CategoryManagerModel(App::instance()->appState(), parent) {}

CategoryManagerModel::CategoryManagerModel(AppState* state, QObject* parent)
    : QObject(parent)
    , state_(state) {
#ifdef VELMOR_HAVE_STATE
    if (!state) return;
    live_ = new CategorySwitchModel(state->index(), this);
    connect(state, &AppState::activeChanged, this, &CategoryManagerModel::tabsChanged);
#endif
}

CategoryManagerModel::~CategoryManagerModel() = default;

QStringList CategoryManagerModel::tabsFor(bool isPanel, bool vodAvailable) {
    QStringList tabs{QStringLiteral("Canlı TV")};
    if (isPanel && vodAvailable) tabs << QStringLiteral("Filmler") << QStringLiteral("Diziler");
    return tabs;
}

QStringList CategoryManagerModel::tabs() const {
#ifdef VELMOR_HAVE_STATE
    const bool panel = state_ && state_->active() && state_->active()->type == SourceType::xtream;
    // No library state for movies and series exists in this build yet.
    return tabsFor(panel, false);
#else
    return tabsFor(false, false);
#endif
}

QObject* CategoryManagerModel::live() const {
#ifdef VELMOR_HAVE_STATE
    return live_;
#else
    return nullptr;
#endif
}

} // namespace velmor::ui
