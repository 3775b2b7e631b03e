#include "SingleInstance.h"

#include "LocalPeer.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

using namespace Qt::StringLiterals;

namespace {

constexpr QByteArrayView ShowLine = "show\n";
constexpr QByteArrayView PickerLine = "picker\n";
constexpr QByteArrayView TakenLine = "ok\n";
constexpr qint64 LongestLine = 16;

} // namespace

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent)
    : QObject(parent)
    , m_path(serverPath(dataFolder))
    , m_lock(m_path + u".lock"_s)
{
    // A lock is stale only when its process is gone, never by its age: a copy may run for months.
    m_lock.setStaleLockTime(0);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverPath(const QString &dataFolder)
{
    const QFileInfo folder(dataFolder);
    const QString canonical
        = folder.canonicalFilePath().isEmpty() ? folder.absoluteFilePath() : folder.canonicalFilePath();
    const QByteArray hash
        = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    // The user's runtime folder (XDG_RUNTIME_DIR, or one the toolkit makes for the user alone) is
    // open to its owner only; a socket's path must stay under about a hundred bytes.
    QString folderPath = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folderPath.isEmpty())
        folderPath = QDir::tempPath();
    return folderPath + u"/mevra-"_s + QString::fromLatin1(hash);
}

bool SingleInstance::claim()
{
    if (!m_lock.tryLock(0))
        return m_lock.error() != QLockFile::LockFailedError;
    QLocalServer::removeServer(m_path); // left by a copy that crashed
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.listen(m_path);
    return true;
}

bool SingleInstance::ask(Request request, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running copy may have taken the lock a moment ago and not be listening yet.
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
    socket.write(request == Request::OpenPicker ? PickerLine.toByteArray() : ShowLine.toByteArray());
    QByteArray reply;
    while (!reply.endsWith('\n') && socket.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1))))
        reply += socket.read(LongestLine);
    return reply == TakenLine;
}

void SingleInstance::answer()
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
            if (line == ShowLine || line == PickerLine) {
                socket->write(TakenLine.toByteArray());
                socket->flush();
                Q_EMIT requested(line == PickerLine ? Request::OpenPicker : Request::ShowWindow);
            }
            socket->disconnectFromServer();
        });
    }
}
