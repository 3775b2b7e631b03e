#pragma once

#include <QByteArrayView>
#include <QString>

/** Replacing a file as a whole, so that a failed or interrupted save leaves its old content. */
namespace WholeFile {

enum class SaveResult { Saved, CannotCreate, WriteFailed };

/**
 * Writes `bytes` to a new file beside `path` that then takes its place. Where the folder allows
 * no new file but the file itself is writable, the file is written in place.
 */
SaveResult save(const QString &path, QByteArrayView bytes);

} // namespace WholeFile
