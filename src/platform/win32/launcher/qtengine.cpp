// The engine on Windows: Qt Quick, its view a child window of the launcher's frame.
#include "engine.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QQuickWindow>
#include <QUrl>
#include <QWindow>
#include <clocale>

namespace velmor::win32 {

namespace {

// The file that starts the application: it imports the module Velmor and shows its root.
constexpr char startFile[] = "launcher.qml";

class QtEngine final : public EngineHost {
public:
    QtEngine(const Project& project, const std::vector<std::string>& arguments)
        : qmlDir_(QString::fromStdWString(project.qmlDir.wstring())) {
        // Qt keeps argc and argv for the application's life; the first stands for the program.
        storage_.push_back("Velmor");
        storage_.insert(storage_.end(), arguments.begin(), arguments.end());
        for (std::string& s : storage_)
            argv_.push_back(s.data());
        argv_.push_back(nullptr);
        argc_ = int(storage_.size());
        // The video item draws with OpenGL; this must be said before any window exists.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        app_ = std::make_unique<QGuiApplication>(argc_, argv_.data());
        // The launcher's message loop ends the run, when the frame is destroyed.
        app_->setQuitOnLastWindowClosed(false);
        std::setlocale(LC_NUMERIC, "C"); // libmpv reads numbers the C way
    }

    bool start(HWND parent, SIZE clientSize) override {
        frame_ = QWindow::fromWinId(WId(parent));
        if (!frame_) return false;
        engine_ = std::make_unique<QQmlEngine>();
        engine_->addImportPath(qmlDir_);
        view_ = std::make_unique<QQuickView>(engine_.get(), frame_);
        view_->setResizeMode(QQuickView::SizeRootObjectToView);
        view_->setColor(QColor(0x0B, 0x0B, 0x0F));
        view_->setSource(QUrl::fromLocalFile(qmlDir_ + QLatin1Char('/') + QLatin1String(startFile)));
        if (view_->status() != QQuickView::Ready) {
            for (const QQmlError& e : view_->errors())
                qWarning().noquote() << "launcher:" << e.toString();
            return false;
        }
        resize(clientSize);
        view_->show();
        // Qt draws only windows the system shows, and a child of a hidden frame is not shown: the
        // frame appears now, its class background the page colour until the first frame replaces it.
        ShowWindow(parent, SW_SHOWNORMAL);
        focus();
        view_->requestUpdate();
        return true;
    }

    // The view is a window of its own and gets its messages directly. Of the frame's, Qt needs one:
    // the close button is the frame's, and the application decides about closing (it cleans up
    // first and destroys the window itself).
    std::optional<LRESULT> handleMessage(HWND, UINT message, WPARAM, LPARAM) override {
        if (message == WM_CLOSE && view_) {
            QCloseEvent close;
            QCoreApplication::sendEvent(view_.get(), &close);
            if (!close.isAccepted()) return LRESULT(0);
        }
        return std::nullopt;
    }

    // Qt follows font changes through its own windows.
    void reloadSystemFonts() override {}

    void resize(SIZE clientSize) override {
        if (!view_) return;
        // Qt places child windows in its device-independent pixels.
        const qreal ratio = view_->devicePixelRatio() > 0 ? view_->devicePixelRatio() : 1.0;
        view_->setGeometry(0, 0, qRound(clientSize.cx / ratio), qRound(clientSize.cy / ratio));
    }

    void focus() override {
        if (view_) SetFocus(reinterpret_cast<HWND>(view_->winId()));
    }

    // The minimum the application set on its view, in device pixels.
    SIZE minimumClientSize() override {
        if (!view_) return {};
        const QSize minimum = view_->minimumSize() * view_->devicePixelRatio();
        return {minimum.width(), minimum.height()};
    }

    void shutdown() override {
        view_.reset();
        engine_.reset();
        delete frame_; // the foreign window wrapper; the native frame is the launcher's
        frame_ = nullptr;
    }

private:
    QString qmlDir_;
    std::vector<std::string> storage_;
    std::vector<char*> argv_;
    int argc_ = 0;
    std::unique_ptr<QGuiApplication> app_;
    std::unique_ptr<QQmlEngine> engine_;
    QWindow* frame_ = nullptr;
    std::unique_ptr<QQuickView> view_;
};

} // namespace

std::unique_ptr<EngineHost> makeEngine(const Project& project, const std::vector<std::string>& arguments) {
    // One application object per process: a second engine (a window made again) shares it.
    static bool made = false;
    if (made && QGuiApplication::instance()) return nullptr;
    made = true;
    return std::make_unique<QtEngine>(project, arguments);
}

} // namespace velmor::win32
