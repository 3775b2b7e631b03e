#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

/**
 * Reading a file as a whole, or nothing of it; replacing a file as a whole, so that a failed or
 * interrupted save leaves its old content.
 */
namespace WholeFile {

/** What lies at a path, with the file's bytes when it is a plain file that could be read to its end. */
struct Contents
{
    enum Kind { File, Missing, Folder, Unreadable };

    Kind kind;
    QByteArray bytes;
};

Contents load(const QString &path);

enum class SaveResult { Saved, CannotCreate, WriteFailed };

/**
 * Writes `bytes` to a new file beside `path` that then takes its place. Where the folder allows
 * no new file but the file itself is writable, the file is written in place.
 */
SaveResult save(const QString &path, QByteArrayView bytes);

} // namespace WholeFile
