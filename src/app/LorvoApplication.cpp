#include "LorvoApplication.h"

#include "LorvoError.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

#include <algorithm>
#include <exception>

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
        reportCurrentException();
    }
    return false;
}

void LorvoApplication::reportCurrentException()
{
    QString message;
    try {
        throw;
    } catch (const LorvoError &error) {
        message = error.message();
    } catch (const std::exception &error) {
        message = QString::fromLocal8Bit(error.what());
    } catch (...) {
    }
    showErrorReport(message);
}

void LorvoApplication::showErrorReport(const QString &message)
{
    QMessageBox report(QMessageBox::Critical, titleFor(applicationFilePath()), reportText(message),
                       QMessageBox::Ok);
    execMessageBox(report);
}

void LorvoApplication::execMessageBox(QMessageBox &box)
{
    box.setWindowModality(Qt::ApplicationModal);
    const QWidgetList windows = topLevelWidgets();
    const bool someOnTop = std::any_of(windows.cbegin(), windows.cend(), [](const QWidget *window) {
        return window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
    if (someOnTop)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

QString LorvoApplication::titleFor(const QString &executablePath)
{
    const QString name = QFileInfo(executablePath).fileName().section(u'.', 0, 0);
    return name.left(1) + name.mid(1).toLower();
}

QString LorvoApplication::reportText(const QString &message)
{
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}
