#include "PickerResultsModel.h"

#include "PhraseListModel.h"

PickerResultsModel::PickerResultsModel(PhraseSearch *search,
    const std::array<const PhraseListModel *, 7> &lists, const QStringList &captions, QObject *parent)
    : QAbstractListModel(parent)
    , m_search(search)
    , m_lists(lists)
    , m_captions(captions)
{
    connect(search, &PhraseSearch::restarted, this, [this] {
        beginResetModel();
        m_shown = 0;
        endResetModel();
    });
    connect(search, &PhraseSearch::found, this, [this](qsizetype first, qsizetype last) {
        beginInsertRows({}, int(first), int(last));
        m_shown = int(last) + 1;
        endInsertRows();
    });
}

PhraseSearch::Hit PickerResultsModel::hit(const QModelIndex &index) const
{
    return m_search->at(index.row());
}

int PickerResultsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

QVariant PickerResultsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PhraseSearch::Hit found = hit(index);
    if (role == CaptionRole)
        return m_captions.value(found.category - 1);
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        const PhraseListModel *list = m_lists[found.category - 1];
        const QByteArray &bytes = list->phraseBytes(found.row);
        // Only the beginning of a long phrase is decoded; a character cut in two at its end is
        // held back by the decoder, not shown as a wrong one.
        QStringDecoder decoder = list->codec().decoder();
        QString text = decoder.decode(QByteArrayView(bytes).first(std::min(bytes.size(), ShownLength * 4)));
        text.truncate(ShownLength);
        return text;
    }
    return {};
}
