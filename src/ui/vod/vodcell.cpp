// SPDX-License-Identifier: GPL-3.0-or-later
#include "vodcell.h"

#include "vodbrowsermodel.h"

namespace velmor::ui {

namespace {

// The field is written before its signal goes out, so a slot that calls the getter sees the new
// value. An equal value returns early: going from a row at 0.4 progress to another at 0.4 emits
// nothing.
template <typename T, typename Signal> void assign(VodCell* cell, T& field, T value, Signal changed) {
    if (field == value) return;
    field = std::move(value);
    Q_EMIT(cell->*changed)();
}

} // namespace

VodCell::VodCell(QObject* parent)
    : QObject(parent) {}

void VodCell::setBrowser(VodBrowserModel* browser) {
    if (browser_ == browser) return;
    // On the first call the handle is still default-constructed and this does nothing. Later it
    // stops the previous model from reloading this cell.
    disconnect(revision_);
    browser_ = browser;
    // The revision grows with every reset, insertion, removal and data change of the rows.
    if (browser_) revision_ = connect(browser_, &VodBrowserModel::revisionChanged, this, &VodCell::reload);
    Q_EMIT browserChanged();
    reload();
}

void VodCell::setIndex(int index) {
    if (index_ == index) return;
    index_ = index;
    Q_EMIT indexChanged();
    reload();
}

void VodCell::reload() {
    // With 5 rows, index 4 is read, while -1 and 5 reset the strings to empty, progress to 0 and
    // favorite to false, so nothing of the old row stays.
    const bool valid = browser_ && index_ >= 0 && index_ < browser_->rowCount();
    const QModelIndex at = valid ? browser_->index(index_) : QModelIndex();
    const auto text = [&](int role) { return valid ? browser_->data(at, role).toString() : QString(); };
    assign(this, itemId_, text(VodBrowserModel::IdRole), &VodCell::itemIdChanged);
    assign(this, title_, text(VodBrowserModel::TitleRole), &VodCell::titleChanged);
    assign(this, subtitle_, text(VodBrowserModel::SubtitleRole), &VodCell::subtitleChanged);
    assign(this, image_, text(VodBrowserModel::ImageRole), &VodCell::imageChanged);
    assign(this, progress_, valid ? browser_->data(at, VodBrowserModel::ProgressRole).toDouble() : 0.0,
           &VodCell::progressChanged);
    assign(this, favorite_, valid && browser_->data(at, VodBrowserModel::FavoriteRole).toBool(),
           &VodCell::favoriteChanged);
}

} // namespace velmor::ui
