#pragma once

#include <QObject>

/** Ends the event loop once `window` has painted its first frame and what that queued is handled. */
class QuitAfterFirstFrame : public QObject
{
    Q_OBJECT

public:
    explicit QuitAfterFirstFrame(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
};
