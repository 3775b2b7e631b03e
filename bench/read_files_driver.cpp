// The least a start-up could cost: read a folder's seven phrase files into memory, as the program
// does, and end. Timed beside the start-up driver to tell reading from everything else.
#include "PhraseFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QList>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: read_files_driver FOLDER\n");
        return 2;
    }
    QList<QByteArray> files;
    qint64 total = 0;
    for (int n = 1; n <= 7; ++n) {
        const QString path = QDir(args.at(1)).filePath(u"data/lv_%1.txt"_s.arg(n));
        files.append(PhraseFile::read(path).value_or(QByteArray()));
        total += files.back().size();
    }
    std::printf("%lld\n", static_cast<long long>(total));
    return 0;
}
