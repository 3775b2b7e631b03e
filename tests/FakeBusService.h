#pragma once

#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantList>

/**
 * A stand-in service on the session bus: a python-dbusmock template of ours, started for one test and
 * ended with it. Steered and read through the mock's own interface.
 */
class FakeBusService
{
public:
    /** Starts `templateFile` with `parameters` (JSON) and waits until it owns `busName`. */
    FakeBusService(const QString &templateFile, const QString &busName, const QString &objectPath,
                   const QString &parameters = QString());
    ~FakeBusService();
    FakeBusService(const FakeBusService &) = delete;
    FakeBusService &operator=(const FakeBusService &) = delete;

    bool isRunning() const { return m_running; }
    /** Calls one of the template's own methods on the mock's interface. */
    QDBusMessage call(const QString &method, const QVariantList &arguments = {}) const;
    /** What the service was asked since the last look. */
    QStringList takeLog() const;

private:
    QProcess m_process;
    QString m_busName;
    QString m_objectPath;
    bool m_running = false;
};
