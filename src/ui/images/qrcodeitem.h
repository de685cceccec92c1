// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace velmor::ui {

// The modules of one QR code (libqrencode, error correction M), row by row; true is dark.
struct QrMatrix {
    int size = 0;
    std::vector<bool> dark;
    static QrMatrix encode(const QString& text);
    bool at(int x, int y) const { return dark[std::size_t(y) * std::size_t(size) + std::size_t(x)]; }
};

// Draws `text` as a QR code filling the item, dark modules on a transparent ground.
class QrCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(QrCode)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(int modules READ modules NOTIFY textChanged)
public:
    explicit QrCodeItem(QQuickItem* parent = nullptr);
    QString text() const { return text_; }
    void setText(const QString& text);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    int modules() const { return matrix_.size; }
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void textChanged();
    void colorChanged();

private:
    QString text_;
    QColor color_{Qt::black};
    QrMatrix matrix_;
};

} // namespace velmor::ui
