#include "LorvoApplication.h"

#include "ErrorReport.h"

#include <QSettings>

using namespace Qt::StringLiterals;

LorvoApplication::LorvoApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // The installed program's data folder is named after the application, with no organisation
    // folder above it: ~/.local/share/Mevra. The desktop finds the menu entry of a window by these.
    setApplicationName(u"Mevra"_s);
    setDesktopFileName(u"example.corvane.Mevra"_s);
    // The program keeps nothing outside its own folder, but the toolkit would keep the colour
    // dialog's custom colours in the user's settings. Beneath the executable file no folder can
    // exist, so the toolkit's settings are neither read nor written: custom colours last one run.
    const QString nowhere = applicationFilePath() + u"/toolkit-settings"_s;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
}

bool LorvoApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ErrorReport::reportCurrentException();
    }
    return false;
}
