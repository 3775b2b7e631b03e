#pragma once

#include "PortalRequest.h"

#include <QDBusConnection>
#include <QObject>
#include <QList>

/**
 * Typing into other programs through the desktop portal's remote desktop: a session with the keyboard
 * alone, started once and kept for the run. The desktop asks the user the first time; its restore
 * token, where the portal's version has one, lets later runs start without asking again. Each token
 * serves once and the portal hands out the next, so restoreToken() changes after every start.
 */
class PortalRemoteDesktop : public QObject
{
    Q_OBJECT

public:
    static constexpr QLatin1StringView Interface {"org.freedesktop.portal.RemoteDesktop"};

    explicit PortalRemoteDesktop(const QDBusConnection &bus, QObject *parent = nullptr);
    ~PortalRemoteDesktop() override;

    /** The session's portal can type: it offers remote desktop with a keyboard. */
    static bool isOffered(const QDBusConnection &bus);

    bool isStarted() const { return !m_session.isEmpty() && !m_starting; }
    /** Starts the session unless it runs or is starting; ends in started(). */
    void start();
    /** Presses the keys in order and lets them go in reverse; Linux key codes. Ends in keysTyped(). */
    void pressKeys(const QList<int> &keycodes);

    QString restoreToken() const { return m_restoreToken; }
    void setRestoreToken(const QString &token) { m_restoreToken = token; }

Q_SIGNALS:
    void started(bool keyboard);
    void restoreTokenChanged();
    /** The portal took every key pressKeys() was given since the last time, or (false) not all. */
    void keysTyped(bool all);

private Q_SLOTS:
    // Taken by name by QtDBus, which has no connection to a functor.
    void sessionClosed();

private:
    void sessionCreated(PortalRequest::Outcome outcome, const QVariantMap &results, const QString &error);
    void devicesSelected(PortalRequest::Outcome outcome, const QVariantMap &results, const QString &error);
    void sessionStarted(PortalRequest::Outcome outcome, const QVariantMap &results, const QString &error);
    void sendNextKey();
    void fail(PortalRequest::Outcome outcome, const QString &error);
    void close();
    uint version() const;

    QDBusConnection m_bus;
    QString m_session;
    QString m_restoreToken;
    bool m_starting = false;
    struct KeyEvent {
        int keycode;
        uint state;
    };
    QList<KeyEvent> m_keys; // waiting to be sent, each after the portal answered the one before
    bool m_sendingKey = false;
    bool m_allKeysTyped = true;
};
