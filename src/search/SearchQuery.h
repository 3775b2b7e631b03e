#pragma once

#include <QList>
#include <QString>
#include <QStringView>

/**
 * What the user typed in the picker, as the terms a phrase must all match. Terms are separated by
 * blanks and kept folded (see TextFold). A term of Latin letters and Han characters can match as
 * pinyin too: its letters spell the readings of Han characters, its Han characters stand for
 * themselves (`您hao`, `ni好`).
 */
class SearchQuery
{
public:
    struct Term
    {
        QString text;
        bool pinyin = false;
        friend bool operator==(const Term &, const Term &) = default;
    };

    /** Terms longer than this match as text only: the pinyin matcher follows a term's letters in one word. */
    static constexpr qsizetype MaxPinyinLength = 63;

    SearchQuery() = default;
    explicit SearchQuery(QStringView typed);

    bool isEmpty() const { return m_terms.isEmpty(); }
    const QList<Term> &terms() const { return m_terms; }
    /**
     * The terms written together, for a query of several: input methods type a blank between
     * syllables (`ni hao`), and a phrase in which the terms follow one another ranks first.
     * Empty for a query of one term.
     */
    const Term &joined() const { return m_joined; }

    /**
     * True when every phrase this query matches is matched by `wider` as well, so that this query's
     * results are found among `wider`'s: each of `wider`'s terms is a prefix of one of these, or,
     * where that term could only match as text, a part of one.
     */
    bool narrows(const SearchQuery &wider) const;

    static Term makeTerm(QStringView folded);

private:
    QList<Term> m_terms;
    Term m_joined;
};
