#include "LocalSocketChannel.h"

#include "LocalPeer.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

namespace {

constexpr QByteArrayView TakenLine = "ok\n";
constexpr qint64 LongestLine = 16;

} // namespace

LocalSocketChannel::LocalSocketChannel(QString path, QObject *parent)
    : InstanceChannel(parent)
    , m_path(std::move(path))
{
    connect(&m_server, &QLocalServer::newConnection, this, &LocalSocketChannel::answer);
}

void LocalSocketChannel::listen(Handler handler)
{
    m_handler = std::move(handler);
    QLocalServer::removeServer(m_path); // left by a copy that crashed
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.listen(m_path);
}

bool LocalSocketChannel::send(QByteArrayView request, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running copy may have taken its lock a moment ago and not be listening yet.
    for (;;) {
        socket.connectToServer(m_path);
        if (socket.waitForConnected(int(qMax<qint64>(deadline.remainingTime(), 1))))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    if (!LocalPeer::isSameUser(socket.socketDescriptor()))
        return false;
    socket.write(request.toByteArray() + '\n');
    QByteArray reply;
    while (!reply.endsWith('\n') && socket.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1))))
        reply += socket.read(LongestLine);
    return reply == TakenLine;
}

void LocalSocketChannel::answer()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!LocalPeer::isSameUser(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray line = socket->peek(LongestLine);
            if (!line.contains('\n') && line.size() < LongestLine)
                return; // the rest is still on its way
            socket->readAll();
            if (line.endsWith('\n') && m_handler && m_handler(QByteArrayView(line).chopped(1))) {
                socket->write(TakenLine.toByteArray());
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}
