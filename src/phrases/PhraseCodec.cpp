#include "PhraseCodec.h"

#include "LegacyCodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

constexpr QByteArrayView Utf8Bom("\xEF\xBB\xBF");
constexpr QByteArrayView Utf16LEMark("\xFF\xFE");
constexpr QByteArrayView Utf16BEMark("\xFE\xFF");

QStringConverter::Encoding unicodeEncoding(PhraseCodec::Encoding encoding)
{
    switch (encoding) {
    case PhraseCodec::Utf16LE:
        return QStringConverter::Utf16LE;
    case PhraseCodec::Utf16BE:
        return QStringConverter::Utf16BE;
    default:
        return QStringConverter::Utf8;
    }
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Chinese in the legacy code page can be valid UTF-8 by chance: a character whose bytes are C2..DF
// then A1..BF reads as one letter between U+0080 and U+07FF (谢谢 as лл), and a short list may hold
// nothing else. Text written in UTF-8 with such letters (Russian, Greek, accented Latin) nearly
// always has one outside that band (р to я, π to ω, À to ß) or one beside a Latin letter (café);
// Chinese has neither, and a character above U+07FF settles it for UTF-8.
bool looksLikeLegacyChinese(QByteArrayView utf8)
{
    bool sawPair = false;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto byte = uchar(utf8[i]);
        if (byte < 0x80)
            continue;
        if (byte >= 0xE0 || i + 1 >= utf8.size() || uchar(utf8[i + 1]) < 0xA1)
            return false;
        if ((i > 0 && isAsciiLetter(utf8[i - 1])) || (i + 2 < utf8.size() && isAsciiLetter(utf8[i + 2])))
            return false;
        sawPair = true;
        ++i;
    }
    return sawPair;
}

} // namespace

PhraseCodec::PhraseCodec(Encoding encoding)
    : m_encoding(encoding)
{
}

PhraseCodec PhraseCodec::forEmptyFile()
{
    return PhraseCodec(LegacyCodePage::isDefaultForNewFiles() ? Legacy : Utf8);
}

PhraseCodec PhraseCodec::detect(QByteArrayView fileBytes)
{
    // Notepad saves "Unicode" as UTF-16 with a byte-order mark; splitting those bytes on
    // CR and LF would tear characters in two, so such files are read by code units.
    if (fileBytes.startsWith(Utf16LEMark))
        return PhraseCodec(Utf16LE);
    if (fileBytes.startsWith(Utf16BEMark))
        return PhraseCodec(Utf16BE);
    if (fileBytes.isEmpty())
        return forEmptyFile();
    if (!fileBytes.isValidUtf8() || looksLikeLegacyChinese(fileBytes))
        return PhraseCodec(Legacy);
    return PhraseCodec(Utf8);
}

QByteArrayView PhraseCodec::fileMark() const
{
    switch (m_encoding) {
    case Utf16LE:
        return Utf16LEMark;
    case Utf16BE:
        return Utf16BEMark;
    default:
        return {};
    }
}

QByteArrayView PhraseCodec::lineEnd() const
{
    switch (m_encoding) {
    case Utf16LE:
        return QByteArrayView("\r\0\n\0", 4);
    case Utf16BE:
        return QByteArrayView("\0\r\0\n", 4);
    default:
        return QByteArrayView("\r\n");
    }
}

QString PhraseCodec::decode(QByteArrayView phrase) const
{
    // The decoders skip a leading byte-order mark, which is what hides it from the user.
    QStringDecoder phraseDecoder = decoder();
    return phraseDecoder.decode(phrase);
}

QStringDecoder PhraseCodec::decoder() const
{
    if (m_encoding == Legacy)
        return LegacyCodePage::decoder();
    return QStringDecoder(unicodeEncoding(m_encoding));
}

QByteArray PhraseCodec::encode(QStringView text) const
{
    if (m_encoding == Legacy) {
        QStringEncoder encoder = LegacyCodePage::encoder();
        return encoder.encode(text);
    }
    QStringEncoder encoder(unicodeEncoding(m_encoding));
    return encoder.encode(text);
}

QByteArray PhraseCodec::encodeReplacing(QByteArrayView oldPhrase, QStringView text) const
{
    if (m_encoding == Utf8 && oldPhrase.startsWith(Utf8Bom) && !text.startsWith(QChar(0xFEFF)))
        return Utf8Bom.toByteArray() + encode(text);
    return encode(text);
}
