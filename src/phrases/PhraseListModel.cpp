#include "PhraseListModel.h"

#include "PhraseFile.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Even, so that a UTF-16 phrase is cut between code units; a character cut in two is left out.
constexpr qsizetype DisplayedBytes = 4096;

} // namespace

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
    // An odd byte at the end of a UTF-16 file is half a character. Completed, it keeps the line
    // ends written after it on whole characters, so the file reads back as the same phrases.
    // Completed before the split: in a file cut off inside its last line end, the half character
    // is that line end, and would be a line end inside a phrase after it.
    if (m_codec.isUtf16() && m_fileBytes.size() % 2 != 0)
        m_fileBytes.append('\0');
    m_phrases = PhraseFile::split(m_fileBytes, m_codec);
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
    if (role == Qt::EditRole)
        return text(index.row());
    if (role == Qt::DisplayRole) {
        // A row shows a few hundred characters at most; laying out all of a phrase of megabytes
        // at every repaint would freeze the window.
        const QByteArray &bytes = m_phrases.at(index.row());
        if (bytes.size() > DisplayedBytes)
            return m_codec.decode(QByteArrayView(bytes).first(DisplayedBytes)) + u'…';
        return m_codec.decode(bytes);
    }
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

QByteArray PhraseListModel::encodeLine(const QByteArrayView oldPhrase, QString text) const
{
    // A line break would split the phrase into several at the next start: the file would no
    // longer hold the list. Pasted text can bring them in; they become spaces.
    text.replace(u"\r\n"_s, u" "_s).replace(u'\r', u' ').replace(u'\n', u' ');
    return m_codec.encodeReplacing(oldPhrase, text);
}

bool PhraseListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole
        || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    QByteArray &bytes = m_phrases[index.row()];
    const QString text = value.toString();
    // An edit that ends with the text unchanged keeps the bytes: bytes that are no valid text in
    // the file's encoding would not survive being shown and encoded again.
    if (text == m_codec.decode(bytes))
        return true;
    bytes = encodeLine(bytes, text);
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

void PhraseListModel::appendText(const QString &text)
{
    insertText(int(m_phrases.size()), text);
}

void PhraseListModel::insertText(int row, const QString &text)
{
    Q_ASSERT(row >= 0 && row <= m_phrases.size());
    beginInsertRows({}, row, row);
    m_phrases.insert(row, encodeLine({}, text));
    endInsertRows();
}

void PhraseListModel::removePhrases(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty())
        return;
    Q_ASSERT(rows.front() >= 0 && rows.back() < m_phrases.size());

    if (rows.back() - rows.front() + 1 == rows.size()) {
        beginRemoveRows({}, rows.front(), rows.back());
        m_phrases.remove(rows.front(), rows.size());
        endRemoveRows();
        return;
    }
    // Rows scattered over a long list: one pass over it, not one shift of the rest per row.
    beginResetModel();
    qsizetype kept = rows.front();
    auto removed = rows.cbegin();
    for (qsizetype row = rows.front(); row < m_phrases.size(); ++row) {
        if (removed != rows.cend() && *removed == row)
            ++removed;
        else
            m_phrases[kept++] = std::move(m_phrases[row]);
    }
    m_phrases.resize(kept);
    endResetModel();
}

void PhraseListModel::swapPhrases(int row1, int row2)
{
    m_phrases.swapItemsAt(row1, row2);
    const QModelIndex first = index(std::min(row1, row2));
    const QModelIndex last = index(std::max(row1, row2));
    Q_EMIT dataChanged(first, last, {Qt::DisplayRole, Qt::EditRole});
}
