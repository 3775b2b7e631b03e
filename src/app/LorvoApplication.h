#pragma once

#include <QApplication>

class QMessageBox;

/** The application object: it reports every error that escapes an event handler, and the program goes on. */
class LorvoApplication : public QApplication
{
    Q_OBJECT

public:
    LorvoApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    /** Shows the exception being handled in the standard error report; call it from a catch block. */
    static void reportCurrentException();
    static void showErrorReport(const QString &message);
    /**
     * Shows a message box owned by the application, blocking the program's other windows;
     * in front of them, also when a window of the program stays on top.
     */
    static void execMessageBox(QMessageBox &box);

    /** The executable's name up to its first ".", capitalised: the title of the error report. */
    static QString titleFor(const QString &executablePath);
    /** The report's text: the message, ending in a full stop unless it ends in one already or in a sign. */
    static QString reportText(const QString &message);
};
