#include "PhraseSearch.h"

#include "PhraseListModel.h"

#include <QDeadlineTimer>
#include <utility>

PhraseSearch::PhraseSearch(const std::array<const PhraseListModel *, CategoryCount> &lists, QObject *parent)
    : QObject(parent)
    , m_lists(lists)
    , m_matcher(m_readings)
{
    m_nextStep.setSingleShot(true);
    connect(&m_nextStep, &QTimer::timeout, this, [this] { step(false); });
    for (const PhraseListModel *list : m_lists) {
        // Rows found before a change may now be other phrases or none: every change starts the search again.
        connect(list, &QAbstractItemModel::modelReset, this, &PhraseSearch::listsChanged);
        connect(list, &QAbstractItemModel::rowsInserted, this, &PhraseSearch::listsChanged);
        connect(list, &QAbstractItemModel::rowsRemoved, this, &PhraseSearch::listsChanged);
        connect(list, &QAbstractItemModel::rowsMoved, this, &PhraseSearch::listsChanged);
        connect(list, &QAbstractItemModel::layoutChanged, this, &PhraseSearch::listsChanged);
        connect(list, &QAbstractItemModel::dataChanged, this, &PhraseSearch::listsChanged);
    }
}

void PhraseSearch::setQuery(const QString &typed)
{
    SearchQuery query(typed);
    if (query.terms() == m_query.terms())
        return;
    const bool narrowing = !m_query.isEmpty() && query.narrows(m_query);
    m_query = std::move(query);
    start(narrowing);
}

void PhraseSearch::start(bool narrowing)
{
    m_nextStep.stop();
    for (Scan &scan : m_scans) {
        if (narrowing) {
            // The last results, then what the last search had not reached yet.
            scan.hits.append(scan.candidates.mid(scan.nextCandidate));
            scan.candidates = std::exchange(scan.hits, {});
        } else {
            scan.candidates = {};
            scan.hits = {};
            scan.fullFrom = 0;
        }
        scan.nextCandidate = 0;
    }
    if (m_query.isEmpty()) {
        m_scans = {};
        m_category = CategoryCount;
    } else {
        m_category = 0;
    }
    Q_EMIT restarted();
    if (!m_query.isEmpty())
        step(false);
}

qsizetype PhraseSearch::count() const
{
    qsizetype total = 0;
    for (const Scan &scan : m_scans)
        total += scan.hits.size();
    return total;
}

PhraseSearch::Hit PhraseSearch::at(qsizetype index) const
{
    for (int n = 0; n < CategoryCount; ++n) {
        const QList<int> &hits = m_scans[n].hits;
        if (index < hits.size())
            return {n + 1, hits.at(index)};
        index -= hits.size();
    }
    Q_UNREACHABLE();
    return {};
}

void PhraseSearch::finish()
{
    if (!isFinished())
        step(true);
}

void PhraseSearch::step(bool toTheEnd)
{
    const QDeadlineTimer deadline
        = toTheEnd ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(StepTime);
    const qsizetype before = count();
    while (m_category < CategoryCount && scan(m_category, deadline))
        ++m_category;
    if (const qsizetype after = count(); after > before)
        Q_EMIT found(before, after - 1);
    if (isFinished())
        Q_EMIT finished();
    else
        m_nextStep.start(0);
}

bool PhraseSearch::scan(int n, const QDeadlineTimer &deadline)
{
    const PhraseListModel *list = m_lists[n];
    Scan &scan = m_scans[n];
    QStringDecoder decoder = list->codec().decoder();
    const int rows = list->rowCount();
    qsizetype bytesSinceCheck = 0;
    // Looking at the clock costs about as much as a short phrase: once in a while is enough.
    const auto timeIsUp = [&](qsizetype bytes) {
        bytesSinceCheck += bytes + 256;
        if (bytesSinceCheck < 16 * 1024)
            return false;
        bytesSinceCheck = 0;
        return deadline.hasExpired();
    };
    while (scan.nextCandidate < scan.candidates.size()) {
        const int row = scan.candidates.at(scan.nextCandidate++);
        if (row >= rows)
            continue;
        const QByteArray &phrase = list->phraseBytes(row);
        if (m_matcher.matches(m_query, phrase, decoder))
            scan.hits.append(row);
        if (timeIsUp(phrase.size()))
            return false;
    }
    while (scan.fullFrom < rows) {
        const int row = scan.fullFrom++;
        const QByteArray &phrase = list->phraseBytes(row);
        if (m_matcher.matches(m_query, phrase, decoder))
            scan.hits.append(row);
        if (timeIsUp(phrase.size()))
            return false;
    }
    // Done with this list: what it searched is kept only as its results.
    scan.candidates = {};
    scan.nextCandidate = 0;
    return true;
}

QList<PhraseMatcher::Range> PhraseSearch::matchedRanges(QStringView text)
{
    return m_matcher.matchedRanges(m_query, text);
}

void PhraseSearch::listsChanged()
{
    if (!m_query.isEmpty())
        start(false);
}
