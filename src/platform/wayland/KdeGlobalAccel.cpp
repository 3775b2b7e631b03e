#include "KdeGlobalAccel.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QKeySequence>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

Q_DECLARE_LOGGING_CATEGORY(lcDesktop)

namespace {

constexpr QLatin1StringView ServiceInterface {"org.kde.KGlobalAccel"};
constexpr QLatin1StringView ComponentInterface {"org.kde.kglobalaccel.Component"};
constexpr QLatin1StringView Component {"mevra"};
constexpr QLatin1StringView Action {"open-picker"};
// The key asked for is set even where the service kept another for the action from before.
constexpr uint SetPresent = 2;
constexpr uint NoAutoloading = 4;

QStringList actionId()
{
    return {Component, Action, u"Mevra"_s, u"打开短语选择器"_s};
}

} // namespace

KdeGlobalAccel::KdeGlobalAccel(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    qDBusRegisterMetaType<QList<int>>();
}

KdeGlobalAccel::~KdeGlobalAccel()
{
    release();
}

bool KdeGlobalAccel::isOffered(const QDBusConnection &bus)
{
    return bus.interface() && bus.interface()->isServiceRegistered(Service);
}

QDBusMessage KdeGlobalAccel::call(const QString &path, const QString &interface, const QString &method,
                                  const QVariantList &arguments) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(Service, path, interface, method);
    message.setArguments(arguments);
    return m_bus.call(message, QDBus::Block, 5000);
}

QList<int> KdeGlobalAccel::setKeys(const QList<int> &keys)
{
    const QDBusMessage reply = call(u"/kglobalaccel"_s, ServiceInterface, u"setShortcut"_s,
                                    {actionId(), QVariant::fromValue(keys), SetPresent | NoAutoloading});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCWarning(lcDesktop).noquote() << "KDE's global-accelerator service set no key:" << reply.errorMessage();
        return {};
    }
    return qdbus_cast<QList<int>>(reply.arguments().constFirst());
}

DesktopIntegration::Registration KdeGlobalAccel::bind(QKeyCombination key, QString *granted)
{
    granted->clear();
    const QDBusMessage registered = call(u"/kglobalaccel"_s, ServiceInterface, u"doRegister"_s, {actionId()});
    if (registered.type() != QDBusMessage::ReplyMessage)
        return DesktopIntegration::Registration::NotAvailable;
    if (m_componentPath.isEmpty()) {
        const QDBusMessage component
            = call(u"/kglobalaccel"_s, ServiceInterface, u"getComponent"_s, {Component});
        if (component.type() != QDBusMessage::ReplyMessage || component.arguments().isEmpty())
            return DesktopIntegration::Registration::NotAvailable;
        m_componentPath = qdbus_cast<QDBusObjectPath>(component.arguments().constFirst()).path();
        m_bus.connect(Service, m_componentPath, ComponentInterface, u"globalShortcutPressed"_s,
                      this, SLOT(shortcutPressed(QString, QString, qlonglong)));
    }
    const QList<int> keys = setKeys({key.toCombined()});
    m_bound = true;
    const QList<int> given(keys.cbegin(), std::find(keys.cbegin(), keys.cend(), 0));
    if (given.isEmpty())
        return DesktopIntegration::Registration::Taken;
    *granted = QKeySequence(QKeyCombination::fromCombined(given.constFirst())).toString(QKeySequence::NativeText);
    return DesktopIntegration::Registration::Ok;
}

void KdeGlobalAccel::release()
{
    if (std::exchange(m_bound, false))
        setKeys({});
}

void KdeGlobalAccel::shortcutPressed(const QString &component, const QString &action, qlonglong timestamp)
{
    Q_UNUSED(timestamp);
    if (component == Component && action == Action)
        Q_EMIT activated();
}
