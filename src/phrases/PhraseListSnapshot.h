#pragma once

#include "PhraseCodec.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

class PhraseListModel;

/**
 * A list as it was just before it is read anew from its file, taken without copying its phrases,
 * to tell the user which of the phrases they wrote in this run the file no longer holds.
 */
class PhraseListSnapshot
{
public:
    /** `written`: the phrases the user's changes in this run put into the list, oldest first. */
    PhraseListSnapshot(const PhraseListModel &model, QList<QByteArray> written);

    /**
     * The phrases written in this run that the list held then and `now` holds no more, as text,
     * each once, the latest last.
     */
    QStringList lostPhrases(const PhraseListModel &now) const;

private:
    // Phrases not changed since loading are slices of the file's bytes: kept alive with them.
    QByteArray m_fileBuffer;
    QList<QByteArray> m_phrases;
    PhraseCodec m_codec;
    QList<QByteArray> m_written;
};
