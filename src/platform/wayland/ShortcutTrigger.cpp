#include "ShortcutTrigger.h"

#include <QKeySequence>

using namespace Qt::StringLiterals;

namespace {

QString keyName(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(u'a' + (key - Qt::Key_A)));
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_F1 && key <= Qt::Key_F35))
        return QKeySequence(key).toString(QKeySequence::PortableText);
    switch (key) {
    case Qt::Key_Space: return u"space"_s;
    case Qt::Key_Return: return u"Return"_s;
    case Qt::Key_Enter: return u"KP_Enter"_s;
    case Qt::Key_Escape: return u"Escape"_s;
    case Qt::Key_Tab: return u"Tab"_s;
    case Qt::Key_Backspace: return u"BackSpace"_s;
    case Qt::Key_Insert: return u"Insert"_s;
    case Qt::Key_Delete: return u"Delete"_s;
    case Qt::Key_Home: return u"Home"_s;
    case Qt::Key_End: return u"End"_s;
    case Qt::Key_PageUp: return u"Prior"_s;
    case Qt::Key_PageDown: return u"Next"_s;
    case Qt::Key_Left: return u"Left"_s;
    case Qt::Key_Right: return u"Right"_s;
    case Qt::Key_Up: return u"Up"_s;
    case Qt::Key_Down: return u"Down"_s;
    case Qt::Key_Comma: return u"comma"_s;
    case Qt::Key_Period: return u"period"_s;
    case Qt::Key_Slash: return u"slash"_s;
    case Qt::Key_Semicolon: return u"semicolon"_s;
    case Qt::Key_Minus: return u"minus"_s;
    case Qt::Key_Equal: return u"equal"_s;
    default: return {};
    }
}

} // namespace

QString ShortcutTrigger::fromKey(QKeyCombination key)
{
    const QString name = keyName(key.key());
    if (name.isEmpty())
        return {};
    QString trigger;
    const Qt::KeyboardModifiers modifiers = key.keyboardModifiers();
    if (modifiers & Qt::ControlModifier)
        trigger += u"CTRL+"_s;
    if (modifiers & Qt::AltModifier)
        trigger += u"ALT+"_s;
    if (modifiers & Qt::ShiftModifier)
        trigger += u"SHIFT+"_s;
    if (modifiers & Qt::MetaModifier)
        trigger += u"LOGO+"_s;
    return trigger + name;
}
