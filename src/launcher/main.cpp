// SPDX-License-Identifier: GPL-3.0-or-later
// velmor: creates the engine, loads the application module Velmor (installed below the prefix, or
// the data folder beside the program) and runs the event loop until the window is gone.
//   exit 0 after a normal close or --help / --version; 1 when the engine or its window cannot be made.
#include "enginestart.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

using namespace velmor::launcher;

namespace {

const char kHelp[] =
    "Kullanım: velmor [SEÇENEKLER] [DOSYA.m3u]\n"
    "Velmor: canlı kanallar, filmler ve diziler için IPTV oynatıcısı.\n"
    "\n"
    "  --data-dir KLASÖR  Bu çalıştırmanın bütün yerel verisi bu klasörde tutulur\n"
    "                     (yoksa ~/.local/share/Velmor).\n"
    "  --verbose          Geliştirici günlüğünü (açılış süreleri, oynatıcı, katalog)\n"
    "                     standart hataya yazar.\n"
    "  -h, --help         Bu yardımı gösterir.\n"
    "  --version          Sürümü gösterir.\n"
    "\n"
    "DOSYA.m3u: bilgisayardaki bir M3U çalma listesi.\n"
    "Ortam: VELMOR_API_BASE_URL başka bir cihaz servisi, QT_LOGGING_RULES günlük kuralları.\n";

// --help and --version are answered before any window or display is needed.
std::optional<int> answerInformationRequest(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(kHelp, stdout);
            return exitOk;
        }
        if (!std::strcmp(argv[i], "--version")) {
            std::printf("velmor %s\n", VELMOR_VERSION);
            return exitOk;
        }
    }
    return std::nullopt;
}

QtMessageHandler previousHandler = nullptr;

// A picture that does not load (a provider's dead poster or logo address) leaves the screen's
// placeholder in its place, which is no fault of the program; Qt Quick reports each one as a
// warning of its image item. --verbose keeps them.
void withoutImageFailures(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.contains(QLatin1String(": QML QQuickImage: "))) return;
    if (previousHandler) {
        previousHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

bool verboseRequested(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--verbose")) return true;
    return false;
}

// A normal start prints only what needs someone's attention: our categories and plain qDebug say
// nothing below warnings, libmpv only its errors. --verbose brings the detail back; rules in
// QT_LOGGING_RULES win over both.
void setUpLogging(bool verbose) {
    if (verbose) {
        QLoggingCategory::setFilterRules(QStringLiteral("velmor.*.debug=true\nvelmor.*.info=true\n"
                                                        "default.debug=true\ndefault.info=true"));
        if (!qEnvironmentVariableIsSet("VELMOR_MPV_LOG")) qputenv("VELMOR_MPV_LOG", "v");
    } else {
        // PipeWire's client library logs its own errors (no server, no client.conf) to standard
        // error; our audio output falls back to the next one without them.
        if (!qEnvironmentVariableIsSet("PIPEWIRE_DEBUG")) qputenv("PIPEWIRE_DEBUG", "0");
        QLoggingCategory::setFilterRules(QStringLiteral("velmor.*.debug=false\nvelmor.*.info=false\n"
                                                        "default.debug=false\ndefault.info=false"));
        previousHandler = qInstallMessageHandler(withoutImageFailures);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> code = answerInformationRequest(argc, argv)) return *code;
    setUpLogging(verboseRequested(argc, argv));
    prepareGraphics();
    QGuiApplication app(argc, argv);
    prepareProcess();

    QQmlEngine engine;
    QObject::connect(&engine, &QQmlEngine::quit, &app, &QCoreApplication::quit);
    std::unique_ptr<QQuickWindow> window = loadApplication(engine, QGuiApplication::applicationDirPath(),
                                                           launchArguments(QGuiApplication::arguments()));
    if (!window) {
        std::fprintf(stderr, "%s\n", noWindowMessage);
        return exitNoWindow;
    }
    const int code = app.exec();
    window.reset();
    return code;
}
