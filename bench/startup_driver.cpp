// The program's start-up as a user feels it, as one process: build the window on a folder's phrase
// files, show it, and end once its first frame is painted and the event loop is idle.
// With --peak-memory, prints the process's peak resident memory in bytes.
#include "LorvoApplication.h"
#include "QuitAfterFirstFrame.h"
#include "frmLorvo.h"

#include <QFile>
#include <QRegularExpression>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The kernel's high-water mark of the resident set; getrusage rounds the same figure to kilobytes.
long long peakResidentBytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(u"^VmHWM:\\s*(\\d+) kB$"_s, QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    LorvoApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2 || (args.size() == 3 && args.at(2) != u"--peak-memory"_s) || args.size() > 3) {
        std::fprintf(stderr, "usage: startup_driver FOLDER [--peak-memory]\n");
        return 2;
    }
    {
        TLorvoForm form(args.at(1));
        new QuitAfterFirstFrame(&form);
        form.show();
        app.exec();
    }
    if (args.size() == 3)
        std::printf("%lld\n", peakResidentBytes());
    return 0;
}
