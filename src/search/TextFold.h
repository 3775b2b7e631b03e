#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

/**
 * The folding under which a typed term and a phrase are compared as text: letter case and the
 * difference between full-width and half-width forms are ignored. Every UTF-16 code unit folds to
 * exactly one, so a position in folded text is the same position in the text it came from.
 *
 * Width: the characters of the Halfwidth and Fullwidth Forms block (U+FF00..U+FFEF) and the
 * ideographic space U+3000 become their compatibility form (NFKC) where that is one character:
 * ＡＢＣ１２３ → ABC123, ｶ → カ, U+3000 → space. Case: Unicode simple case folding of every character
 * of the Basic Multilingual Plane; characters beyond it are left as they are.
 */
namespace TextFold {

char16_t fold(char16_t unit);
void foldInPlace(QChar *begin, QChar *end);
QString folded(QStringView text);

} // namespace TextFold
