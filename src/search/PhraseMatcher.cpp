#include "PhraseMatcher.h"

#include "PinyinTable.h"
#include "TextFold.h"

#include <algorithm>

namespace {

// After a phrase longer than this the decoding buffer is given back rather than kept for the next.
constexpr qsizetype KeptBufferSize = 64 * 1024;

char32_t characterAt(QStringView text, qsizetype index, qsizetype *next)
{
    const QChar unit = text[index];
    if (unit.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
        *next = index + 2;
        return QChar::surrogateToUcs4(unit, text[index + 1]);
    }
    *next = index + 1;
    return unit.unicode();
}

// v stands for ü in a reading; people type either u or v for it.
bool letterMatches(QChar typed, char reading)
{
    return typed.unicode() == char16_t(reading) || (reading == 'v' && typed == u'u');
}

} // namespace

PhraseMatcher::PhraseMatcher(PinyinTable &readings)
    : m_readings(readings)
{
}

bool PhraseMatcher::matches(const SearchQuery &query, QByteArrayView phrase, QStringDecoder &decoder)
{
    const qsizetype space = decoder.requiredSpace(phrase.size());
    if (m_buffer.size() < space)
        m_buffer.resize(space);
    QChar *begin = m_buffer.data();
    QChar *end = decoder.appendToBuffer(begin, phrase);
    // Each phrase is decoded on its own: nothing of one may carry over into the next.
    decoder.resetState();
    TextFold::foldInPlace(begin, end);
    const bool matched = matchesFolded(query, QStringView(begin, end));
    if (m_buffer.size() > KeptBufferSize)
        m_buffer = QString();
    return matched;
}

bool PhraseMatcher::matches(const SearchQuery &query, QStringView text)
{
    return matchesFolded(query, TextFold::folded(text));
}

bool PhraseMatcher::matchesFolded(const SearchQuery &query, QStringView folded)
{
    return std::all_of(query.terms().cbegin(), query.terms().cend(),
        [this, folded](const SearchQuery::Term &term) { return termMatches(term, folded); });
}

bool PhraseMatcher::termMatches(const SearchQuery::Term &term, QStringView folded)
{
    if (folded.indexOf(term.text) >= 0)
        return true;
    if (!term.pinyin)
        return false;
    const QChar first = term.text.front();
    for (qsizetype i = 0, next = 0; i < folded.size(); i = next) {
        const QByteArrayView reading = m_readings.reading(characterAt(folded, i, &next));
        if (!reading.isEmpty() && letterMatches(first, reading.front())
            && pinyinEnd(folded, term.text, i) >= 0)
            return true;
    }
    return false;
}

qsizetype PhraseMatcher::pinyinEnd(QStringView folded, QStringView term, qsizetype start)
{
    // Bit p set: some way through the characters so far has used the first p letters of the term.
    const qsizetype length = term.size();
    quint64 used = 1;
    for (qsizetype i = start, next = 0; i < folded.size() && used != 0; i = next) {
        const QByteArrayView reading = m_readings.reading(characterAt(folded, i, &next));
        const qsizetype initial
            = reading.size() > 1 && reading[1] == 'h' && QByteArrayView("zcs").contains(reading[0]) ? 2 : 1;
        quint64 reached = 0;
        for (qsizetype p = 0; p < length; ++p) {
            if (!(used & (quint64(1) << p)))
                continue;
            qsizetype same = 0;
            while (same < reading.size() && p + same < length && letterMatches(term[p + same], reading[same]))
                ++same;
            if (p + same == length && same > 0)
                return next;
            if (same >= initial)
                reached |= quint64(1) << (p + initial);
            if (same >= 1)
                reached |= quint64(1) << (p + 1);
            if (same == reading.size() && same > 0)
                reached |= quint64(1) << (p + same);
        }
        used = reached;
    }
    return -1;
}

QList<PhraseMatcher::Range> PhraseMatcher::matchedRanges(const SearchQuery &query, QStringView text)
{
    const QString folded = TextFold::folded(text);
    QList<Range> ranges;
    for (const SearchQuery::Term &term : query.terms()) {
        for (qsizetype at = folded.indexOf(term.text); at >= 0; at = folded.indexOf(term.text, at + 1))
            ranges.append({at, term.text.size()});
        if (!term.pinyin)
            continue;
        for (qsizetype i = 0, next = 0; i < folded.size(); i = next) {
            characterAt(folded, i, &next);
            if (const qsizetype end = pinyinEnd(folded, term.text, i); end >= 0)
                ranges.append({i, end - i});
        }
    }
    std::sort(ranges.begin(), ranges.end());
    QList<Range> joined;
    for (const Range &range : ranges) {
        if (!joined.isEmpty() && range.first <= joined.back().first + joined.back().second) {
            const qsizetype end
                = std::max(joined.back().first + joined.back().second, range.first + range.second);
            joined.back().second = end - joined.back().first;
        } else {
            joined.append(range);
        }
    }
    return joined;
}
