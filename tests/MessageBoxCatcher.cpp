#include "MessageBoxCatcher.h"

#include <QAbstractButton>
#include <QApplication>

MessageBoxCatcher::MessageBoxCatcher()
{
    connect(&m_timer, &QTimer::timeout, this, &MessageBoxCatcher::answer);
    m_timer.start(5);
}

QStringList MessageBoxCatcher::texts() const
{
    QStringList texts;
    for (const Message &message : m_messages)
        texts << message.text;
    return texts;
}

void MessageBoxCatcher::answer()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *box = qobject_cast<QMessageBox *>(window);
        if (!box || !box->isVisible())
            continue;
        QStringList buttons;
        for (const QAbstractButton *button : box->buttons())
            buttons << button->text();
        const QWidget *owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
        const QPoint offCentre = owner ? box->frameGeometry().center() - owner->frameGeometry().center() : QPoint();
        m_messages.append({box->windowTitle(), box->text(), box->icon(),
                           box->windowModality() == Qt::ApplicationModal, buttons, owner, offCentre,
                           !box->windowIcon().isNull()});
        QAbstractButton *button = box->button(m_answer);
        (button ? button : box->escapeButton())->click();
    }
}
