#include "DataFolder.h"

#include "LorvoError.h"
#include "WholeFile.h"

#include <QDir>
#include <QFileInfo>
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

void createFromSamples(const QString &folder, const QString &samples)
{
    const QFileInfo target(folder);
    if (!QDir().mkpath(target.absolutePath()))
        cannotCreate(folder);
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
