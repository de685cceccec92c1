// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>

// Posters over loopback HTTP: GET /p/N.png answers a 600×900 PNG drawn for N (a few shades, so
// that decoding costs what a real poster costs); GET /hold/N.png answers the same only on
// releaseHeld(), so that a client can give up meanwhile; any other path answers 404. Counts
// requests, and the held connections still open.
class PosterServer : public QTcpServer {
public:
    PosterServer() {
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
    QByteArray pngs_[6];
    QHash<QTcpSocket*, QByteArray> buffer_;
    QList<QTcpSocket*> held_;
    int requests_ = 0;
};
