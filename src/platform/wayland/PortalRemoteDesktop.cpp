#include "PortalRemoteDesktop.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

Q_DECLARE_LOGGING_CATEGORY(lcDesktop)

namespace {

constexpr QLatin1StringView SessionInterface {"org.freedesktop.portal.Session"};
constexpr uint Keyboard = 1;
constexpr uint Persistent = 2; // kept until the user takes the permission back
constexpr uint Pressed = 1;
constexpr uint Released = 0;

} // namespace

PortalRemoteDesktop::PortalRemoteDesktop(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
}

PortalRemoteDesktop::~PortalRemoteDesktop()
{
    close();
}

bool PortalRemoteDesktop::isOffered(const QDBusConnection &bus)
{
    return PortalRequest::property(bus, Interface, u"AvailableDeviceTypes"_s).toUInt() & Keyboard;
}

uint PortalRemoteDesktop::version() const
{
    return PortalRequest::property(m_bus, Interface, u"version"_s).toUInt();
}

void PortalRemoteDesktop::start()
{
    if (m_starting || !m_session.isEmpty())
        return;
    m_starting = true;
    PortalRequest *request = PortalRequest::call(
        m_bus, Interface, u"CreateSession"_s,
        {QVariantMap {{u"session_handle_token"_s, PortalRequest::newToken()}}}, this);
    connect(request, &PortalRequest::finished, this, &PortalRemoteDesktop::sessionCreated);
}

void PortalRemoteDesktop::sessionCreated(PortalRequest::Outcome outcome, const QVariantMap &results,
                                         const QString &error)
{
    m_session = results.value(u"session_handle"_s).toString();
    if (outcome != PortalRequest::Outcome::Success || m_session.isEmpty())
        return fail(outcome, error);
    m_bus.connect(PortalRequest::Service, m_session, SessionInterface, u"Closed"_s, this, SLOT(sessionClosed()));
    QVariantMap options {{u"types"_s, Keyboard}};
    // Restore tokens came with the second version of the interface; the first refuses unknown options.
    if (version() >= 2) {
        options.insert(u"persist_mode"_s, Persistent);
        if (!m_restoreToken.isEmpty())
            options.insert(u"restore_token"_s, m_restoreToken);
    }
    PortalRequest *request = PortalRequest::call(m_bus, Interface, u"SelectDevices"_s,
                                                 {QVariant::fromValue(QDBusObjectPath(m_session)), options}, this);
    connect(request, &PortalRequest::finished, this, &PortalRemoteDesktop::devicesSelected);
}

void PortalRemoteDesktop::devicesSelected(PortalRequest::Outcome outcome, const QVariantMap &results,
                                          const QString &error)
{
    Q_UNUSED(results);
    if (outcome != PortalRequest::Outcome::Success)
        return fail(outcome, error);
    PortalRequest *request
        = PortalRequest::call(m_bus, Interface, u"Start"_s,
                              {QVariant::fromValue(QDBusObjectPath(m_session)), QString(), QVariantMap()}, this);
    connect(request, &PortalRequest::finished, this, &PortalRemoteDesktop::sessionStarted);
}

void PortalRemoteDesktop::sessionStarted(PortalRequest::Outcome outcome, const QVariantMap &results,
                                         const QString &error)
{
    if (outcome != PortalRequest::Outcome::Success)
        return fail(outcome, error);
    // A token given is kept; where none came, the old one has been used up.
    const QString token = results.value(u"restore_token"_s).toString();
    if (token != m_restoreToken) {
        m_restoreToken = token;
        Q_EMIT restoreTokenChanged();
    }
    if (!(results.value(u"devices"_s).toUInt() & Keyboard)) {
        qCWarning(lcDesktop) << "The remote desktop session has no keyboard";
        close();
        m_starting = false;
        Q_EMIT started(false);
        return;
    }
    m_starting = false;
    Q_EMIT started(true);
}

void PortalRemoteDesktop::fail(PortalRequest::Outcome outcome, const QString &error)
{
    qCWarning(lcDesktop).noquote() << "No remote desktop session for typing:" << outcome << error;
    close();
    m_starting = false;
    Q_EMIT started(false);
}

void PortalRemoteDesktop::pressKeys(const QList<int> &keycodes)
{
    if (!isStarted()) {
        QMetaObject::invokeMethod(this, [this] { Q_EMIT keysTyped(false); }, Qt::QueuedConnection);
        return;
    }
    for (int keycode : keycodes)
        m_keys.append({keycode, Pressed});
    for (auto keycode = keycodes.crbegin(); keycode != keycodes.crend(); ++keycode)
        m_keys.append({*keycode, Released});
    if (!m_sendingKey) {
        m_allKeysTyped = true;
        sendNextKey();
    }
}

void PortalRemoteDesktop::sendNextKey()
{
    if (m_session.isEmpty() && !m_keys.isEmpty()) {
        m_keys.clear();
        m_allKeysTyped = false;
    }
    m_sendingKey = !m_keys.isEmpty();
    if (!m_sendingKey) {
        Q_EMIT keysTyped(m_allKeysTyped);
        return;
    }
    const auto [keycode, state] = m_keys.takeFirst();
    QDBusMessage notify = QDBusMessage::createMethodCall(PortalRequest::Service, PortalRequest::Path, Interface,
                                                         u"NotifyKeyboardKeycode"_s);
    notify.setArguments({QVariant::fromValue(QDBusObjectPath(m_session)), QVariantMap(), keycode, state});
    // One at a time: the portal may handle calls that arrive together in any order, and a V pressed
    // before its Ctrl types a "v".
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *reply) {
        reply->deleteLater();
        if (reply->isError()) {
            qCWarning(lcDesktop).noquote() << "A key was not typed:" << reply->error().message();
            m_allKeysTyped = false;
        }
        sendNextKey();
    });
}

void PortalRemoteDesktop::sessionClosed()
{
    // The user took the permission back, or the desktop ended the session: the next paste asks again.
    m_bus.disconnect(PortalRequest::Service, m_session, SessionInterface, u"Closed"_s, this, SLOT(sessionClosed()));
    m_session.clear();
}

void PortalRemoteDesktop::close()
{
    if (m_session.isEmpty())
        return;
    const QString session = m_session;
    sessionClosed();
    PortalRequest::closeSession(m_bus, session);
}
