#include "PinyinTable.h"

#include <QChar>
#include <QtGlobal>
#include <unicode/translit.h>
#include <unicode/unistr.h>

struct PinyinTable::Transliterator {
    std::unique_ptr<icu::Transliterator> hanToLatin;
};

PinyinTable::PinyinTable()
    : m_syllables {QByteArray()}
{
}

PinyinTable::~PinyinTable() = default;

quint16 PinyinTable::lookUp(char32_t character)
{
    if (character >= 0x10000) {
        if (const auto found = m_beyondBmp.constFind(character); found != m_beyondBmp.cend())
            return *found;
    }
    quint16 number = NoReading;
    if (QChar::script(character) == QChar::Script_Han) {
        const QByteArray syllable = transliterate(character);
        if (!syllable.isEmpty()) {
            auto known = m_syllableNumbers.find(syllable);
            if (known == m_syllableNumbers.end()) {
                // Some four hundred syllables in all: far fewer than the numbers there are.
                if (m_syllables.size() >= Unknown)
                    return NoReading;
                known = m_syllableNumbers.insert(syllable, quint16(m_syllables.size()));
                m_syllables.append(syllable);
            }
            number = *known;
        }
    }
    ++m_lookedUp;
    if (character < 0x10000) {
        if (m_bmp.empty())
            m_bmp.assign(0x10000, Unknown);
        m_bmp[character] = number;
    } else {
        m_beyondBmp.insert(character, number);
    }
    return number;
}

QByteArray PinyinTable::transliterate(char32_t character)
{
    if (!m_transliterator) {
        // Compiling ICU's Han-Latin rules is the one slow step (about a tenth of a second); done once,
        // on the first search that needs a reading.
        UErrorCode status = U_ZERO_ERROR;
        m_transliterator = std::make_unique<Transliterator>();
        m_transliterator->hanToLatin.reset(
            icu::Transliterator::createInstance("Han-Latin; NFD", UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            m_transliterator->hanToLatin.reset();
        // Text search still works without ICU's data; only pinyin finds nothing.
        if (!m_transliterator->hanToLatin)
            qWarning("No pinyin readings: ICU's Han-Latin transform is missing (%s)", u_errorName(status));
    }
    if (!m_transliterator->hanToLatin)
        return {};
    icu::UnicodeString text {UChar32(character)};
    m_transliterator->hanToLatin->transliterate(text);

    // Decomposed, the tones are marks after their vowels and ü is u and a diaeresis.
    QByteArray syllable;
    for (int i = 0; i < text.length(); ++i) {
        const char16_t unit = text.charAt(i);
        if (unit >= u'a' && unit <= u'z')
            syllable.append(char(unit));
        else if (unit >= u'A' && unit <= u'Z')
            syllable.append(char(unit - u'A' + u'a'));
        else if (unit == 0x0308 && syllable.endsWith('u'))
            syllable.back() = 'v';
    }
    return syllable;
}
