#pragma once

#include "PhraseMatcher.h"
#include "PinyinTable.h"
#include "SearchQuery.h"

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <array>
#include <chrono>

class PhraseListModel;

/**
 * A search across the seven category lists as they are at the time of the search: the lists stay
 * the one copy of the phrases, and all the search keeps of its own is the rows it found.
 *
 * A search runs in short steps on the event loop, so that typing never waits for it: the first step
 * runs at once, the rest follow one by one and a new query ends them. A query that narrows the last
 * one (a letter typed at the end, a term added) looks only among the last one's results.
 */
class PhraseSearch : public QObject {
    Q_OBJECT

public:
    static constexpr int CategoryCount = 7;
    /** The longest a step may run before it lets the event loop go on. */
    static constexpr std::chrono::milliseconds StepTime {8};

    struct Hit {
        int category; // 1 to 7
        int row;
        friend bool operator==(Hit, Hit) = default;
    };

    explicit PhraseSearch(
        const std::array<const PhraseListModel *, CategoryCount> &lists, QObject *parent = nullptr);

    /** Starts a search for what the user typed; an empty query finds nothing. */
    void setQuery(const QString &typed);
    const SearchQuery &query() const { return m_query; }

    /** The results found so far, in category order and then list order. */
    qsizetype count() const;
    Hit at(qsizetype index) const;
    bool isFinished() const { return m_category == CategoryCount; }
    /** Runs the rest of the search at once. */
    void finish();

    /** Where the query matches in a phrase's text, for showing it. */
    QList<PhraseMatcher::Range> matchedRanges(QStringView text);

    const PinyinTable &readings() const { return m_readings; }

Q_SIGNALS:
    /** The results were emptied: a new query, or a list changed under the last one. */
    void restarted();
    /** Results `first` to `last` were added at the end. */
    void found(qsizetype first, qsizetype last);
    void finished();

private:
    /** What is left to search in one list: the candidate rows, then every row from `fullFrom` on. */
    struct Scan {
        QList<int> candidates;
        qsizetype nextCandidate = 0;
        int fullFrom = 0;
        QList<int> hits;
    };

    void start(bool narrowing);
    void step(bool toTheEnd);
    /** Searches list `n` until its end or the deadline; false when the time ran out first. */
    bool scan(int n, const QDeadlineTimer &deadline);
    void listsChanged();

    std::array<const PhraseListModel *, CategoryCount> m_lists;
    std::array<Scan, CategoryCount> m_scans;
    int m_category = CategoryCount; // the list being searched, from 0; CategoryCount when done
    SearchQuery m_query;
    PinyinTable m_readings;
    PhraseMatcher m_matcher;
    QTimer m_nextStep;
};
