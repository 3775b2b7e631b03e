#include "PortalGlobalShortcuts.h"

#include "PortalShortcut.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

Q_DECLARE_LOGGING_CATEGORY(lcDesktop)

namespace {

// The same in every run, as the shortcut id is.
constexpr QLatin1StringView SessionToken {"mevra_picker"};

} // namespace

PortalGlobalShortcuts::PortalGlobalShortcuts(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    PortalShortcut::registerType();
    // QtDBus drops a connection by name to a slot taking an object path until that type is registered.
    qDBusRegisterMetaType<QDBusObjectPath>();
    m_bus.connect(PortalRequest::Service, PortalRequest::Path, Interface, u"Activated"_s,
                  this, SLOT(activatedSignal(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    m_bus.connect(PortalRequest::Service, PortalRequest::Path, Interface,
                  u"ShortcutsChanged"_s, this, SLOT(shortcutsChanged(QDBusMessage)));
}

PortalGlobalShortcuts::~PortalGlobalShortcuts()
{
    release();
}

bool PortalGlobalShortcuts::isOffered(const QDBusConnection &bus)
{
    return PortalRequest::property(bus, Interface, u"version"_s).isValid();
}

void PortalGlobalShortcuts::bind(const QString &preferredTrigger)
{
    // A session binds its shortcuts once: a new key needs a new session.
    release();
    m_preferredTrigger = preferredTrigger;
    m_request = PortalRequest::call(m_bus, Interface, u"CreateSession"_s,
                                    {QVariantMap {{u"session_handle_token"_s, SessionToken}}}, this);
    connect(m_request, &PortalRequest::finished, this, &PortalGlobalShortcuts::sessionCreated);
}

void PortalGlobalShortcuts::release()
{
    if (m_request)
        m_request->disconnect(this);
    if (m_session.isEmpty())
        return;
    PortalRequest::closeSession(m_bus, m_session);
    m_session.clear();
}

void PortalGlobalShortcuts::sessionCreated(PortalRequest::Outcome outcome, const QVariantMap &results,
                                           const QString &error)
{
    m_session = results.value(u"session_handle"_s).toString();
    if (outcome != PortalRequest::Outcome::Success || m_session.isEmpty()) {
        qCWarning(lcDesktop).noquote() << "The portal made no global shortcuts session:" << outcome << error;
        m_session.clear();
        Q_EMIT bound(DesktopIntegration::Registration::Refused, {});
        return;
    }
    QVariantMap properties {{u"description"_s, u"打开短语选择器"_s}};
    if (!m_preferredTrigger.isEmpty())
        properties.insert(u"preferred_trigger"_s, m_preferredTrigger);
    const QList<PortalShortcut> shortcuts {{ShortcutId, properties}};
    m_request = PortalRequest::call(m_bus, Interface, u"BindShortcuts"_s,
                                    {QVariant::fromValue(QDBusObjectPath(m_session)),
                                     QVariant::fromValue(shortcuts), QString(), QVariantMap()},
                                    this);
    connect(m_request, &PortalRequest::finished, this, &PortalGlobalShortcuts::shortcutsBound);
}

void PortalGlobalShortcuts::shortcutsBound(PortalRequest::Outcome outcome, const QVariantMap &results,
                                           const QString &error)
{
    if (outcome != PortalRequest::Outcome::Success) {
        qCWarning(lcDesktop).noquote() << "The portal bound no global shortcut:" << outcome << error;
        Q_EMIT bound(DesktopIntegration::Registration::Refused, {});
        return;
    }
    reportTrigger(results.value(u"shortcuts"_s));
}

void PortalGlobalShortcuts::reportTrigger(const QVariant &shortcuts)
{
    for (const PortalShortcut &shortcut : PortalShortcut::fromVariant(shortcuts)) {
        if (shortcut.id == ShortcutId) {
            Q_EMIT bound(DesktopIntegration::Registration::Ok,
                         shortcut.properties.value(u"trigger_description"_s).toString());
            return;
        }
    }
    Q_EMIT bound(DesktopIntegration::Registration::Ok, {});
}

void PortalGlobalShortcuts::activatedSignal(const QDBusObjectPath &session, const QString &id, qulonglong timestamp,
                                            const QVariantMap &options)
{
    Q_UNUSED(timestamp);
    if (session.path() != m_session || m_session.isEmpty() || id != ShortcutId)
        return;
    Q_EMIT activated(options.value(u"activation_token"_s).toString());
}

void PortalGlobalShortcuts::shortcutsChanged(const QDBusMessage &message)
{
    const QVariantList arguments = message.arguments();
    if (arguments.size() != 2 || m_session.isEmpty()
        || arguments.at(0).value<QDBusObjectPath>().path() != m_session)
        return;
    reportTrigger(arguments.at(1));
}
