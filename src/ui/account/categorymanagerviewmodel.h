// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "categoryswitchmodel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QAbstractItemModel;

namespace velmor {
class AppState;
class VodState;
} // namespace velmor

namespace velmor::ui {

// The category manager page: which tabs it has and the switch list of each. The movie and
// series tabs join once their library state serves this playlist. GUI thread only.
class CategoryManagerViewModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    // ["Canlı TV", …]; a tab bar shows only when there is more than one.
    Q_PROPERTY(QStringList tabs READ tabs NOTIFY tabsChanged)
    Q_PROPERTY(velmor::CategorySwitchModel* live READ live CONSTANT)
    Q_PROPERTY(velmor::CategorySwitchModel* movies READ movies CONSTANT)
    Q_PROPERTY(velmor::CategorySwitchModel* series READ series CONSTANT)
    // A library that has nothing yet and is loading: its tab shows a spinner instead.
    Q_PROPERTY(bool moviesWaiting READ moviesWaiting NOTIFY waitingChanged)
    Q_PROPERTY(bool seriesWaiting READ seriesWaiting NOTIFY waitingChanged)
public:
    explicit CategoryManagerViewModel(QObject* parent = nullptr);
    CategoryManagerViewModel(AppState* state, VodState* vod, QObject* parent);
    ~CategoryManagerViewModel() override;

    // Decided on plain values: live always, movies and series for a panel with a library state.
    static QStringList tabsFor(bool isPanel, bool vodAvailable);

    QStringList tabs() const;
    CategorySwitchModel* live() const { return live_; }
    CategorySwitchModel* movies() const { return movies_; }
    CategorySwitchModel* series() const { return series_; }
    bool moviesWaiting() const;
    bool seriesWaiting() const;

Q_SIGNALS:
    void tabsChanged();
    void waitingChanged();

private:
    QPointer<AppState> state_;
    QPointer<VodState> vod_;
    CategorySwitchModel* live_ = nullptr;
    CategorySwitchModel* movies_ = nullptr;
    CategorySwitchModel* series_ = nullptr;
};

} // namespace velmor::ui
