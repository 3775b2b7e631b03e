#include "SearchQuery.h"

#include "TextFold.h"

#include <algorithm>

namespace {

bool isLetter(char16_t unit)
{
    return unit >= u'a' && unit <= u'z';
}

} // namespace

SearchQuery::SearchQuery(QStringView typed)
{
    const QString folded = TextFold::folded(typed);
    const auto end = folded.cend();
    QString joined;
    for (auto start = folded.cbegin(); start != end;) {
        start = std::find_if_not(start, end, [](QChar c) { return c.isSpace(); });
        const auto stop = std::find_if(start, end, [](QChar c) { return c.isSpace(); });
        if (start == stop)
            break;
        m_terms.append(makeTerm(QStringView(start, stop)));
        joined += QStringView(start, stop);
        start = stop;
    }
    if (m_terms.size() > 1)
        m_joined = makeTerm(joined);
}

SearchQuery::Term SearchQuery::makeTerm(QStringView word)
{
    Term term {word.toString()};
    if (word.size() > MaxPinyinLength)
        return term;
    bool letters = false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (isLetter(word[i].unicode())) {
            letters = true;
            continue;
        }
        char32_t code = word[i].unicode();
        if (word[i].isHighSurrogate() && i + 1 < word.size() && word[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(word[i], word[i + 1]);
            ++i;
        }
        if (QChar::script(code) != QChar::Script_Han)
            return term;
    }
    term.pinyin = letters;
    return term;
}

bool SearchQuery::narrows(const SearchQuery &wider) const
{
    return std::all_of(wider.m_terms.cbegin(), wider.m_terms.cend(), [this](const Term &widerTerm) {
        return std::any_of(m_terms.cbegin(), m_terms.cend(), [&widerTerm](const Term &term) {
            // A pinyin match of a term is one of every prefix of it, but not of every part of it.
            return term.text.startsWith(widerTerm.text)
                || (!term.pinyin && term.text.contains(widerTerm.text));
        });
    });
}
