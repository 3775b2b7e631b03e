#include "ErrorReport.h"

#include "LorvoError.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>
#include <exception>

namespace ErrorReport {

void reportCurrentException()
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

void showErrorReport(const QString &message)
{
    QMessageBox report(QMessageBox::Critical, titleFor(QCoreApplication::applicationFilePath()),
        reportText(message), QMessageBox::Ok);
    execMessageBox(report);
}

void execMessageBox(QMessageBox &box)
{
    box.setWindowModality(Qt::ApplicationModal);
    const QWidgetList windows = QApplication::topLevelWidgets();
    const bool someOnTop = std::any_of(windows.cbegin(), windows.cend(), [](const QWidget *window) {
        return window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
    if (someOnTop)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

QString titleFor(const QString &executablePath)
{
    const QString name = QFileInfo(executablePath).fileName().section(u'.', 0, 0);
    return name.left(1) + name.mid(1).toLower();
}

QString reportText(const QString &message)
{
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

} // namespace ErrorReport
