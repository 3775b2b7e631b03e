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

/** The phrases of a file's bytes, as slices that share those bytes' memory (QByteArray::fromRawData). */
QList<QByteArray> split(QByteArrayView bytes, PhraseCodec codec);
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
