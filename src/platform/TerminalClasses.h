#pragma once

#include <QByteArrayView>

/**
 * The keystroke that pastes the clipboard, told from the class an X11 window carries (WM_CLASS) or a
 * Wayland window's app id, reverse-domain ones (org.kde.konsole) included.
 */
namespace TerminalClasses {

enum class PasteKeystroke {
    CtrlV,
    CtrlShiftV, // terminals: Ctrl+V belongs to the program running in them
    None, // terminals that paste only the mouse selection: anything sent would reach the program inside
};

/** Matches either part of WM_CLASS, the instance name or the class name (or an app id), in any case. */
PasteKeystroke keystrokeFor(QByteArrayView instanceName, QByteArrayView className);

} // namespace TerminalClasses
