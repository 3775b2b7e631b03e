#include "PinyinTable.h"

#include "PinyinReadings.inc"

namespace PinyinTable {

std::span<const quint16> readings(char32_t character)
{
    if (character >= PinyinReadings::End)
        return {};
    const quint16 block = PinyinReadings::BlockOf[character / PinyinReadings::BlockSize];
    const quint16 set
        = PinyinReadings::Blocks[block * PinyinReadings::BlockSize + character % PinyinReadings::BlockSize];
    return std::span<const quint16>(PinyinReadings::SetSyllables + PinyinReadings::SetStarts[set],
        PinyinReadings::SetSyllables + PinyinReadings::SetStarts[set + 1]);
}

QByteArrayView syllable(quint16 number)
{
    const qsizetype start = PinyinReadings::SyllableStarts[number];
    return QByteArrayView(
        PinyinReadings::SyllableText + start, PinyinReadings::SyllableStarts[number + 1] - start);
}

} // namespace PinyinTable
