#include "PhraseLineEdit.h"

#include <limits>

PhraseLineEdit::PhraseLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    // The toolkit's default limit of 32,767 characters would cut longer phrases, silently.
    setMaxLength(std::numeric_limits<int>::max());
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_settingPhrase)
            m_wholePhrase = QString();
    });
}

void PhraseLineEdit::setPhrase(const QString &phrase)
{
    m_settingPhrase = true;
    if (phrase.size() <= ShownLength) {
        m_wholePhrase = QString();
        setText(phrase);
    } else {
        m_wholePhrase = phrase;
        const qsizetype shown = phrase.at(ShownLength - 1).isHighSurrogate() ? ShownLength - 1 : ShownLength;
        setText(phrase.left(shown) + u'…');
    }
    m_settingPhrase = false;
}

QString PhraseLineEdit::phrase() const
{
    return isPhraseCut() ? m_wholePhrase : text();
}
