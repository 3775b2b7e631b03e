#include "PinyinTable.h"

#include "PinyinReadings.inc"

#include <array>
#include <iterator>

namespace {

constexpr qsizetype SetCount = std::size(PinyinReadings::SetStarts) - 1;
constexpr qsizetype SyllableCount = std::size(PinyinReadings::SyllableStarts) - 1;

constexpr quint32 letterBit(char letter)
{
    return quint32(1) << (letter - 'a');
}

constexpr QByteArrayView syllableOf(qsizetype n)
{
    return QByteArrayView(PinyinReadings::SyllableText + PinyinReadings::SyllableStarts[n],
                          PinyinReadings::SyllableStarts[n + 1] - PinyinReadings::SyllableStarts[n]);
}

// The first letters each set of readings can be typed with (about 20 KiB): a search tells at a
// glance the characters a term cannot start at. Worked out by the compiler from the table.
constexpr std::array<quint32, SetCount> firstLetterSets()
{
    std::array<quint32, SetCount> result {};
    for (qsizetype set = 0; set < SetCount; ++set) {
        for (int i = PinyinReadings::SetStarts[set]; i < PinyinReadings::SetStarts[set + 1]; ++i) {
            const char first = syllableOf(PinyinReadings::SetSyllables[i]).front();
            result[set] |= letterBit(first);
            if (first == 'v') // ü, typed as v or u
                result[set] |= letterBit('u');
        }
    }
    return result;
}

constexpr std::array<quint8, SyllableCount> initialLengths()
{
    std::array<quint8, SyllableCount> result {};
    for (qsizetype n = 1; n < SyllableCount; ++n) {
        const QByteArrayView letters = syllableOf(n);
        const bool twoLetters = letters.size() > 1 && letters[1] == 'h'
            && (letters[0] == 'z' || letters[0] == 'c' || letters[0] == 's');
        result[n] = twoLetters ? 2 : 1;
    }
    return result;
}

constexpr std::array<quint32, SetCount> FirstLetterSets = firstLetterSets();
constexpr std::array<quint8, SyllableCount> InitialLengthTable = initialLengths();

} // namespace

namespace PinyinTable::Table {

const char32_t End = PinyinReadings::End;
const int BlockSize = PinyinReadings::BlockSize;
const quint16 *const BlockOf = PinyinReadings::BlockOf;
const quint16 *const Blocks = PinyinReadings::Blocks;
const quint16 *const SetStarts = PinyinReadings::SetStarts;
const quint16 *const SetSyllables = PinyinReadings::SetSyllables;
const quint16 *const SyllableStarts = PinyinReadings::SyllableStarts;
const char *const SyllableText = PinyinReadings::SyllableText;
const quint32 *const FirstLetters = FirstLetterSets.data();
const quint8 *const InitialLengths = InitialLengthTable.data();

} // namespace PinyinTable::Table
