#include "PortalRequest.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusObjectPath>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace {

constexpr QLatin1StringView RequestInterface {"org.freedesktop.portal.Request"};

} // namespace

PortalRequest::PortalRequest(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
}

QString PortalRequest::newToken()
{
    static int counter = 0;
    return u"mevra%1"_s.arg(++counter);
}

QVariant PortalRequest::property(const QDBusConnection &bus, const QString &interface, const QString &name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(Service, Path, u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get.setArguments({interface, name});
    // The portal may be started on demand for this call.
    const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

void PortalRequest::closeSession(const QDBusConnection &bus, const QString &session)
{
    const QDBusMessage close = QDBusMessage::createMethodCall(Service, session,
                                                              u"org.freedesktop.portal.Session"_s, u"Close"_s);
    bus.call(close, QDBus::NoBlock);
}

PortalRequest *PortalRequest::call(const QDBusConnection &bus, const QString &interface, const QString &method,
                                   QVariantList arguments, QObject *parent)
{
    auto *request = new PortalRequest(bus, parent);
    const QString token = newToken();
    QVariantMap options = arguments.isEmpty() ? QVariantMap() : arguments.takeLast().toMap();
    options.insert(u"handle_token"_s, token);
    arguments.append(options);

    // The Request's path is known before the call: the caller's unique name without its colon, dots
    // made underscores, then the token.
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    request->listen(u"%1/request/%2/%3"_s.arg(Path, sender, token));

    QDBusMessage message = QDBusMessage::createMethodCall(Service, Path, interface, method);
    message.setArguments(arguments);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), request);
    connect(watcher, &QDBusPendingCallWatcher::finished, request, [request](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *call;
        if (reply.isError())
            return request->finish(Outcome::Failed, {}, reply.error().message());
        // Portals older than the handle token answer on a path of their own choosing.
        if (const QString path = reply.value().path(); path != request->m_path && !request->m_finished) {
            request->stopListening();
            request->listen(path);
        }
    });
    return request;
}

void PortalRequest::listen(const QString &path)
{
    m_path = path;
    m_bus.connect(Service, m_path, RequestInterface, u"Response"_s, this, SLOT(response(uint, QVariantMap)));
}

void PortalRequest::stopListening()
{
    m_bus.disconnect(Service, m_path, RequestInterface, u"Response"_s, this, SLOT(response(uint, QVariantMap)));
}

void PortalRequest::response(uint response, const QVariantMap &results)
{
    switch (response) {
    case 0:
        return finish(Outcome::Success, results, {});
    case 1:
        return finish(Outcome::Cancelled, results, {});
    default:
        return finish(Outcome::Failed, results, {});
    }
}

void PortalRequest::finish(Outcome outcome, const QVariantMap &results, const QString &error)
{
    if (m_finished)
        return;
    m_finished = true;
    stopListening();
    Q_EMIT finished(outcome, results, error);
    deleteLater();
}
