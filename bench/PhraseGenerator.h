#pragma once

#include <QByteArray>
#include <QString>

/**
 * Phrase files for the benchmarks: Chinese chat phrases of 10 to 60 characters drawn from common
 * characters and punctuation, CR LF line ends. The same arguments always give the same bytes.
 */
namespace PhraseGenerator {

enum class Encoding { Utf8, Gb18030 };

QByteArray fileBytes(int count, Encoding encoding, unsigned seed = 1);

/** Writes `folder`/data/lv_1.txt .. lv_7.txt, `count` phrases each, all different; returns their size. */
qint64 writeFolder(const QString &folder, int count, Encoding encoding);

QString nameOf(Encoding encoding);
/** The encoding called `name` ("utf8" or "gb18030"); false when there is none by that name. */
bool encodingNamed(const QString &name, Encoding *encoding);

} // namespace PhraseGenerator
