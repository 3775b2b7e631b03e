#include "SearchQuery.h"

#include "TextFold.h"

#include <algorithm>

SearchQuery::SearchQuery(QStringView typed)
{
    const QString folded = TextFold::folded(typed);
    const auto end = folded.cend();
    for (auto start = folded.cbegin(); start != end;) {
        start = std::find_if_not(start, end, [](QChar c) { return c.isSpace(); });
        const auto stop = std::find_if(start, end, [](QChar c) { return c.isSpace(); });
        if (start == stop)
            break;
        const QStringView word(start, stop);
        Term term {word.toString()};
        term.pinyin = word.size() <= MaxPinyinLength
            && std::all_of(word.begin(), word.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
        m_terms.append(term);
        start = stop;
    }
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
