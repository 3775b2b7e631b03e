#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

/**
 * One running copy per data folder and user: the first start on a folder holds its lock and listens
 * on a local socket named after the folder's canonical path, in the user's own runtime folder; a
 * later start hands its request to that copy and ends. The socket is open to its owner alone, and
 * either side talks only to a peer of the same user. A lock left by a copy that crashed is taken
 * over, and its socket replaced.
 */
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Request {
        ShowWindow,
        OpenPicker,
    };
    Q_ENUM(Request)

    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    /** The socket's path for a data folder; the lock file is beside it. */
    static QString serverPath(const QString &dataFolder);

    /**
     * Makes this process the folder's running copy and listens for later starts; false when a live
     * copy holds the folder already. Where no lock can be had at all, this copy runs on its own.
     */
    bool claim();
    /** Hands the request to the running copy: true once it has taken it. */
    bool ask(Request request, int timeoutMs = 5000) const;

    QString path() const { return m_path; }

Q_SIGNALS:
    void requested(SingleInstance::Request request);

private:
    void answer();

    QString m_path;
    QLockFile m_lock;
    QLocalServer m_server;
};
