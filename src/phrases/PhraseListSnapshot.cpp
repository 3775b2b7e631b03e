#include "PhraseListSnapshot.h"

#include "PhraseListModel.h"

#include <QSet>

#include <utility>

PhraseListSnapshot::PhraseListSnapshot(const PhraseListModel &model, QList<QByteArray> written)
    : m_fileBuffer(model.fileBuffer())
    , m_phrases(model.phrases())
    , m_codec(model.codec())
    , m_written(std::move(written))
{
}

QStringList PhraseListSnapshot::lostPhrases(const PhraseListModel &now) const
{
    if (m_written.isEmpty())
        return {};
    // Compared as text: the file may now be in another encoding.
    QSet<QString> held;
    for (int row = 0; row < now.rowCount(); ++row)
        held.insert(now.text(row));
    const QSet<QByteArray> before(m_phrases.cbegin(), m_phrases.cend());
    QStringList lost;
    for (auto it = m_written.crbegin(); it != m_written.crend(); ++it) {
        const QString text = m_codec.decode(*it);
        if (before.contains(*it) && !held.contains(text) && !lost.contains(text))
            lost.prepend(text);
    }
    return lost;
}
