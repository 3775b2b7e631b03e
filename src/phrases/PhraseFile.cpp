#include "PhraseFile.h"

#include "LargePages.h"
#include "LorvoError.h"

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace PhraseFile {

namespace {

// Also for a save to what is no plain file: the same words as when it could not be read.
[[noreturn]] void cannotOpen(const QString &path)
{
    throw LorvoError(u"Cannot open file %1"_s.arg(path));
}

constexpr char16_t CR = u'\r';
constexpr char16_t LF = u'\n';

// Hands each line to `onLine` as its start and length. The lines are made of code units of
// `unitSize` bytes, read by `unitAt`; the last unit may be incomplete.
template<typename UnitAt, typename OnLine>
void forEachLineOfUnits(QByteArrayView bytes, qsizetype start, qsizetype unitSize, UnitAt unitAt,
                        OnLine onLine)
{
    qsizetype lineStart = start;
    qsizetype i = start;
    while (i + unitSize <= bytes.size()) {
        const char16_t unit = unitAt(i);
        if (unit != CR && unit != LF) {
            i += unitSize;
            continue;
        }
        onLine(lineStart, i - lineStart);
        i += unitSize;
        if (unit == CR && i + unitSize <= bytes.size() && unitAt(i) == LF)
            i += unitSize;
        lineStart = i;
    }
    if (lineStart < bytes.size())
        onLine(lineStart, bytes.size() - lineStart);
}

// The position of the next `byte` from `from` on, or the end.
qsizetype nextByte(QByteArrayView bytes, char byte, qsizetype from)
{
    if (from >= bytes.size())
        return bytes.size();
    const void *found = std::memchr(bytes.data() + from, byte, size_t(bytes.size() - from));
    return found ? static_cast<const char *>(found) - bytes.data() : bytes.size();
}

// The same for single-byte units. memchr skips to the next CR or LF many times faster than a loop
// over every byte: long files are read at start-up, where it shows.
template<typename OnLine>
void forEachLineOfBytes(QByteArrayView bytes, OnLine onLine)
{
    qsizetype lineStart = 0;
    qsizetype nextCr = -1;
    qsizetype nextLf = -1;
    while (lineStart < bytes.size()) {
        if (nextCr < lineStart)
            nextCr = nextByte(bytes, '\r', lineStart);
        if (nextLf < lineStart)
            nextLf = nextByte(bytes, '\n', lineStart);
        const qsizetype lineEnd = std::min(nextCr, nextLf);
        onLine(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + (lineEnd == nextCr && nextLf == lineEnd + 1 ? 2 : 1);
    }
}

template<typename OnLine>
void forEachLine(QByteArrayView bytes, PhraseCodec codec, OnLine onLine)
{
    const auto byteAt = [&bytes](qsizetype i) { return static_cast<uchar>(bytes[i]); };
    switch (codec.encoding()) {
    case PhraseCodec::Utf16LE:
        return forEachLineOfUnits(bytes, codec.fileMark().size(), 2,
                                  [&](qsizetype i) { return char16_t(byteAt(i) | byteAt(i + 1) << 8); },
                                  onLine);
    case PhraseCodec::Utf16BE:
        return forEachLineOfUnits(bytes, codec.fileMark().size(), 2,
                                  [&](qsizetype i) { return char16_t(byteAt(i) << 8 | byteAt(i + 1)); },
                                  onLine);
    default:
        return forEachLineOfBytes(bytes, onLine);
    }
}

} // namespace

QList<QByteArray> split(QByteArrayView bytes, PhraseCodec codec)
{
    // Counted first so that the list takes just the room it needs: grown line by line, it could
    // take up to twice that, which a list of a hundred thousand phrases would feel.
    qsizetype count = 0;
    forEachLine(bytes, codec, [&count](qsizetype, qsizetype) { ++count; });
    QList<QByteArray> phrases = LargePages::byteArrays(count);
    forEachLine(bytes, codec, [&](qsizetype start, qsizetype length) {
        phrases.append(QByteArray::fromRawData(bytes.data() + start, length));
    });
    return phrases;
}

QByteArray join(const QList<QByteArray> &phrases, PhraseCodec codec)
{
    const QByteArrayView lineEnd = codec.lineEnd();
    qsizetype size = codec.fileMark().size() + phrases.size() * lineEnd.size();
    for (const QByteArray &phrase : phrases)
        size += phrase.size();

    // Copied straight into memory of the final size: an append per phrase and line end, each
    // checking for room, took more than the copying in a list of a hundred thousand.
    QByteArray bytes(size, Qt::Uninitialized);
    char *out = std::copy(codec.fileMark().begin(), codec.fileMark().end(), bytes.data());
    for (const QByteArray &phrase : phrases) {
        out = std::copy(phrase.cbegin(), phrase.cend(), out);
        out = std::copy(lineEnd.begin(), lineEnd.end(), out);
    }
    Q_ASSERT(out == bytes.data() + bytes.size());
    return bytes;
}

std::optional<QByteArray> read(const QString &path)
{
    return bytesOf(WholeFile::load(path), path);
}

std::optional<QByteArray> bytesOf(WholeFile::Contents contents, const QString &path)
{
    switch (contents.kind) {
    case WholeFile::Contents::File:
        return std::move(contents.bytes);
    case WholeFile::Contents::Missing:
    case WholeFile::Contents::Folder:
        return std::nullopt;
    case WholeFile::Contents::Unreadable:
        break;
    }
    cannotOpen(path);
}

void write(const QString &path, QByteArrayView bytes)
{
    raiseIfFailed(WholeFile::save(path, bytes), path);
}

void raiseIfFailed(WholeFile::SaveResult result, const QString &path)
{
    switch (result) {
    case WholeFile::SaveResult::Saved:
    case WholeFile::SaveResult::Changed:
        return;
    case WholeFile::SaveResult::CannotCreate:
        throw LorvoError(u"Cannot create file %1"_s.arg(path));
    case WholeFile::SaveResult::WriteFailed:
        throw LorvoError(u"Stream write error"_s);
    case WholeFile::SaveResult::NotAFile:
        cannotOpen(path);
    }
}

} // namespace PhraseFile
