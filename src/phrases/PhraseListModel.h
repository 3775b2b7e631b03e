#pragma once

#include "PhraseCodec.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>

/**
 * The phrases of one category, in list order, as the bytes they were read or written as.
 * This is the only copy of them in memory: the view decodes just the rows it shows.
 */
class PhraseListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit PhraseListModel(QObject *parent = nullptr);

    /** Takes a phrase file's bytes as the whole list, in the encoding those bytes are in. */
    void load(QByteArray fileBytes);
    /** The list as a phrase file: unchanged phrases come back byte for byte. */
    QByteArray fileBytes() const;

    PhraseCodec codec() const { return m_codec; }
    QByteArray phrase(int row) const;
    /** The phrase's bytes as the list holds them, without a copy; valid until the list changes. */
    const QByteArray &phraseBytes(int row) const { return m_phrases.at(row); }
    QString text(int row) const;

    /** New text is encoded in the list's encoding, with any line breaks in it turned into spaces. */
    void appendText(const QString &text);
    void insertText(int row, const QString &text);
    /** Removes the given rows, in any order, in one pass however many there are. */
    void removePhrases(QList<int> rows);
    /** Exchanges the phrases of two rows; the rows themselves stay where they are. */
    void swapPhrases(int row1, int row2);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    QByteArray encodeLine(QByteArrayView oldPhrase, QString text) const;

    // Phrases not changed since loading are slices of the file's bytes, not copies of them.
    QByteArray m_fileBytes;
    QList<QByteArray> m_phrases;
    PhraseCodec m_codec;
};
