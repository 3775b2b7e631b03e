// Lays out a program folder for the start-up runs: data/lv_1.txt .. lv_7.txt of N phrases each.
// Prints the files' total size, which the memory figures are measured against.
#include "PhraseGenerator.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool countOk = false;
    const int count = args.size() == 4 ? args.at(2).toInt(&countOk) : 0;
    PhraseGenerator::Encoding encoding;
    if (!countOk || count < 0 || !PhraseGenerator::encodingNamed(args.at(3), &encoding)) {
        std::fprintf(stderr, "usage: make_phrase_folder FOLDER PHRASES utf8|gb18030\n");
        return 2;
    }
    try {
        const qint64 total = PhraseGenerator::writeFolder(args.at(1), count, encoding);
        std::printf("%lld\n", static_cast<long long>(total));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
