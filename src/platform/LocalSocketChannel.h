#pragma once

#include "InstanceChannel.h"

#include <QLocalServer>

/**
 * The channel as a local socket at a path in the user's runtime folder: the socket is open to its
 * owner alone, and either side talks only to a peer of the same user. A request is one line, answered
 * "ok" when taken.
 */
class LocalSocketChannel : public InstanceChannel
{
    Q_OBJECT

public:
    explicit LocalSocketChannel(QString path, QObject *parent = nullptr);

    void listen(Handler handler) override;
    bool send(QByteArrayView request, int timeoutMs) const override;

private:
    void answer();

    QString m_path;
    QLocalServer m_server;
    Handler m_handler;
};
