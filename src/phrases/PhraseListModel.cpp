#include "PhraseListModel.h"

#include "PhraseFile.h"

#include <utility>

using namespace Qt::StringLiterals;

PhraseListModel::PhraseListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void PhraseListModel::load(QByteArray fileBytes)
{
    beginResetModel();
    m_phrases.clear();
    m_fileBytes = std::move(fileBytes);
    m_codec = PhraseCodec::detect(m_fileBytes);
    const QList<QByteArrayView> lines = PhraseFile::split(m_fileBytes, m_codec);
    m_phrases.reserve(lines.size());
    for (const QByteArrayView line : lines)
        m_phrases.append(QByteArray::fromRawData(line.data(), line.size()));
    endResetModel();
}

QByteArray PhraseListModel::fileBytes() const
{
    return PhraseFile::join(m_phrases, m_codec);
}

QByteArray PhraseListModel::phrase(int row) const
{
    const QByteArray &bytes = m_phrases.at(row);
    return QByteArray(bytes.constData(), bytes.size()); // a copy that outlives the file's bytes
}

QString PhraseListModel::text(int row) const
{
    return m_codec.decode(m_phrases.at(row));
}

int PhraseListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_phrases.size());
}

QVariant PhraseListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return text(index.row());
    return {};
}

QVariant PhraseListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return u"内容"_s;
    return QAbstractListModel::headerData(section, orientation, role);
}

Qt::ItemFlags PhraseListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}
