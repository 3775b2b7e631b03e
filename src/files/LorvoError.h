#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

/** The program's one error type: a message meant for the user, shown by the application's error report. */
class LorvoError : public std::exception
{
public:
    explicit LorvoError(QString message);

    const QString &message() const { return m_message; }
    const char *what() const noexcept override;

private:
    QString m_message;
    QByteArray m_what;
};
