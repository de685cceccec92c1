// SPDX-License-Identifier: GPL-3.0-or-later
#include "qrcodeitem.h"

#include <QPainter>
#include <qrencode.h>

namespace velmor::ui {

// Turns a text into a square grid of dark and light modules and paints the dark ones as filled
// squares. The text is encoded once, when it changes, and the grid is kept, so a repaint or a new
// colour reuses it. An empty text or a failed encoding leaves the size at 0, for which nothing is
// painted.
QrMatrix QrMatrix::encode(const QString& text) {
    QrMatrix m;
    if (text.isEmpty()) return m;
    const QByteArray utf8 = text.toUtf8();
    QRcode* code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code) return m;
    m.size = code->width;
    m.dark.resize(std::size_t(m.size) * std::size_t(m.size));
    // Only the lowest bit of a libqrencode byte says dark or light; the higher bits describe the
    // module's role and must be masked off.
    for (std::size_t i = 0; i < m.dark.size(); ++i)
        m.dark[i] = (code->data[i] & 1) != 0;
    QRcode_free(code);
    return m;
}

QrCodeItem::QrCodeItem(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(false);
}

void QrCodeItem::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    // Encoded before the signal, because modules is announced by textChanged too and must already
    // be the new count.
    matrix_ = QrMatrix::encode(text);
    Q_EMIT textChanged();
    update();
}

void QrCodeItem::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    Q_EMIT colorChanged();
    update();
}

void QrCodeItem::paint(QPainter* painter) {
    if (matrix_.size == 0) return;
    // Whole pixels per module keep the edges sharp; the code is centred in what is left.
    const qreal side = std::min(width(), height());
    // A 200 by 200 item with 29 modules gets cells of 6 pixels, 174 drawn and a margin of 13. The
    // lower bound of 1 keeps a cell from shrinking to nothing.
    const int cell = std::max(1, int(side / matrix_.size));
    const int drawn = cell * matrix_.size;
    const int left = int((width() - drawn) / 2);
    const int top = int((height() - drawn) / 2);
    for (int y = 0; y < matrix_.size; ++y)
        for (int x = 0; x < matrix_.size; ++x)
            if (matrix_.at(x, y)) painter->fillRect(left + x * cell, top + y * cell, cell, cell, color_);
}

} // namespace velmor::ui
