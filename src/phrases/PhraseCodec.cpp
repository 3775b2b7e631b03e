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
    return PhraseCodec(fileBytes.isValidUtf8() ? Utf8 : Legacy);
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
