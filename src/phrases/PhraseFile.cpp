#include "PhraseFile.h"

#include "LorvoError.h"
#include "WholeFile.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace PhraseFile {

namespace {

constexpr char16_t CR = u'\r';
constexpr char16_t LF = u'\n';

// Splits on code units of `unitSize` bytes, read by `unitAt`; the last unit may be incomplete.
template<typename UnitAt>
QList<QByteArrayView> splitUnits(QByteArrayView bytes, qsizetype start, qsizetype unitSize, UnitAt unitAt)
{
    QList<QByteArrayView> phrases;
    qsizetype lineStart = start;
    qsizetype i = start;
    while (i + unitSize <= bytes.size()) {
        const char16_t unit = unitAt(i);
        if (unit != CR && unit != LF) {
            i += unitSize;
            continue;
        }
        phrases.append(bytes.sliced(lineStart, i - lineStart));
        i += unitSize;
        if (unit == CR && i + unitSize <= bytes.size() && unitAt(i) == LF)
            i += unitSize;
        lineStart = i;
    }
    if (lineStart < bytes.size())
        phrases.append(bytes.sliced(lineStart));
    return phrases;
}

} // namespace

QList<QByteArrayView> split(QByteArrayView bytes, PhraseCodec codec)
{
    const auto byteAt = [&bytes](qsizetype i) { return static_cast<uchar>(bytes[i]); };
    switch (codec.encoding()) {
    case PhraseCodec::Utf16LE:
        return splitUnits(bytes, codec.fileMark().size(), 2,
                          [&](qsizetype i) { return char16_t(byteAt(i) | byteAt(i + 1) << 8); });
    case PhraseCodec::Utf16BE:
        return splitUnits(bytes, codec.fileMark().size(), 2,
                          [&](qsizetype i) { return char16_t(byteAt(i) << 8 | byteAt(i + 1)); });
    default:
        return splitUnits(bytes, 0, 1, [&](qsizetype i) { return char16_t(byteAt(i)); });
    }
}

QByteArray join(const QList<QByteArray> &phrases, PhraseCodec codec)
{
    const QByteArrayView lineEnd = codec.lineEnd();
    qsizetype size = codec.fileMark().size() + phrases.size() * lineEnd.size();
    for (const QByteArray &phrase : phrases)
        size += phrase.size();

    QByteArray bytes;
    bytes.reserve(size);
    bytes.append(codec.fileMark());
    for (const QByteArray &phrase : phrases) {
        bytes.append(phrase);
        bytes.append(lineEnd);
    }
    return bytes;
}

std::optional<QByteArray> read(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return std::nullopt;

    const auto cannotOpen = [&path] { return LorvoError(u"Cannot open file %1"_s.arg(path)); };
    // Only plain files: a pipe or a device in its place would block or never end.
    if (!info.isFile())
        throw cannotOpen();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw cannotOpen();
    QByteArray bytes = file.readAll();
    // Half a file shown as the whole would be written back over the rest at the next change.
    if (file.error() != QFileDevice::NoError)
        throw cannotOpen();
    return bytes;
}

void write(const QString &path, QByteArrayView bytes)
{
    switch (WholeFile::save(path, bytes)) {
    case WholeFile::SaveResult::Saved:
        return;
    case WholeFile::SaveResult::CannotCreate:
        throw LorvoError(u"Cannot create file %1"_s.arg(path));
    case WholeFile::SaveResult::WriteFailed:
        throw LorvoError(u"Stream write error"_s);
    }
}

} // namespace PhraseFile
