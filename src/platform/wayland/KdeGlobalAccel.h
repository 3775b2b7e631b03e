#pragma once

#include "DesktopIntegration.h"

#include <QDBusConnection>
#include <QKeyCombination>
#include <QObject>
#include <QStringList>

/**
 * The global key through KDE's own global-accelerator service on the session bus, for Plasma
 * versions whose portal accepts a shortcut and binds nothing. The service grants the key asked for
 * unless another program holds it, and tells which key it granted.
 */
class KdeGlobalAccel : public QObject
{
    Q_OBJECT

public:
    static constexpr QLatin1StringView Service {"org.kde.kglobalaccel"};

    explicit KdeGlobalAccel(const QDBusConnection &bus, QObject *parent = nullptr);
    ~KdeGlobalAccel() override;

    static bool isOffered(const QDBusConnection &bus);

    /** Registers the action and asks for `key`; `granted` is the key given, empty when none is. */
    DesktopIntegration::Registration bind(QKeyCombination key, QString *granted);
    /** Leaves the action registered but without a key, so that the key is free for other programs. */
    void release();

Q_SIGNALS:
    void activated();

private Q_SLOTS:
    // Taken by name by QtDBus, which has no connection to a functor.
    void shortcutPressed(const QString &component, const QString &action, qlonglong timestamp);

private:
    QDBusMessage call(const QString &path, const QString &interface, const QString &method,
                      const QVariantList &arguments) const;
    QList<int> setKeys(const QList<int> &keys);

    QDBusConnection m_bus;
    QString m_componentPath;
    bool m_bound = false;
};
