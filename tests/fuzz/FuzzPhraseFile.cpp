// Phrase files: reading, writing back and editing, checked against the file rules.
// Input: a byte that picks the row to edit, a field with the new text as UTF-8, then the file.
#include "FuzzInput.h"
#include "PhraseCodec.h"
#include "PhraseFile.h"
#include "PhraseListModel.h"
#include "Require.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// The code units of a file after its mark, or of a phrase: bytes, or 16-bit units in UTF-16.
std::u16string unitsOf(QByteArrayView body, PhraseCodec codec)
{
    std::u16string units;
    if (!codec.isUtf16()) {
        for (const char byte : body)
            units.push_back(static_cast<unsigned char>(byte));
        return units;
    }
    const bool littleEndian = codec.encoding() == PhraseCodec::Utf16LE;
    for (qsizetype i = 0; i + 1 < body.size(); i += 2) {
        const auto first = static_cast<unsigned char>(body[i]);
        const auto second = static_cast<unsigned char>(body[i + 1]);
        units.push_back(char16_t(littleEndian ? first | second << 8 : first << 8 | second));
    }
    return units;
}

QByteArrayView bodyOf(QByteArrayView file, PhraseCodec codec)
{
    return file.sliced(codec.fileMark().size());
}

bool isLineEnd(char16_t unit)
{
    return unit == u'\r' || unit == u'\n';
}

qsizetype lineEndCount(const std::u16string &units)
{
    qsizetype count = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (isLineEnd(units[i]) && !(units[i] == u'\n' && i > 0 && units[i - 1] == u'\r'))
            ++count;
    }
    return count;
}

// Half a UTF-16 code unit at the end.
bool hasOddByte(QByteArrayView body, PhraseCodec codec)
{
    return codec.isUtf16() && body.size() % 2 != 0;
}

// Written as "every phrase followed by CR LF" already: the only files written back byte for byte.
bool isWrittenForm(QByteArrayView file, PhraseCodec codec)
{
    const QByteArrayView body = bodyOf(file, codec);
    if (hasOddByte(body, codec))
        return false;
    const std::u16string units = unitsOf(body, codec);
    if (units.empty())
        return true;
    const auto count = [&units](char16_t unit) { return std::count(units.begin(), units.end(), unit); };
    return units.ends_with(u"\r\n") && count(u'\r') == count(u'\n') && count(u'\r') == lineEndCount(units);
}

QList<QByteArray> phrasesOf(const PhraseListModel &model)
{
    QList<QByteArray> phrases;
    for (int row = 0; row < model.rowCount(); ++row)
        phrases.append(model.phrase(row));
    return phrases;
}

// Byte-order marks at the start of a text are taken for its encoding's, which neither shows.
QString withoutLeadingMarks(QString text)
{
    while (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// The text a phrase shows after it was set to `entered`: line breaks turned into spaces.
QString shownAfterEntering(QString entered)
{
    entered.replace(u"\r\n"_s, u" "_s).replace(u'\r', u' ').replace(u'\n', u' ');
    return withoutLeadingMarks(entered);
}

void checkReadAndWriteBack(QByteArrayView file)
{
    PhraseListModel model;
    model.load(file.toByteArray());
    const PhraseCodec codec = model.codec();

    for (const auto &line : PhraseFile::split(file, codec)) {
        const std::u16string units = unitsOf(line, codec);
        require(std::none_of(units.begin(), units.end(), isLineEnd), "no phrase holds a line end");
    }
    // Half a UTF-16 character at the end is completed with a zero byte; then it is read as any other.
    QByteArray completed = file.toByteArray();
    if (hasOddByte(bodyOf(file, codec), codec))
        completed.append('\0');
    const std::u16string units = unitsOf(bodyOf(completed, codec), codec);
    const bool endsInText = !units.empty() && !isLineEnd(units.back());
    require(model.rowCount() == lineEndCount(units) + (endsInText ? 1 : 0), "one phrase per line");

    const QByteArray written = model.fileBytes();
    require(isWrittenForm(written, codec), "every written phrase is followed by CR LF");
    require((written == file) == isWrittenForm(file, codec),
        "a file in the written form is written back as it was");

    PhraseListModel reread;
    reread.load(written);
    require(reread.codec() == codec, "written back, the file keeps its encoding");
    require(phrasesOf(reread) == phrasesOf(model), "written back, the file reads as the same phrases");
    require(reread.fileBytes() == written, "writing again changes nothing");
}

// After one phrase was set or inserted, the file holds the others as they were, and the new text.
void checkOneChange(const PhraseListModel &model, const QList<QByteArray> &expectedOthers, int changedRow,
    const QString &entered)
{
    require(withoutLeadingMarks(model.text(changedRow)) == shownAfterEntering(entered),
        "the new text is shown as entered");
    QList<QByteArray> expected = expectedOthers;
    expected[changedRow] = model.phrase(changedRow);

    PhraseListModel reread;
    reread.load(model.fileBytes());
    require(phrasesOf(reread) == expected, "only the changed phrase's bytes change");
    // Valid UTF-8 is told from legacy Chinese that happens to be valid UTF-8 by its letters alone
    // (see PhraseCodec::detect): new text can carry a file across that rule, either way.
    const bool decidedByItsLetters = model.fileBytes().isValidUtf8();
    require(reread.codec() == model.codec() || decidedByItsLetters, "a change keeps the file's encoding");
}

void checkEdit(QByteArrayView file, int rowChoice, const QString &entered)
{
    PhraseListModel model;
    model.load(file.toByteArray());
    const QList<QByteArray> before = phrasesOf(model);
    if (!before.isEmpty()) {
        const int row = rowChoice % int(before.size());
        require(model.setData(model.index(row), entered), "an edit is taken");
        checkOneChange(model, before, row, entered);
    }

    const int row = rowChoice % int(model.rowCount() + 1);
    QList<QByteArray> withRow = phrasesOf(model);
    withRow.insert(row, QByteArray());
    model.insertText(row, entered);
    checkOneChange(model, withRow, row, entered);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const int rowChoice = input.takeByte();
    const QString entered = QString::fromUtf8(input.takeField());
    const QByteArrayView file = input.rest();

    checkReadAndWriteBack(file);
    checkEdit(file, rowChoice, entered);
    return 0;
}
