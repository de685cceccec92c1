// SPDX-License-Identifier: GPL-3.0-or-later
#include "categorymanagermodel.h"

#include "app.h"
#include "appvodstate.h"

#ifdef VELMOR_HAVE_STATE
#include "appstate.h"
#include "categoryswitchmodel.h"
#include "vodstate.h"
#endif

namespace velmor::ui {

// The constructor QML uses: it passes on the application's own states, either of which may be
// null.
CategoryManagerModel::CategoryManagerModel(QObject* parent)
    : CategoryManagerModel(App::instance()->appState(), appVodState(), parent) {}

CategoryManagerModel::CategoryManagerModel(AppState* state, VodState* vod, QObject* parent)
    : QObject(parent)
    , state_(state)
    , vod_(vod) {
#ifdef VELMOR_HAVE_STATE
    // Without a state the lists stay null and tabs() offers the live tab alone.
    if (!state) return;
    live_ = new CategorySwitchModel(state->index(), this);
    // Which tabs exist depends on the type of the active playlist, so a switch of playlist has to
    // announce them again.
    connect(state, &AppState::activeChanged, this, &CategoryManagerModel::tabsChanged);
    // From here on everything needs the library state. Without it movies_ and series_ stay null,
    // and tabsFor leaves their tabs out.
    if (!vod) return;
    // Builds the callbacks through which one switch list reads and changes its library, so that
    // movies and series share the same list class. The callbacks copy the guarded pointers and
    // test them on each call, because a list may ask after a state has gone; it then gets no
    // categories and nothing hidden.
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
            // Hiding goes through the library state with the kind, whereas the reads above go
            // directly to the movies or series.
            if (vod) vod->setCategoriesHidden(kind, ids, hidden);
        };
        s.adultShown = [=] { return state && state->showAdult(); };
        return s;
    };
    movies_ = new CategorySwitchModel(source(VodKind::movies), QStringLiteral("film"), this);
    series_ = new CategorySwitchModel(source(VodKind::series), QStringLiteral("dizi"), this);
    // The lists hold no link to the library beyond the callbacks, so they must be told when to
    // read again: after the library changes, and when the adult setting changes what allCategories
    // returns.
    for (CategorySwitchModel* m : {movies_, series_}) {
        connect(vod, &VodState::changed, m, &CategorySwitchModel::refresh);
        connect(state, &AppState::showAdultChanged, m, &CategorySwitchModel::refresh);
    }
    // Sent on each library change, whether or not a waiting value differs, because both are worked
    // out from loading flags and counts when read.
    connect(vod, &VodState::changed, this, &CategoryManagerModel::waitingChanged);
#endif
}

CategoryManagerModel::~CategoryManagerModel() = default;

QStringList CategoryManagerModel::tabsFor(bool isPanel, bool vodAvailable) {
    QStringList tabs{QStringLiteral("Canlı TV")};
    // Both conditions are needed: a panel with a library state gives three tabs, while a panel
    // without one, or another source with one, gives only the live tab.
    if (isPanel && vodAvailable) tabs << QStringLiteral("Filmler") << QStringLiteral("Diziler");
    return tabs;
}

QStringList CategoryManagerModel::tabs() const {
#ifdef VELMOR_HAVE_STATE
    // No active playlist counts as not being a panel.
    const bool panel = state_ && state_->active() && state_->active()->type == SourceType::xtream;
    return tabsFor(panel, vod_ != nullptr);
#else
    return tabsFor(false, false);
#endif
}

#ifdef VELMOR_HAVE_STATE
QObject* CategoryManagerModel::live() const {
    return live_;
}
QObject* CategoryManagerModel::movies() const {
    return movies_;
}
QObject* CategoryManagerModel::series() const {
    return series_;
}
#else
QObject* CategoryManagerModel::live() const {
    return nullptr;
}
QObject* CategoryManagerModel::movies() const {
    return nullptr;
}
QObject* CategoryManagerModel::series() const {
    return nullptr;
}
#endif

bool CategoryManagerModel::moviesWaiting() const {
#ifdef VELMOR_HAVE_STATE
    // True only while there is nothing to show yet. A reload that starts with 500 movies present
    // gives false, so the page need not swap a filled list for a waiting view.
    return vod_ && vod_->moviesLoading() && vod_->movieCount() == 0;
#else
    return false;
#endif
}
bool CategoryManagerModel::seriesWaiting() const {
#ifdef VELMOR_HAVE_STATE
    // The same rule as for movies, on the series' own flag and count, so one tab can wait while
    // the other is already filled.
    return vod_ && vod_->seriesLoading() && vod_->seriesCount() == 0;
#else
    return false;
#endif
}

} // namespace velmor::ui
