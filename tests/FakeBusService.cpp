#include "FakeBusService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QThread>

using namespace Qt::StringLiterals;

FakeBusService::FakeBusService(const QString &templateFile, const QString &busName, const QString &objectPath,
                               const QString &parameters)
    : m_busName(busName)
    , m_objectPath(objectPath)
{
    QStringList arguments {u"-m"_s, u"dbusmock"_s, u"--template"_s, templateFile};
    if (!parameters.isEmpty())
        arguments << u"--parameters"_s << parameters;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(QStringLiteral(LORVO_DBUSMOCK_PYTHON), arguments);
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        if (bus && bus->isServiceRegistered(busName)) {
            m_running = true;
            return;
        }
        QThread::msleep(20);
    }
}

FakeBusService::~FakeBusService()
{
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    // The name goes with the process; the next test may start its own service under it at once.
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    const QDeadlineTimer deadline(5000);
    while (bus && !deadline.hasExpired() && bus->isServiceRegistered(m_busName))
        QThread::msleep(20);
}

QDBusMessage FakeBusService::call(const QString &method, const QVariantList &arguments) const
{
    QDBusMessage message
        = QDBusMessage::createMethodCall(m_busName, m_objectPath, u"org.freedesktop.DBus.Mock"_s, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
}

QStringList FakeBusService::takeLog() const
{
    const QDBusMessage reply = call(u"TakeLog"_s);
    return reply.arguments().isEmpty() ? QStringList() : reply.arguments().constFirst().toStringList();
}
