// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QUrl>
#include <QPointer>
#include <QQuickWindow>
#include <QSize>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "appstate.h"
#include "connectiontestviewmodel.h"
#include "guideviewmodel.h"
#include "homeshellviewmodel.h"
#include "liveviewmodel.h"
#include "modes.h"
#include "playback.h"
#include "playlistformviewmodel.h"
#include "vodstate.h"

class QQuickWindow;
class QJSEngine;
class QQmlEngine;

namespace velmor {
class AppState;
class InstanceLock;
class Playback;
} // namespace velmor

namespace velmor::ui {

// The application root's C++ half: runs the start-up steps in their order on the window the
// launcher made, then creates the state objects once and hands them to every screen.
class App : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool started READ started NOTIFY startedChanged)
    Q_PROPERTY(velmor::AppState* appState READ appState NOTIFY startedChanged)
    // The live playback controller and the movie and series state, each made when first read.
    Q_PROPERTY(velmor::Playback* playback READ playback NOTIFY startedChanged)
    Q_PROPERTY(velmor::VodState* vodState READ vodState NOTIFY startedChanged)
    // The guide screen's view model, made when first read (null before the state objects).
    Q_PROPERTY(velmor::ui::GuideViewModel* guide READ guide NOTIFY startedChanged)
    Q_PROPERTY(QString baseUrl READ baseUrl CONSTANT)
    // The root view whose first frame is on screen (None until then): what it defers waits for this.
    Q_PROPERTY(velmor::ui::RootView::Value drawnView READ drawnView NOTIFY drawnViewChanged)
public:
    static App* instance();
    static App* create(QQmlEngine*, QJSEngine*);

    // detect, initDesktop, normal, then the state objects; arguments come without the program.
    // When another player holds the data folder, the arguments go to it and this process ends
    // (exit code 0 once they arrived).
    Q_INVOKABLE void start(QQuickWindow* window, const QStringList& arguments);
    // The arguments of a later start on the same data folder (without the program): the window
    // comes to the front. The one place where what they ask for is done.
    void openArguments(const QStringList& arguments);
    bool started() const { return started_; }
    // The root view shows another screen: its first frame is logged with the monotonic clock, so a
    // benchmark can measure from process start.
    Q_INVOKABLE void viewShown(velmor::ui::RootView::Value view);
    // List files dropped on the window (or given on the command line): each becomes a playlist of
    // this device, or selects the one it already is. Addresses that are no local files are left out.
    Q_INVOKABLE void openListFiles(const QList<QUrl>& files);
    // Whether a drop carries a local file to open.
    Q_INVOKABLE static bool hasListFile(const QList<QUrl>& files);
    RootView::Value drawnView() const { return drawnView_; }

    Playback* playback();
    VodState* vodState();
    GuideViewModel* guide();
    AppState* appState() const;
    QString baseUrl() const;

    // The view models reach the state objects through these, so that tests can hand their own.
    PlaylistFormViewModel::Submitter playlistSubmitter() const;
    ConnectionTestViewModel::Tester connectionTester() const;
    HomeShellViewModel::PlaybackHooks playbackHooks() const;
    // The live player as the live screen uses it (empty until a player exists).
    LiveViewModel::Player livePlayer();
    std::optional<PlaylistSource> playlistById(qint64 id) const;

Q_SIGNALS:
    void startedChanged();
    void drawnViewChanged();

private:
    // List files named in a start's arguments become playlists (or select the one they are).
    void openFileArguments(const QStringList& arguments);

    explicit App(QObject* parent = nullptr);
    // The start once this process holds the data folder.
    void proceed();

    bool started_ = false;
    QPointer<InstanceLock> instance_;
    QPointer<QQuickWindow> window_;
    QStringList arguments_;
    RootView::Value lastView_ = RootView::None;
    RootView::Value drawnView_ = RootView::None;
    QPointer<AppState> appState_;
    QPointer<Playback> playback_;
    QPointer<VodState> vodState_;
    QPointer<GuideViewModel> guide_;
};

} // namespace velmor::ui
