#pragma once

#include "DesktopIntegration.h"
#include "PortalRequest.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QPointer>

/**
 * The global key through the desktop portal's global shortcuts: a session of ours with one shortcut
 * under a stable id, bound with the user's key as the trigger the program would like. The desktop
 * decides the trigger, may ask the user, and tells which it granted.
 */
class PortalGlobalShortcuts : public QObject
{
    Q_OBJECT

public:
    static constexpr QLatin1StringView Interface {"org.freedesktop.portal.GlobalShortcuts"};
    // Kept the same in every run: the desktop keeps the user's trigger, and any consent, under it.
    static constexpr QLatin1StringView ShortcutId {"open-picker"};

    explicit PortalGlobalShortcuts(const QDBusConnection &bus, QObject *parent = nullptr);
    ~PortalGlobalShortcuts() override;

    /** The session's portal offers global shortcuts. */
    static bool isOffered(const QDBusConnection &bus);

    /** Binds the shortcut in a new session, asking for `preferredTrigger` (the shortcuts spec's form). */
    void bind(const QString &preferredTrigger);
    /** Ends the session: the desktop forgets nothing, but the key no longer reaches the program. */
    void release();

Q_SIGNALS:
    /** Ok with the desktop's name of the key; Ok with none when the desktop bound nothing; Refused. */
    void bound(DesktopIntegration::Registration result, const QString &trigger);
    /** The key was pressed; `activationToken` lets the program's window take the focus, where given. */
    void activated(const QString &activationToken);

private Q_SLOTS:
    // Taken by name by QtDBus, which has no connection to a functor.
    void activatedSignal(const QDBusObjectPath &session, const QString &id, qulonglong timestamp,
                         const QVariantMap &options);
    void shortcutsChanged(const QDBusMessage &message);

private:
    void sessionCreated(PortalRequest::Outcome outcome, const QVariantMap &results, const QString &error);
    void shortcutsBound(PortalRequest::Outcome outcome, const QVariantMap &results, const QString &error);
    /** Reports our shortcut's trigger from a list of shortcuts the portal sent. */
    void reportTrigger(const QVariant &shortcuts);

    QDBusConnection m_bus;
    QString m_session;
    QString m_preferredTrigger;
    QPointer<PortalRequest> m_request;
};
