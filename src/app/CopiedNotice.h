#pragma once

#include <QLabel>
#include <QTimer>

/**
 * A small note that the phrase is on the clipboard and the user pastes it: shown where the picker was
 * when the desktop lets no program type. It never takes the focus, which the user's Ctrl+V needs
 * where it is, and goes by itself.
 */
class CopiedNotice : public QLabel
{
    Q_OBJECT

public:
    static constexpr int ShownMs = 4000;

    CopiedNotice();

    /** Shows the note centred on `centre` (where the desktop lets programs place windows). */
    void showAt(QPoint centre);

private:
    QTimer m_hideTimer;
};
