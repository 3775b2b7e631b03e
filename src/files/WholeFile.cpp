#include "WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <utility>

namespace WholeFile {

Contents load(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {Contents::Missing, {}};
    if (info.isDir())
        return {Contents::Folder, {}};
    // Only plain files: a pipe or a device in its place would block or never end.
    if (!info.isFile())
        return {Contents::Unreadable, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {Contents::Unreadable, {}};
    QByteArray bytes = file.readAll();
    // Half a file taken for the whole would be written back over the rest at the next save.
    if (file.error() != QFileDevice::NoError)
        return {Contents::Unreadable, {}};
    return {Contents::File, std::move(bytes)};
}

SaveResult save(const QString &path, QByteArrayView bytes, const std::function<bool()> &mayReplace)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return SaveResult::CannotCreate;
    // The flush is checked here because commit() does not notice when writing out its buffer
    // fails (a full disk), and would put the cut-short file in place of the old one.
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return SaveResult::WriteFailed;
    }
    if (mayReplace && !mayReplace()) {
        file.cancelWriting();
        return SaveResult::Changed;
    }
    return file.commit() ? SaveResult::Saved : SaveResult::WriteFailed;
}

} // namespace WholeFile
