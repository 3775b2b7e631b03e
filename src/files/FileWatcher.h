#pragma once

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QString>

class QTimer;

/**
 * Watches files, each with the folder it lies in, and tells of a change to one once the file has
 * been quiet for a moment: editors and file-sync tools write a file in several steps (cut it to
 * nothing, write it; or write a new file and rename it over the old), and only the end is worth
 * reading. It tells of what may have changed; whether the bytes did is for the reader to find out.
 */
class FileWatcher : public QObject
{
    Q_OBJECT

public:
    /**
     * How long a file must be quiet: longer than the pauses within one save by an editor or a
     * sync tool (tens of milliseconds), shorter than a person takes to look back at the list.
     */
    static constexpr int QuietMs = 300;

    explicit FileWatcher(QObject *parent = nullptr);

    void watch(const QString &path);

Q_SIGNALS:
    void fileChanged(const QString &path);

private:
    void onFileEvent(const QString &path);
    void onFolderEvent(const QString &folder);
    void restartTimer(const QString &path);

    QFileSystemWatcher m_watcher;
    QHash<QString, QTimer *> m_timers; // by file path
};
