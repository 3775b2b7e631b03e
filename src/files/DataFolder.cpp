#include "DataFolder.h"

#include "LorvoError.h"
#include "WholeFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace DataFolder {

namespace {

// What the first start copies, relative to the samples folder and to the new folder alike.
QStringList sampleFiles()
{
    QStringList files;
    for (int n = 1; n <= 7; ++n)
        files << u"data/lv_%1.txt"_s.arg(n);
    files << u"Lorvo.ini"_s;
    return files;
}

[[noreturn]] void cannotCreate(const QString &folder)
{
    throw LorvoError(u"无法创建数据文件夹："_s + QDir::toNativeSeparators(folder));
}

// How long a first start waits for another one that is laying out the same folder.
constexpr int OtherStartWaitMs = 30'000;

// What starts cut short left: their hidden folders. Only under the lock, which every start that
// gathers files in such a folder holds until it is done.
void removeLeftovers(const QFileInfo &target)
{
    QDirIterator leftovers(target.absolutePath(), {u"."_s + target.fileName() + u"-??????"_s},
        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    while (leftovers.hasNext())
        QDir(leftovers.next()).removeRecursively();
}

void createFromSamples(const QString &folder, const QString &samples)
{
    const QFileInfo target(folder);
    if (!QDir().mkpath(target.absolutePath()))
        cannotCreate(folder);
    // A lock left by a start that was killed is taken over: the toolkit sees its process is gone.
    QLockFile lock(target.absolutePath() + u"/."_s + target.fileName() + u".lock"_s);
    if (!lock.tryLock(OtherStartWaitMs))
        cannotCreate(folder);
    if (QFileInfo(folder).isDir())
        return; // laid out by the start that held the lock
    removeLeftovers(target);
    // The files are gathered in a hidden folder beside the new one, which takes its name only once
    // complete: a first start cut short leaves no half-filled folder for later starts to take as is.
    QTemporaryDir staging(target.absolutePath() + u"/."_s + target.fileName() + u"-XXXXXX"_s);
    if (!staging.isValid() || !QDir(staging.path()).mkdir(u"data"_s))
        cannotCreate(folder);
    for (const QString &file : sampleFiles()) {
        const QString samplePath = QDir(samples).filePath(file);
        const WholeFile::Contents sample = WholeFile::load(samplePath);
        if (sample.kind != WholeFile::Contents::File)
            throw LorvoError(
                u"示例文件缺失或无法读取，请重新安装本程序："_s + QDir::toNativeSeparators(samplePath));
        if (WholeFile::save(staging.filePath(file), sample.bytes) != WholeFile::SaveResult::Saved)
            cannotCreate(folder);
    }
    // The rename never replaces what is there: another start may have been quicker, and its folder is kept.
    if (QDir().rename(staging.path(), folder))
        staging.setAutoRemove(false);
    else if (!QFileInfo(folder).isDir())
        cannotCreate(folder);
}

} // namespace

QString userFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString samplesFolder(const QString &executableDir)
{
    return QDir::cleanPath(executableDir + u'/' + QStringLiteral(LORVO_INSTALLED_SAMPLES));
}

QString open(Mode mode, const QString &executableDir)
{
    if (mode == Mode::Portable)
        return executableDir;
    const QString folder = userFolder();
    if (!QFileInfo(folder).isDir())
        createFromSamples(folder, samplesFolder(executableDir));
    return folder;
}

} // namespace DataFolder
