#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

/**
 * One call of a desktop portal method that answers later: the portal returns a Request object at
 * once and sends its Response when the desktop, or the user in its dialog, has decided. Listens on
 * the Request's path before the call, so that an answer given at once is not missed; reports once
 * and then deletes itself.
 */
class PortalRequest : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Success,
        Cancelled, // by the user
        Failed, // by the desktop, or the call itself failed
    };
    Q_ENUM(Outcome)

    static constexpr QLatin1StringView Service {"org.freedesktop.portal.Desktop"};
    static constexpr QLatin1StringView Path {"/org/freedesktop/portal/desktop"};

    /**
     * Calls `method` of the portal's `interface`. `arguments` end with the call's options, to which
     * the request's handle_token is added.
     */
    static PortalRequest *call(const QDBusConnection &bus, const QString &interface, const QString &method,
                               QVariantList arguments, QObject *parent);
    /** A token for a handle or a session: unique in this process, valid as an object path element. */
    static QString newToken();
    /** A property of one of the portal's interfaces; invalid where the portal has no such interface. */
    static QVariant property(const QDBusConnection &bus, const QString &interface, const QString &name);
    /** Ends a session the portal made, without waiting for the answer. */
    static void closeSession(const QDBusConnection &bus, const QString &session);

Q_SIGNALS:
    /** `error` says why a Failed request failed, where the portal said. */
    void finished(PortalRequest::Outcome outcome, const QVariantMap &results, const QString &error);

private Q_SLOTS:
    // Taken by name by QtDBus, which has no connection to a functor.
    void response(uint response, const QVariantMap &results);

private:
    PortalRequest(const QDBusConnection &bus, QObject *parent);
    void listen(const QString &path);
    void stopListening();
    void finish(Outcome outcome, const QVariantMap &results, const QString &error);

    QDBusConnection m_bus;
    QString m_path;
    bool m_finished = false;
};
