#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QAbstractItemModel;

namespace velmor {
class AppState;
class CategorySwitchModel;
} // namespace velmor

namespace velmor::ui {

// The category manager page: which tabs it has and the switch list of each. The movie and
// series tabs join once their library state serves this playlist. GUI thread only.
class CategoryManagerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // ["Canlı TV", …]; a tab bar shows only when there is more than one.
    Q_PROPERTY(QStringList tabs READ tabs NOTIFY tabsChanged)
    Q_PROPERTY(QObject* live READ live CONSTANT)
public:
    explicit CategoryManagerModel(QObject* parent = nullptr);
    CategoryManagerModel(AppState* state, QObject* parent);
    ~CategoryManagerModel() override;

    // Decided on plain values: live always, movies and series for a panel with a library state.
    static QStringList tabsFor(bool isPanel, bool vodAvailable);

    QStringList tabs() const;
    QObject* live() const;

Q_SIGNALS:
    void tabsChanged();

private:
    QPointer<AppState> state_;
    CategorySwitchModel* live_ = nullptr;
};

} // namespace velmor::ui
