#pragma once

#include "SearchQuery.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringView>
#include <utility>

class PinyinTable;

/**
 * Decides whether a phrase matches a query. A term matches when it is part of the phrase's text
 * (both folded, see TextFold), or, for a term of Latin letters, when it spells the pinyin of a run
 * of the phrase's Han characters: each character in the run gives the next letters of the term
 * from the start of its reading, at least its first letter and at most the whole syllable, until
 * the term is used up. So `nh`, `nihao`, `nih` and `nhao` all match 你好; `ihao` does not.
 */
class PhraseMatcher {
public:
    using Range = std::pair<qsizetype, qsizetype>; // start and length, in UTF-16 code units

    explicit PhraseMatcher(PinyinTable &readings);

    /** Whether a phrase, given as the bytes its list holds and the decoder of that list, matches every term.
     */
    bool matches(const SearchQuery &query, QByteArrayView phrase, QStringDecoder &decoder);
    bool matches(const SearchQuery &query, QStringView text);

    /** Where the terms match in `text`, in order, overlapping ones joined: for showing the matches. */
    QList<Range> matchedRanges(const SearchQuery &query, QStringView text);

private:
    bool matchesFolded(const SearchQuery &query, QStringView folded);
    bool termMatches(const SearchQuery::Term &term, QStringView folded);
    /** Where a pinyin match of `term` that starts at `start` ends, or -1 when none starts there. */
    qsizetype pinyinEnd(QStringView folded, QStringView term, qsizetype start);

    PinyinTable &m_readings;
    QString m_buffer;
};
