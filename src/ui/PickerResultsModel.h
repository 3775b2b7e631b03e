#pragma once

#include "PhraseSearch.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QTimer>

#include <array>
#include <chrono>

class PhraseListModel;

/** The picker's results as rows: each a phrase and the caption of its category, read from the lists. */
class PickerResultsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { CaptionRole = Qt::UserRole + 1 };

    /** A result shows at most this many characters of its phrase: more never fit on one line. */
    static constexpr qsizetype ShownLength = 1024;
    static constexpr std::chrono::milliseconds ShowInterval {250};

    PickerResultsModel(PhraseSearch *search, const std::array<const PhraseListModel *, 7> &lists,
        const QStringList &captions, QObject *parent = nullptr);

    PhraseSearch::Hit hit(const QModelIndex &index) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    /** Shows as rows what the search has found so far. */
    void showFound();

    PhraseSearch *m_search;
    std::array<const PhraseListModel *, 7> m_lists;
    QStringList m_captions;
    // The results the rows show: the search has found these, and perhaps more not yet shown.
    int m_shown = 0;
    // The view lays out all its rows again for every batch of new ones: after the first results of
    // a search, new ones are shown a few times a second only, not after every step of the search.
    QTimer m_showLater;
};
