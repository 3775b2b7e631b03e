#pragma once

#include <QStringDecoder>
#include <QStringEncoder>

/**
 * The platform's legacy code page for phrase files that are not UTF-8,
 * and the encoding that an empty or missing phrase file starts out in.
 */
namespace LegacyCodePage {
QStringDecoder decoder();
QStringEncoder encoder();
bool isDefaultForNewFiles();
} // namespace LegacyCodePage
