// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// Posters over loopback HTTP: GET /p/N.png answers a 600×900 PNG drawn for N (a few shades, so
// that decoding costs what a real poster costs); GET /hold/N.png answers the same only on
// releaseHeld(), so that a client can give up meanwhile; GET /noise/N.png a 300×300 PNG of noise
// drawn for N (about 260 KB, for filling caches); GET /drip/N.png a header without a length, then
// one byte every dripMs; GET /endless/N.png a header without a length, then bytes as fast as the
// client takes them, for ever; any other path answers 404. Counts requests, the held and dripping
// connections still open and the bytes of endless bodies sent.
class PosterServer : public QTcpServer {
public:
    explicit PosterServer(int dripMs = 2000)
        : dripMs_(dripMs) {
        listen(QHostAddress::LocalHost);
        for (int i = 0; i < 6; ++i) {
            QImage image(600, 900, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 60, 120, 140));
            QPainter p(&image);
            p.fillRect(40, 600, 520, 240, QColor::fromHsv(i * 60, 60, 230));
            p.end();
            QBuffer buffer(&pngs_[i]);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                // Tied to the server, not the socket: the sockets outlive the server's fields
                // while the server is destroyed, and must not reach them then.
                connect(s, &QTcpSocket::disconnected, this, [this, s] {
                    held_.removeAll(s);
                    dripping_.removeAll(s);
                    buffer_.remove(s);
                    s->deleteLater();
                });
                connect(s, &QTcpSocket::readyRead, this, [this, s] { answer(s); });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    int requests() const { return requests_; }
    int held() const { return int(held_.size()); }
    int dripping() const { return int(dripping_.size()); }
    qint64 endlessBytes() const { return endlessBytes_; }
    void releaseHeld() {
        const auto held = held_;
        held_.clear();
        for (QTcpSocket* s : held)
            reply(s, "200 OK", pngs_[0]);
    }

private:
    void answer(QTcpSocket* s) {
        buffer_[s] += s->readAll();
        QByteArray& in = buffer_[s];
        qsizetype end;
        while ((end = in.indexOf("\r\n\r\n")) >= 0) {
            const QByteArray head = in.left(end);
            in.remove(0, end + 4);
            const QList<QByteArray> first = head.split('\n').value(0).split(' ');
            const QByteArray path = first.value(1);
            ++requests_;
            if (path.startsWith("/hold/")) {
                held_.append(s);
                return;
            }
            if (path.startsWith("/drip/")) return drip(s);
            if (path.startsWith("/endless/")) return endless(s);
            if (path.startsWith("/noise/")) return reply(s, "200 OK", noise(path.mid(7).toInt()));
            if (path.startsWith("/p/") && path.endsWith(".png"))
                reply(s, "200 OK", pngs_[path.mid(3, path.size() - 7).toInt() % 6]);
            else
                reply(s, "404 Not Found", {});
            return;
        }
    }
    static void reply(QTcpSocket* s, const QByteArray& status, const QByteArray& body) {
        s->write("HTTP/1.1 " + status +
                 "\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
        s->disconnectFromHost();
    }
    static QByteArray lengthless() {
        return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n";
    }
    void drip(QTcpSocket* s) {
        s->write(lengthless());
        dripping_.append(s);
        auto* timer = new QTimer(s);
        connect(timer, &QTimer::timeout, s, [s] { s->write("x"); });
        timer->start(dripMs_);
    }
    void endless(QTcpSocket* s) {
        s->write(lengthless());
        const QByteArray piece(64 * 1024, '\x5a');
        auto feed = [this, s, piece] {
            while (s->state() == QAbstractSocket::ConnectedState && s->bytesToWrite() < 1024 * 1024) {
                s->write(piece);
                endlessBytes_ += piece.size();
            }
        };
        connect(s, &QIODevice::bytesWritten, s, feed);
        feed();
    }
    static QByteArray noise(int n) {
        QImage image(300, 300, QImage::Format_RGB32);
        quint32 x = 2654435761u * quint32(n + 1);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int i = 0; i < image.width(); ++i) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                line[i] = 0xFF000000u | (x & 0xFFFFFFu);
            }
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    const int dripMs_;
    QList<QTcpSocket*> dripping_;
    qint64 endlessBytes_ = 0;
    QByteArray pngs_[6];
    QHash<QTcpSocket*, QByteArray> buffer_;
    QList<QTcpSocket*> held_;
    int requests_ = 0;
};
