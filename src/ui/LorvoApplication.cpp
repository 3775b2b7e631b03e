#include "LorvoApplication.h"

#include "LorvoError.h"

#include <QFileInfo>
#include <QMessageBox>

#include <exception>

LorvoApplication::LorvoApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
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
    report.setWindowModality(Qt::ApplicationModal);
    report.exec();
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
