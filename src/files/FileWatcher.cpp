#include "FileWatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

FileWatcher::FileWatcher(QObject *parent)
    : QObject(parent)
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FileWatcher::onFileEvent);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FileWatcher::onFolderEvent);
}

void FileWatcher::watch(const QString &path)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    if (m_timers.contains(file))
        return;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(QuietMs);
    connect(timer, &QTimer::timeout, this, [this, file] {
        // A file put in place by a rename or made anew is another file: the old watch ended with the old one.
        if (QFileInfo::exists(file) && !m_watcher.files().contains(file))
            m_watcher.addPath(file);
        Q_EMIT fileChanged(file);
    });
    m_timers.insert(file, timer);
    const QString folder = QFileInfo(file).absolutePath();
    if (QFileInfo(folder).isDir() && !m_watcher.directories().contains(folder))
        m_watcher.addPath(folder);
    if (QFileInfo::exists(file))
        m_watcher.addPath(file);
}

void FileWatcher::onFileEvent(const QString &path)
{
    restartTimer(path);
}

void FileWatcher::onFolderEvent(const QString &folder)
{
    // Files made, deleted or renamed in the folder: which of them is not told.
    const QDir dir(folder);
    for (auto it = m_timers.cbegin(); it != m_timers.cend(); ++it) {
        if (QFileInfo(it.key()).absolutePath() == dir.absolutePath())
            restartTimer(it.key());
    }
}

void FileWatcher::restartTimer(const QString &path)
{
    if (QTimer *timer = m_timers.value(path))
        timer->start();
}
