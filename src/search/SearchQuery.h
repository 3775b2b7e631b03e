#pragma once

#include <QList>
#include <QString>
#include <QStringView>

/**
 * What the user typed in the picker, as the terms a phrase must all match. Terms are separated by
 * blanks and kept folded (see TextFold). A term of Latin letters only can match as pinyin too.
 */
class SearchQuery {
public:
    struct Term {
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
     * True when every phrase this query matches is matched by `wider` as well, so that this query's
     * results are found among `wider`'s: each of `wider`'s terms is a prefix of one of these, or,
     * where that term could only match as text, a part of one.
     */
    bool narrows(const SearchQuery &wider) const;

private:
    QList<Term> m_terms;
};
