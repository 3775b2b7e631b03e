#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QTimer>

/** Answers every message box the program opens with OK, and keeps what each one said. */
class MessageBoxCatcher : public QObject
{
    Q_OBJECT

public:
    struct Message
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        bool applicationModal;
    };

    MessageBoxCatcher();

    const QList<Message> &messages() const { return m_messages; }
    QStringList texts() const;
    void clear() { m_messages.clear(); }

private:
    void answer();

    QTimer m_timer;
    QList<Message> m_messages;
};
