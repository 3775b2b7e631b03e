#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <memory>
#include <vector>

/**
 * The pinyin reading of Han characters, one reading per character, as ICU's Han-Latin transform
 * gives it: lower-case letters without tone marks, ü written as v (绿 → lv). A character is
 * transliterated the first time it is asked for and remembered after that, so only the characters
 * that occur in the phrases are ever looked up.
 */
class PinyinTable {
public:
    PinyinTable();
    ~PinyinTable();
    PinyinTable(const PinyinTable &) = delete;
    PinyinTable &operator=(const PinyinTable &) = delete;

    /** The reading of `character`; empty for a character that is not Han or has no reading. */
    QByteArrayView reading(char32_t character)
    {
        if (character < m_bmp.size() && m_bmp[character] != Unknown)
            return m_syllables.at(m_bmp[character]);
        return m_syllables.at(lookUp(character));
    }

    /** How many characters have been looked up so far. */
    qsizetype size() const { return m_lookedUp; }

private:
    static constexpr quint16 Unknown = 0xFFFF;
    static constexpr quint16 NoReading = 0;

    quint16 lookUp(char32_t character);
    QByteArray transliterate(char32_t character);

    struct Transliterator;
    std::unique_ptr<Transliterator> m_transliterator;
    // Syllable numbers of the Basic Multilingual Plane by code point; the rarer characters beyond it in a
    // hash.
    std::vector<quint16> m_bmp;
    QHash<char32_t, quint16> m_beyondBmp;
    QList<QByteArray> m_syllables;
    QHash<QByteArray, quint16> m_syllableNumbers;
    qsizetype m_lookedUp = 0;
};
