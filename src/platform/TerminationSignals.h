#pragma once

#include <QObject>

class QSocketNotifier;

/**
 * The requests to end that come as signals (SIGTERM at logout or from a service manager, SIGINT from a
 * terminal, SIGHUP when the terminal goes): turned into a signal of the event loop, so that the program
 * ends as if the user had chosen to quit, saving what is open. One at a time in a process.
 */
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void received();

private:
    QSocketNotifier *m_notifier = nullptr;
};
