#pragma once

#include <QApplication>
#include <QTranslator>

/** The application object: it reports every error that escapes an event handler, and the program goes on. */
class LorvoApplication : public QApplication
{
    Q_OBJECT

public:
    LorvoApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    void loadToolkitTranslation();

    QTranslator m_toolkitTranslation;
};
