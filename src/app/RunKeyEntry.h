#pragma once

#include <QString>

/**
 * Windows' autostart for the user: a value named after the program under the Run key of
 * HKEY_CURRENT_USER, holding the quoted path of the executable and --hidden, which starts the program
 * in the tray when the user logs in. Read and written through the toolkit's settings in their native
 * format, the registry; elsewhere the same calls keep it in a file, as the tests use it.
 */
class RunKeyEntry
{
public:
    static QString userRunKey();

    /** The value for `executable` under the registry key `key` (the user's Run key by default). */
    explicit RunKeyEntry(QString executable, QString key = {});

    /** The key and the value's name, for messages. */
    QString path() const;

    /** The value is there and starts this executable. */
    bool isEnabled() const;
    /** Throws LorvoError when the value cannot be written. */
    void enable();
    /** Throws LorvoError when a value that is there cannot be removed. */
    void disable();

    /** The value's command line: the executable's native path in double quotes, and its options. */
    static QString commandLine(const QString &executable);
    /** The program a command line starts: its first argument, unquoted. */
    static QString programOf(QStringView commandLine);

private:
    QString m_executable;
    QString m_key;
};
