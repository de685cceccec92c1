// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace velmor::ui {

class VodBrowserModel;

// One grid card's fields, read in C++ from the browser model at an index. A card reused for
// another index reads its new row here, and only the fields that differ notify: no script object
// per card per reuse, so scrolling a large grid leaves nothing for the script heap to collect.
// UI thread only.
class VodCell : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmor::ui::VodBrowserModel* browser READ browser WRITE setBrowser NOTIFY browserChanged)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(QString itemId READ itemId NOTIFY itemIdChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged)
    Q_PROPERTY(QString image READ image NOTIFY imageChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool favorite READ favorite NOTIFY favoriteChanged)

public:
    explicit VodCell(QObject* parent = nullptr);

    VodBrowserModel* browser() const { return browser_; }
    void setBrowser(VodBrowserModel* browser);
    int index() const { return index_; }
    void setIndex(int index);
    QString itemId() const { return itemId_; }
    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }
    QString image() const { return image_; }
    double progress() const { return progress_; }
    bool favorite() const { return favorite_; }

Q_SIGNALS:
    void browserChanged();
    void indexChanged();
    void itemIdChanged();
    void titleChanged();
    void subtitleChanged();
    void imageChanged();
    void progressChanged();
    void favoriteChanged();

private:
    void reload();

    QPointer<VodBrowserModel> browser_;
    QMetaObject::Connection revision_;
    int index_ = -1;
    QString itemId_;
    QString title_;
    QString subtitle_;
    QString image_;
    double progress_ = 0;
    bool favorite_ = false;
};

} // namespace velmor::ui
