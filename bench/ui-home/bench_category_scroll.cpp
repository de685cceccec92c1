// SPDX-License-Identifier: GPL-3.0-or-later
// The category manager's live list with 2 000 categories in 40 groups, scrolled from top to bottom
// and back at a steady speed in a real window: frame times (between swaps) and the render work of
// each frame (synchronising to swap), as percentiles. Prints figures only.
#include "categoryswitchmodel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace velmor;

namespace {

// Takes its own copy, so sorting leaves the caller's frame order alone. The rank is p * (n - 1)
// rounded to the nearest index: with 5 values and p 0.9 that is 3.6, so index 4, the largest. An
// empty vector must return early, because size() - 1 would wrap round.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

void report(const char* what, const std::vector<double>& ms) {
    std::printf("%s: %zu frames, p50 %.1f ms, p90 %.1f ms, p99 %.1f ms, max %.1f ms\n", what, ms.size(),
                percentile(ms, 0.5), percentile(ms, 0.9), percentile(ms, 0.99), percentile(ms, 1.0));
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before the first window is made; the scene graph's backend can't be changed
    // after that.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);

    CatalogIndex::Categories categories;
    QSet<QString> hidden;
    for (int i = 0; i < 2000; ++i) {
        const QString id = QString::number(i);
        // i % 40 chooses the group and its two letters: 27 gives 27 / 26 = 1 and 27 % 26 = 1, so
        // "BB". The prefixes run from AA to BN, each with 50 categories.
        categories.append(
            std::make_shared<const Category>(id,
                                             QStringLiteral("%1%2 | Kategori %3 Türkçe Ülke İçerik")
                                                 .arg(QChar(u'A' + i % 40 / 26))
                                                 .arg(QChar(u'A' + i % 40 % 26))
                                                 .arg(i),
                                             10 + i % 300));
        if (i % 7 == 0) hidden.insert(id);
    }
    CategorySwitchModel::Source source;
    // These callbacks refer to the locals above, which must therefore outlive the model; being
    // declared first, they are destroyed after it.
    source.categories = [&] { return categories; };
    source.isHidden = [&](const QString& id) { return hidden.contains(id); };
    source.setHidden = [&](const QStringList& ids, bool h) {
        // The void casts give both arms of the conditional one type, since insert and remove
        // return different ones.
        for (const QString& id : ids)
            h ? void(hidden.insert(id)) : void(hidden.remove(id));
    };
    source.adultShown = [] { return false; };
    CategorySwitchModel model(source, QStringLiteral("kanal"));
    model.refresh();

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(VELMOR_QML_DIR));
    // Set before the component is created, because the binding liveModel: benchModel is resolved
    // then. The model still belongs to main.
    engine.rootContext()->setContextProperty(QStringLiteral("benchModel"), &model);
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\nimport Velmor\nWindow { visible: true; width: 1280; height: 800;"
        " color: Theme.background\n CategoryManager { anchors.fill: parent; liveModel: benchModel } }",
        QUrl(QStringLiteral("file:///bench.qml")));
    auto* window = qobject_cast<QQuickWindow*>(component.create());
    if (!window) {
        for (const QQmlError& e : component.errors())
            std::fprintf(stderr, "%s\n", qPrintable(e.toString()));
        return 1;
    }
    auto* list = window->findChild<QQuickItem*>(QStringLiteral("categoryRows"));
    if (!list) {
        std::fprintf(stderr, "no category list in the page\n");
        return 1;
    }
    std::printf("rows: %d (2000 categories, 40 group headings)\n", model.rowCount());

    std::vector<double> frames, work;
    QElapsedTimer clock;
    qint64 lastSwap = -1, syncAt = 0;
    bool measuring = false;
    // A direct connection stamps the time on the thread that emits the signal. With a threaded
    // render loop, a queued one would run only after synchronising had finished and let the GUI
    // thread go.
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window, [&] { syncAt = clock.nsecsElapsed(); },
        Qt::DirectConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (measuring) {
            if (lastSwap >= 0) frames.push_back(double(now - lastSwap) / 1e6);
            // Counts from the start of synchronising, so the idle wait between two frames stays
            // out of this figure.
            work.push_back(double(now - syncAt) / 1e6);
        }
        lastSwap = now;
    });

    // 24 px a frame (a brisk wheel scroll), down to the end and back up: each step is taken once
    // the previous frame is on screen.
    int direction = 1, trips = 0;
    // The steps drive themselves: a new contentY makes the scene dirty, the frame that follows is
    // swapped, and that swap queues the next step.
    const auto stepOnce = [&] {
        if (!measuring) return;
        // Read afresh at each step, as a ListView only estimates its content height from the rows
        // it has created so far.
        const qreal max = list->property("contentHeight").toReal() - list->height();
        qreal y = list->property("contentY").toReal() + 24 * direction;
        // From contentY 0 the first step gives 24, so the top doesn't count as a turn at the
        // start. The bottom is the first trip and the return to 0 the second, which ends the run.
        if (y >= max || y <= 0) {
            y = std::clamp(y, 0.0, max);
            direction = -direction;
            if (++trips == 2) {
                measuring = false;
                QTimer::singleShot(50, &app, &QCoreApplication::quit);
            }
        }
        list->setProperty("contentY", y);
    };
    QObject::connect(window, &QQuickWindow::frameSwapped, window, stepOnce, Qt::QueuedConnection);
    // An idle scene swaps no frames, so the first step is made by hand once the window has had
    // time to settle.
    QTimer::singleShot(800, window, [&] {
        clock.start();
        measuring = true;
        stepOnce();
    });
    app.exec();
    report("category manager scroll, frame to frame", frames);
    report("category manager scroll, render work per frame", work);
    return 0;
}
