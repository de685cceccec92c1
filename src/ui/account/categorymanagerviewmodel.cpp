// SPDX-License-Identifier: GPL-3.0-or-later
#include "categorymanagerviewmodel.h"


#include "appstate.h"
#include "categoryswitchmodel.h"
#include "vodstate.h"

namespace velmor::ui {

// Backs the category manager page with one switch model per library and the list of tabs to show.
// The live model works on the AppState's index, while movies and series go through one set of
// callbacks over VodState. Models are made only in the constructor: live() stays null without an
// AppState, and movies() and series() stay null unless both states were given.
CategoryManagerViewModel::CategoryManagerViewModel(QObject* parent)
    : CategoryManagerViewModel(nullptr, nullptr, parent) {}

CategoryManagerViewModel::CategoryManagerViewModel(AppState* state, VodState* vod, QObject* parent)
    : QObject(parent)
    , state_(state)
    , vod_(vod) {
    if (!state) return;
    live_ = new CategorySwitchModel(state->index(), this);
    connect(state, &AppState::activeChanged, this, &CategoryManagerViewModel::tabsChanged);
    if (!vod) return;
    // The models keep these callbacks, so they hold QPointers: once the VodState is gone the list
    // is empty, nothing counts as hidden and setHidden is dropped.
    const auto source = [state = QPointer<AppState>(state), vod = QPointer<VodState>(vod)](VodKind kind) {
        const bool movies = kind == VodKind::movies;
        CategorySwitchModel::Source s;
        s.categories = [=] {
            if (!vod || !state) return CatalogIndex::Categories{};
            return movies ? vod->movies()->allCategories(state->showAdult())
                          : vod->series()->allCategories(state->showAdult());
        };
        s.isHidden = [=](const QString& id) {
            return vod && (movies ? vod->movies()->isHidden(id) : vod->series()->isHidden(id));
        };
        s.setHidden = [=](const QStringList& ids, bool hidden) {
            if (vod) vod->setCategoriesHidden(kind, ids, hidden);
        };
        s.adultShown = [=] { return state && state->showAdult(); };
        return s;
    };
    movies_ = new CategorySwitchModel(source(VodKind::movies), QStringLiteral("film"), this);
    series_ = new CategorySwitchModel(source(VodKind::series), QStringLiteral("dizi"), this);
    for (CategorySwitchModel* m : {movies_, series_}) {
        connect(vod, &VodState::changed, m, &CategorySwitchModel::refresh);
        // The categories are asked for with showAdult, so a flip of that setting makes the list
        // stale too.
        connect(state, &AppState::showAdultChanged, m, &CategorySwitchModel::refresh);
    }
    connect(vod, &VodState::changed, this, &CategoryManagerViewModel::waitingChanged);
}

CategoryManagerViewModel::~CategoryManagerViewModel() = default;

QStringList CategoryManagerViewModel::tabsFor(bool isPanel, bool vodAvailable) {
    QStringList tabs{QStringLiteral("Canlı TV")};
    // tabsFor(true, false) gives the live tab alone; only (true, true) gives all three.
    if (isPanel && vodAvailable) tabs << QStringLiteral("Filmler") << QStringLiteral("Diziler");
    return tabs;
}

QStringList CategoryManagerViewModel::tabs() const {
    // No active playlist counts as no panel, which leaves the live tab.
    const bool panel = state_ && state_->active() && state_->active()->type == SourceType::xtream;
    return tabsFor(panel, vod_ != nullptr);
}


bool CategoryManagerViewModel::moviesWaiting() const {
    // A reload with 40 movies already there is not waiting, so the tab keeps its list.
    return vod_ && vod_->moviesLoading() && vod_->movieCount() == 0;
}
bool CategoryManagerViewModel::seriesWaiting() const {
    return vod_ && vod_->seriesLoading() && vod_->seriesCount() == 0;
}

} // namespace velmor::ui
