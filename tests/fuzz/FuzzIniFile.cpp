// The settings file: reading and writing one key, checked against the file rules.
// Input: fields with a section name, a key name and a value, then the file.
#include "FuzzInput.h"
#include "IniFile.h"
#include "LorvoError.h"
#include "Require.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// One folder for the whole run, in memory where the system offers it: every input is a file write.
const QString &scratchPath()
{
    static const QTemporaryDir dir(QDir(u"/dev/shm"_s).exists() ? u"/dev/shm/lorvo-fuzz-XXXXXX"_s
                                                                : QDir::tempPath() + u"/lorvo-fuzz-XXXXXX"_s);
    static const QString path = dir.filePath(u"Lorvo.ini"_s);
    require(dir.isValid(), "a scratch folder can be made");
    return path;
}

QByteArray fileBytes()
{
    QFile file(scratchPath());
    require(file.open(QIODevice::ReadOnly), "the scratch file can be read");
    return file.readAll();
}

void layOut(QByteArrayView bytes)
{
    QFile file(scratchPath());
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the scratch file can be written");
    require(file.write(bytes.data(), bytes.size()) == bytes.size(), "the scratch file can be written");
}

struct Line {
    QByteArrayView text;
    QByteArrayView end; // CR LF, CR, LF, or nothing on a last line

    friend bool operator==(const Line &, const Line &) = default;
};

QList<Line> linesOf(QByteArrayView bytes)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        qsizetype next = end;
        if (next < bytes.size())
            next += bytes.sliced(end).startsWith("\r\n") ? 2 : 1;
        lines.append({bytes.sliced(start, end - start), bytes.sliced(end, next - end)});
        start = next;
    }
    return lines;
}

// Between `before` and `after` only the key's line changed, or the key's line (after its section's
// header where that was missing too) was added; a last line may have gained a line end on the way.
void checkOnlyKeyLineChanged(QByteArrayView before, QByteArrayView after, QByteArrayView section,
    QByteArrayView key, QByteArrayView value)
{
    const QByteArrayView utf8Mark = "\xEF\xBB\xBF";
    if (before.startsWith(utf8Mark)) {
        require(after.startsWith(utf8Mark), "the byte-order mark stays");
        before = before.sliced(utf8Mark.size());
        after = after.sliced(utf8Mark.size());
    }
    QList<Line> old = linesOf(before);
    QList<Line> now = linesOf(after);
    while (!old.isEmpty() && !now.isEmpty() && old.front() == now.front()) {
        old.removeFirst();
        now.removeFirst();
    }
    while (!old.isEmpty() && !now.isEmpty() && old.back() == now.back()) {
        old.removeLast();
        now.removeLast();
    }
    const QByteArrayView crlf = "\r\n";
    if (old.size() == 1 && old.front().end.isEmpty() && !now.isEmpty()
        && now.front() == Line {old.front().text, crlf}) {
        old.removeFirst();
        now.removeFirst();
    }
    if (old.size() == 1) {
        const QByteArrayView oldText = old.front().text;
        const qsizetype equals = oldText.indexOf('=');
        require(equals >= 0 && now.size() == 1 && now.front().end == old.front().end
                && now.front().text == oldText.first(equals + 1).toByteArray().append(value),
            "only the value of the key's line changes");
        return;
    }
    require(old.isEmpty() && now.size() <= 2, "at most a section and a key line are added");
    const QByteArray keyLine = key.toByteArray().append('=').append(value);
    const QByteArray header = '[' + section.toByteArray() + ']';
    if (now.size() >= 1)
        require(now.back() == Line {keyLine, crlf}, "an added key is written as key=value");
    if (now.size() == 2)
        require(now.front() == Line {header, crlf}, "an added section is written as [section]");
}

// Writes with `write`, which throws when it refuses; then checks what the file holds.
template<typename Write>
bool checkWrite(
    QByteArrayView file, QByteArrayView section, QByteArrayView key, QByteArrayView value, Write write)
{
    layOut(file);
    IniFile settings(scratchPath());
    try {
        write(settings);
    } catch (const LorvoError &) {
        require(fileBytes() == file, "a refused write leaves the file as it was");
        return false;
    }
    checkOnlyKeyLineChanged(file, fileBytes(), section, key, value);
    return true;
}

void checkRead(QByteArrayView file, QByteArrayView section, QByteArrayView key)
{
    layOut(file);
    const IniFile settings(scratchPath());
    const QByteArray missing("\n"); // no value can hold a line break
    const QByteArray value = settings.readString(section, key, missing);
    require(settings.readString(section, key, missing) == value, "reading twice gives the same");
    require(fileBytes() == file, "reading leaves the file as it was");
    require(value == missing || value.size() < 2048, "a value is cut to what a 2048-byte buffer holds");
    const std::optional<int> number = IniFile::parseInteger(value);
    if (value != missing && number)
        require(settings.readInteger(section, key, ~*number) == *number, "a number reads as that number");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const QByteArrayView section = input.takeField();
    const QByteArrayView key = input.takeField();
    const QByteArrayView value = input.takeField();
    const QByteArrayView file = input.rest();

    checkRead(file, section, key);
    checkRead(file, "Option", "Top");

    const bool written = checkWrite(
        file, section, key, value, [&](IniFile &settings) { settings.writeString(section, key, value); });
    if (written)
        require(IniFile(scratchPath()).readString(section, key) == value,
            "a written value reads back as written");

    const int number = int(qHash(value));
    const QByteArray digits = QByteArray::number(number);
    // What the program itself writes must always go in.
    const bool numberWritten = checkWrite(file, "Option", "BkColor", digits,
        [&](IniFile &settings) { settings.writeInteger("Option", "BkColor", number); });
    require(numberWritten, "a number goes into any readable file");
    require(IniFile(scratchPath()).readInteger("Option", "BkColor", ~number) == number,
        "a written number reads back as written");
    return 0;
}
