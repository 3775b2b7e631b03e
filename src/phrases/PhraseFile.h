#pragma once

#include "PhraseCodec.h"
#include "WholeFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

/**
 * The phrase list file: one phrase per line. Read, a line ends at CR LF, a lone CR or a lone LF,
 * and a line end at the very end adds no empty phrase. Written, every phrase is followed by CR LF.
 */
namespace PhraseFile {

/**
 * The phrases of a file's bytes, as slices that share those bytes' memory (QByteArray::fromRawData).
 * With `validUtf8`, a file in a byte encoding is also checked for UTF-8 in the same pass, line by
 * line: its lines are the same in both, and the line ends between them are ASCII.
 */
QList<QByteArray> split(QByteArrayView bytes, PhraseCodec codec, bool *validUtf8 = nullptr);
QByteArray join(const QList<QByteArray> &phrases, PhraseCodec codec);

/** The file's bytes, or nothing when there is no file (a folder counts as none). */
std::optional<QByteArray> read(const QString &path);
/** The same for what was read from `path`; throws LorvoError when it could not be read. */
std::optional<QByteArray> bytesOf(WholeFile::Contents contents, const QString &path);

/** Replaces the file as a whole: a failed or interrupted write leaves its old content. */
void write(const QString &path, QByteArrayView bytes);
/** Throws the LorvoError of a save of `path` that failed; Saved and Changed are no errors. */
void raiseIfFailed(WholeFile::SaveResult result, const QString &path);

} // namespace PhraseFile
