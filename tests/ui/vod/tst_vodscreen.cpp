// SPDX-License-Identifier: GPL-3.0-or-later
// The movies tab in a real window (xcb under the test X server): the grid's cells laid out by the
// view model, keyboard travel through grid, category bar and sheet, posters from loopback HTTP
// with the placeholder for a missing one. Saves vod-browser.png for a look.
#include "cachehome.h"
#include "imagecache.h"
#include "posterserver.h"
#include "vodbrowsermodel.h"
#include "vodcorpus.h"
#include "vodfeed.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmor::ui;

namespace {
QQuickItem* findPoster(QQuickItem* item) {
    if (!item) return nullptr;
    if (QByteArray(item->metaObject()->className()).startsWith("PosterImage")) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findPoster(child)) return found;
    return nullptr;
}
} // namespace

class TestVodScreen : public QObject {
    Q_OBJECT
    PosterServer posters_;
    VodFeed feed_{nullptr};
    QQmlEngine engine_;
    QQuickWindow* window_ = nullptr;
    QQuickItem* grid_ = nullptr;
    VodBrowserModel* model_ = nullptr;

    QQuickItem* cell(int i) {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(grid_, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
        return item;
    }
    QQuickItem* focused() { return window_->activeFocusItem(); }
    static bool inside(QQuickItem* item, QQuickItem* page) {
        for (; item; item = item->parentItem())
            if (item == page) return true;
        return false;
    }
    QQuickItem* card(int i) {
        QQuickItem* c = cell(i);
        for (QQuickItem* child : c ? c->childItems() : QList<QQuickItem*>{})
            if (QByteArray(child->metaObject()->className()).startsWith("PosterCard")) return child;
        return nullptr;
    }
    static bool reportedShowing(QQuickItem* item) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
        return iface && !iface->state().invisible;
    }

    // Other tests' windows share the display, which has no window manager: one of them may take the
    // keyboard at any time, and keys then reach no item here. Take it back before keys.
    bool takeKeyboard() {
        // Asked again while waiting: another window may have taken it back meanwhile.
        return QTest::qWaitFor([this] {
            if (!window_->isActive()) window_->requestActivate();
            return window_->isActive();
        });
    }

    // Each key only once the window has the keyboard: the tests of a run share one display with no
    // window manager, and a key sent to a window that lost it is dropped.
    template <class Key> bool press(Key key) {
        if (!takeKeyboard()) return false;
        QTest::keyClick(window_, key);
        return true;
    }

private Q_SLOTS:
    void initTestCase() {
        feed_.setSnapshot(vodCorpus(120, posters_.base()));
        VodFeed::setShared(&feed_);
        ImageCache::install(&engine_);
        engine_.addImportPath(QString::fromLocal8Bit(qgetenv("VELMOR_BUILD_DIR")) +
                              QStringLiteral("/bin/data"));
        QQmlComponent component(&engine_);
        component.setData("import QtQuick\nimport Velmor\nWindow { width: 1280; height: 800; visible: true;"
                          " color: Theme.background\n VodBrowser { anchors.fill: parent; focus: true } }",
                          QUrl());
        window_ = qobject_cast<QQuickWindow*>(component.create());
        QVERIFY2(window_, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(window_));
        QVERIFY(takeKeyboard());
        grid_ = window_->findChild<QQuickItem*>(QStringLiteral("vodGrid"));
        QVERIFY(grid_);
        model_ = qobject_cast<VodBrowserModel*>(grid_->property("model").value<QObject*>());
        QVERIFY(model_);
        QTRY_COMPARE(grid_->property("count").toInt(), 120);
    }

    void cellsFollowTheModel() {
        QCOMPARE(model_->columns(), 8); // 1280 − 32 px of margins
        QQuickItem* first = cell(0);
        QQuickItem* eighth = cell(7);
        QQuickItem* ninth = cell(8);
        QVERIFY(first && eighth && ninth);
        // Where the cells stand in the grid (a cell's own parent may be its row).
        const auto at = [this](QQuickItem* c) { return c->mapToItem(grid_, QPointF(0, 0)); };
        QCOMPARE(at(eighth).y(), at(first).y());
        QVERIFY(at(ninth).y() > at(first).y());
        QCOMPARE(at(ninth).x(), at(first).x());
        // The last column ends at the right margin.
        const QPointF end = eighth->mapToItem(window_->contentItem(), QPointF(model_->cellWidth(), 0));
        QVERIFY(qAbs(end.x() - (1280 - 16)) < 1.0);
    }

    void postersAndPlaceholder() {
        QQuickItem* loaded = findPoster(cell(0));
        QQuickItem* missing = findPoster(cell(6)); // every 7th address answers 404
        QVERIFY(loaded && missing);
        QTRY_VERIFY(loaded->property("ready").toBool());
        // The second row loads too: requests do not stall after the first few connections.
        QTRY_VERIFY(findPoster(cell(15))->property("ready").toBool());
        QVERIFY(!missing->property("ready").toBool());
        const QString out =
            QString::fromLocal8Bit(qgetenv("VELMOR_BUILD_DIR")) + QStringLiteral("/vod-browser.png");
        QVERIFY(window_->grabWindow().save(out));
    }

    // Opens the detail page of a card as a click would (keys may go to another test's window);
    // returns the page once its play button has the focus.
    QQuickItem* openDetail(int i) {
        QMetaObject::invokeMethod(grid_, "forceActiveFocus");
        grid_->setProperty("currentIndex", i);
        model_->open(i);
        if (!QTest::qWaitFor([this] { return focused() && focused()->objectName() == QStringLiteral("playButton"); }))
            return nullptr;
        QQuickItem* page = focused();
        while (page && !QByteArray(page->metaObject()->className()).startsWith("VodDetail"))
            page = page->parentItem();
        return page;
    }
    bool closeDetail(QQuickItem* page) {
        QMetaObject::invokeMethod(page, "closeRequested");
        return QTest::qWaitFor([this] { return grid_->hasActiveFocus(); });
    }

    // A right-click on the detail page over a poster underneath opens no menu for that poster.
    void detailPageTakesThePointer() {
        QObject* menu = window_->findChild<QObject*>(QStringLiteral("posterMenu"));
        QVERIFY(menu);
        QQuickItem* page = openDetail(10);
        QVERIFY(page);
        // Over every poster of the first two rows: the page has nothing there but its background
        // or text.
        for (int i = 0; i < 16; ++i) {
            const QPointF at = cell(i)->mapToScene(QPointF(cell(i)->width() / 2, cell(i)->height() / 3));
            QTest::mouseClick(window_, Qt::RightButton, {}, at.toPoint());
        }
        QTest::qWait(100);
        QCOMPARE(menu->property("title").toString(), QString());
        QVERIFY(closeDetail(page));
        grid_->setProperty("currentIndex", 0);
    }

    // While the detail page is open Tab and Shift+Tab stay on it and the cards behind it are not
    // reported as showing; closing it gives the focus to the card that opened it.
    void detailPageHoldsTheFocus() {
        QQuickItem* opener = card(10);
        QVERIFY(opener && reportedShowing(opener));
        QQuickItem* page = openDetail(10);
        QVERIFY(page);
        QVERIFY(!reportedShowing(opener));
        QVERIFY(!reportedShowing(grid_));
        for (const auto key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            for (int i = 0; i < 10; ++i) {
                QVERIFY(press(key));
                QVERIFY2(inside(focused(), page),
                         qPrintable(QStringLiteral("%1 reached %2 behind the page")
                                        .arg(key == Qt::Key_Tab ? QStringLiteral("Tab") : QStringLiteral("Shift+Tab"),
                                             QString::fromLatin1(focused()->metaObject()->className()))));
            }
        }
        QVERIFY(closeDetail(page));
        QCOMPARE(grid_->property("currentIndex").toInt(), 10);
        QVERIFY(card(10)->hasActiveFocus());
        QVERIFY(reportedShowing(card(10)));
        grid_->setProperty("currentIndex", 0);
    }

    // A detail page opened from the search results gives the focus back to the results, on the
    // card that opened it.
    void detailFromResultsReturnsThere() {
        model_->setSearchText(QStringLiteral("Şafak"));
        auto* results = window_->findChild<QQuickItem*>(QStringLiteral("vodResults"));
        QVERIFY(results);
        QTRY_VERIFY(results->isVisible() && results->property("count").toInt() > 2);
        QMetaObject::invokeMethod(results, "forceActiveFocus");
        results->setProperty("currentIndex", 2);
        model_->open(2);
        QTRY_VERIFY(focused() && focused()->objectName() == QStringLiteral("playButton"));
        QQuickItem* page = focused();
        while (page && !QByteArray(page->metaObject()->className()).startsWith("VodDetail"))
            page = page->parentItem();
        QVERIFY(page);
        QMetaObject::invokeMethod(page, "closeRequested");
        QTRY_VERIFY(results->hasActiveFocus());
        QCOMPARE(results->property("currentIndex").toInt(), 2);
        model_->cancelSearch();
        QMetaObject::invokeMethod(grid_, "forceActiveFocus");
        QTRY_VERIFY(grid_->isVisible() && grid_->hasActiveFocus());
    }

    // The sort dialog by keyboard: it opens on the current order, Tab reaches every order and
    // Return on one chooses it.
    void sortDialogByKeyboard() {
        // Keys go to this window only while it has the keyboard; no focus reads as no text.
        QVERIFY(takeKeyboard());
        const auto focusedText = [this] {
            QQuickItem* f = focused();
            return f ? f->property("text").toString() : QString();
        };
        QObject* dialog = window_->findChild<QObject*>(QStringLiteral("sortDialog"));
        QVERIFY(dialog);
        model_->chooseSort(model_->sortOptions().at(1).toMap().value("key").toString());
        const QString current = model_->sortOptions().at(1).toMap().value("label").toString();
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTRY_COMPARE(focusedText(), current);
        QStringList reached;
        for (int i = 0; i < model_->sortOptions().size() + 1; ++i) {
            reached << focusedText();
            QVERIFY(press(Qt::Key_Tab));
        }
        for (const QVariant& option : model_->sortOptions())
            QVERIFY2(reached.contains(option.toMap().value("label").toString()), qPrintable(reached.join(" | ")));
        while (focusedText() != model_->sortOptions().at(0).toMap().value("label").toString())
            QVERIFY(press(Qt::Key_Tab));
        QVERIFY(press(Qt::Key_Return));
        QTRY_VERIFY(!dialog->property("opened").toBool());
        QCOMPARE(model_->sortMode(), model_->sortOptions().at(0).toMap().value("key").toString());
        QTRY_VERIFY(grid_->hasActiveFocus());
    }

    void keyboard() {
        QVERIFY(takeKeyboard());
        QTRY_VERIFY(grid_->hasActiveFocus());
        QVERIFY(press(Qt::Key_Right));
        QCOMPARE(grid_->property("currentIndex").toInt(), 1);
        QVERIFY(press(Qt::Key_Down));
        QCOMPARE(grid_->property("currentIndex").toInt(), 9);
        QSignalSpy opened(model_, &VodBrowserModel::openMovie);
        QVERIFY(press(Qt::Key_Return));
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).toString(), model_->itemId(9));
        // The detail page opens over the tab with the focus on its play button; Escape closes it
        // and the grid has the focus again.
        QTRY_COMPARE(focused()->objectName(), QStringLiteral("playButton"));
        QCOMPARE(focused()->property("text").toString(), QStringLiteral("İzle"));
        QTest::qWait(100);
        QVERIFY(window_->grabWindow().save(QString::fromLocal8Bit(qgetenv("VELMOR_BUILD_DIR")) +
                                           QStringLiteral("/vod-detail.png")));
        QVERIFY(takeKeyboard());
        QVERIFY(press(Qt::Key_Escape));
        QTRY_VERIFY(grid_->hasActiveFocus());
        QCOMPARE(grid_->property("currentIndex").toInt(), 9);
        // Up from the first row reaches the category pill, Return opens the sheet, a search
        // there and Return on the first category selects it.
        QVERIFY(takeKeyboard());
        QVERIFY(press(Qt::Key_Up));
        QVERIFY(press(Qt::Key_Up));
        QCOMPARE(focused()->objectName(), QStringLiteral("categoryPill"));
        QVERIFY(press(Qt::Key_Return));
        QTRY_VERIFY(focused() && QByteArray(focused()->metaObject()->className()).contains("TextField"));
        for (const QChar c : QStringLiteral("kategori 3"))
            QVERIFY(press(c.toLatin1()));
        QVERIFY(press(Qt::Key_Down));
        QVERIFY(press(Qt::Key_Return));
        QTRY_COMPARE(model_->selectedId(), QStringLiteral("3"));
        QCOMPARE(model_->selectionLabel(), QStringLiteral("TR · Kategori 3"));
        QCOMPARE(grid_->property("count").toInt(), 3);
    }

    void cleanupTestCase() { delete window_; }
};

int main(int argc, char** argv) {
    return velmor::test::runWithOwnCacheHome<TestVodScreen>(argc, argv);
}
#include "tst_vodscreen.moc"
