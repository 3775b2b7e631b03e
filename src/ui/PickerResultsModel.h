#pragma once

#include "PhraseSearch.h"

#include <QAbstractListModel>
#include <QStringList>
#include <array>

class PhraseListModel;

/** The picker's results as rows: each a phrase and the caption of its category, read from the lists. */
class PickerResultsModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { CaptionRole = Qt::UserRole + 1 };

    /** A result shows at most this many characters of its phrase: more never fit on one line. */
    static constexpr qsizetype ShownLength = 1024;

    PickerResultsModel(PhraseSearch *search, const std::array<const PhraseListModel *, 7> &lists,
        const QStringList &captions, QObject *parent = nullptr);

    PhraseSearch::Hit hit(const QModelIndex &index) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    PhraseSearch *m_search;
    std::array<const PhraseListModel *, 7> m_lists;
    QStringList m_captions;
    // The results the rows show: the search has found these, and perhaps more not yet announced.
    int m_shown = 0;
};
