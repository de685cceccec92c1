// SPDX-License-Identifier: GPL-3.0-or-later
// A held Down or Up over the live screen's channel list in a real window: repeats that come faster
// than frames move the list by all of them in the next frame, and nothing moves after the release.
#include "catalogindex.h"
#include "livecorpus.h"
#include "livesource.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace velmor;

namespace {

// Walks childItems(), the visual tree, depth first and returns the first match, or null for a null
// root or no match.
QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}

// sendEvent() delivers before it returns, so row() read on the next line already reflects the key.
// No event loop turn happens in between, which lets a run of calls arrive without a frame.
void send(QQuickWindow* window, QEvent::Type type, int key, bool autoRepeat) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QGuiApplication::sendEvent(window, &event);
}

} // namespace

// One window serves all data rows, so each row sets its own focus and start index instead of
// relying on what the previous one left.
class TestHeldKeys : public QObject {
    Q_OBJECT
    std::unique_ptr<CatalogIndex> index_;
    // Parented to the test object, so it outlives the window, which cleanupTestCase() deletes
    // first.
    QQmlEngine* engine_ = nullptr;
    QQuickWindow* window_ = nullptr;
    // Owned by the window's item tree; valid only between initTestCase() and cleanupTestCase().
    QQuickItem* list_ = nullptr;

    int row() const { return list_->property("currentIndex").toInt(); }

private Q_SLOTS:
    void initTestCase() {
        index_ = std::make_unique<CatalogIndex>();
        auto catalog = test::liveCorpus(5000);
        CatalogIndex::prepare(*catalog);
        index_->setCatalog(catalog, CatalogIndex::Selection::all);
        index_->setShowAdult(true);
        ui::LiveSource::setFallback(index_.get(), {});
        engine_ = new QQmlEngine(this);
        engine_->addImportPath(QStringLiteral(VELMOR_QML_DIR));
        QQmlComponent component(engine_);
        component.setData(
            "import QtQuick\nimport Velmor\nWindow {\n visible: true\n width: 1280\n height: 800\n"
            " LiveScreen { objectName: \"live\"; anchors.fill: parent; focus: true; active: true }\n}\n",
            QUrl::fromLocalFile(QStringLiteral("/tst_heldkeys.qml")));
        window_ = qobject_cast<QQuickWindow*>(component.create());
        QVERIFY2(window_, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(window_));
        // Assigns inside the condition, so each retry searches again until the list exists.
        QTRY_VERIFY((list_ = findItem(window_->contentItem(), QStringLiteral("liveChannels"))));
        // The rows below start as far down as index 300, so the list must be well filled first.
        QTRY_VERIFY(list_->property("count").toInt() > 1000);
    }
    void cleanupTestCase() { delete window_; }

    void heldArrow_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("repeats");
        QTest::addColumn<bool>("releaseAtOnce"); // let go before the next frame
        QTest::addColumn<int>("expected");
        // One press plus 40 repeats from row 0 gives 41.
        QTest::newRow("down, a frame, then release") << int(Qt::Key_Down) << 0 << 40 << false << 41;
        QTest::newRow("down, released before a frame") << int(Qt::Key_Down) << 0 << 25 << true << 26;
        // 300 less one press less 120 repeats gives 179.
        QTest::newRow("up from far down") << int(Qt::Key_Up) << 300 << 120 << false << 179;
        // 6001 steps overrun the 5000 channels; -1 stands for the last row, whose index is read
        // from the list at run time.
        QTest::newRow("down stops at the end") << int(Qt::Key_Down) << 0 << 6000 << false << -1;
    }
    void heldArrow() {
        QFETCH(int, key);
        QFETCH(int, start);
        QFETCH(int, repeats);
        QFETCH(bool, releaseAtOnce);
        QFETCH(int, expected);
        if (expected < 0) expected = list_->property("count").toInt() - 1;
        list_->forceActiveFocus();
        if (!window_->isActive()) window_->requestActivate();
        // Key events sent to the window go on to its focused item, so both conditions must hold
        // before the first press.
        QTRY_VERIFY(window_->isActive() && list_->hasActiveFocus());
        list_->setProperty("currentIndex", start);
        QTest::qWait(50);

        // The first press moves at once, as ever.
        send(window_, QEvent::KeyPress, key, false);
        QCOMPARE(row(), start + (key == Qt::Key_Down ? 1 : -1));
        // Repeats sent with no frame between them: counted, not moved yet.
        for (int i = 0; i < repeats; ++i) {
            // A repeat is a release and press pair, both flagged as auto-repeat; this release must
            // not count as letting go.
            send(window_, QEvent::KeyRelease, key, true);
            send(window_, QEvent::KeyPress, key, true);
        }
        QCOMPARE(row(), start + (key == Qt::Key_Down ? 1 : -1));
        if (!releaseAtOnce) {
            // wait() runs the event loop, which lets the pending repeats reach a frame.
            QSignalSpy frame(window_, &QQuickWindow::afterAnimating);
            QVERIFY(frame.wait(2000));
            QCOMPARE(row(), expected);
        }
        // When released at once, no frame has run, so the release itself must apply the pending
        // repeats: 1 + 25 = 26.
        send(window_, QEvent::KeyRelease, key, false);
        QCOMPARE(row(), expected);
        // Nothing moves after the release; the current row is in view.
        QTest::qWait(300);
        QCOMPARE(row(), expected);
        auto* current = list_->property("currentItem").value<QQuickItem*>();
        QVERIFY(current);
        // The row's y is in content coordinates; subtracting contentY gives its place in the view,
        // with one pixel allowed for rounding.
        const qreal y = current->y() - list_->property("contentY").toReal();
        QVERIFY2(y >= -1 && y + current->height() <= list_->height() + 1, qPrintable(QString::number(y)));
    }
};

QTEST_MAIN(TestHeldKeys)
#include "tst_heldkeys.moc"
