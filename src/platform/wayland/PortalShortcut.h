#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

/** One shortcut as the global shortcuts portal sends and takes it, a(sa{sv}) on the bus. */
struct PortalShortcut
{
    QString id;
    QVariantMap properties; // description, preferred_trigger; trigger_description in answers

    /** Makes the list known to QtDBus; call before the first message that carries one. */
    static void registerType();
    /** The shortcuts of a portal's answer or signal: a list the bus delivered still marshalled. */
    static QList<PortalShortcut> fromVariant(const QVariant &value);
};

QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut);
const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut);

Q_DECLARE_METATYPE(PortalShortcut)
