// SPDX-License-Identifier: GPL-3.0-or-later
// The engine on Windows: Qt Quick started as on Linux (enginestart.h), its root window hosted as
// a child of the launcher's frame, which carries out the application's window requests.
#include "engine.h"
#include "enginestart.h"
#include "exitcode.h"
#include "framewindowservice.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QWindow>

namespace velmor::win32 {

static_assert(launcher::exitNoWindow == exitNoWindow && launcher::exitOk == exitOk,
              "both launchers end with the same codes");

namespace {

// What outlives the frame: the frame is destroyed from inside Qt's own calls (the application's
// close), so the engine and the application object end after the message loop, in this order.
struct Leftovers {
    std::unique_ptr<QQuickWindow> root;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<FrameWindowService> service;
    std::unique_ptr<QWindow> nativeFrame;
    std::unique_ptr<QGuiApplication> app;
};
Leftovers leftovers;

// Qt keeps argc and argv for the application's life.
std::vector<std::string> argumentStorage;
std::vector<char*> argumentPointers;
int argumentCount = 0;

class QtEngine final : public EngineHost {
public:
    QtEngine(const Project& project, const std::vector<std::string>& arguments, MainWindow& frame)
        : programDir_(QString::fromStdWString(project.programDir.wstring()))
        , frame_(frame) {
        // The first stands for the program, as in every argv.
        argumentStorage = {"Velmor"};
        argumentStorage.insert(argumentStorage.end(), arguments.begin(), arguments.end());
        for (std::string& s : argumentStorage)
            argumentPointers.push_back(s.data());
        argumentPointers.push_back(nullptr);
        argumentCount = int(argumentStorage.size());
        launcher::prepareGraphics();
        leftovers.app = std::make_unique<QGuiApplication>(argumentCount, argumentPointers.data());
        // The launcher's message loop ends the run, when the frame is destroyed.
        leftovers.app->setQuitOnLastWindowClosed(false);
        launcher::prepareProcess();
    }

    bool start(HWND parent, SIZE) override {
        leftovers.nativeFrame.reset(QWindow::fromWinId(WId(parent)));
        if (!leftovers.nativeFrame) return false;
        // Registered before the root exists: the application's start asks it for everything.
        leftovers.service = std::make_unique<FrameWindowService>(frame_, leftovers.nativeFrame.get());
        platform::registerWindowService(leftovers.service.get());
        leftovers.engine = std::make_unique<QQmlEngine>();
        // Qt.quit() ends the run as on Linux: here by destroying the frame, which ends the loop.
        QObject::connect(
            leftovers.engine.get(), &QQmlEngine::quit, leftovers.service.get(),
            [service = leftovers.service.get()] { service->destroy(); }, Qt::QueuedConnection);
        // Qt has taken its own options out of argv by now; the rest is the application's, as on Linux.
        QStringList programArguments;
        for (int i = 0; i < argumentCount && argumentPointers[i]; ++i)
            programArguments << QString::fromUtf8(argumentPointers[i]);
        leftovers.root = launcher::loadApplication(*leftovers.engine, programDir_,
                                                   launcher::launchArguments(programArguments));
        if (!leftovers.root) return false;
        FrameWindowService& service = *leftovers.service;
        if (!service.root()) {
            // An application that never asked for its window still appears in the frame.
            service.attach(leftovers.root.get());
            service.show();
        }
        leftovers.root->requestUpdate();
        return true;
    }

    // The root is a window of its own and gets its messages directly; the frame's close requests
    // reach the application through the window service.
    std::optional<LRESULT> handleMessage(HWND, UINT, WPARAM, LPARAM) override { return std::nullopt; }

    // Qt follows font changes through its own windows.
    void reloadSystemFonts() override {}

    void resize(SIZE) override {
        if (leftovers.service) leftovers.service->fitRoot();
    }

    void focus() override {
        if (leftovers.root) SetFocus(reinterpret_cast<HWND>(leftovers.root->winId()));
    }

    // The application's minimum goes to the frame through the window service.
    SIZE minimumClientSize() override { return {}; }

    void shutdown() override {
        // The native frame goes now; the root leaves it first so that its own window survives
        // until the engine ends after the loop.
        if (leftovers.root) {
            leftovers.root->hide();
            leftovers.root->setParent(nullptr);
        }
    }

private:
    QString programDir_;
    MainWindow& frame_;
};

} // namespace

std::unique_ptr<EngineHost> makeEngine(const Project& project, const std::vector<std::string>& arguments,
                                       MainWindow& frame) {
    // One application object per process: a second engine (a window made again) is refused.
    if (leftovers.app) return nullptr;
    return std::make_unique<QtEngine>(project, arguments, frame);
}

void finishEngine() {
    leftovers.root.reset();
    leftovers.engine.reset();
    leftovers.service.reset();
    leftovers.nativeFrame.reset();
    leftovers.app.reset();
}

} // namespace velmor::win32
