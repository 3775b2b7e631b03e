#pragma once

#include <QStringView>

/**
 * The keystroke that pastes the clipboard, told from the window class of a Windows window: consoles
 * and terminals take Ctrl+V as a key for the program running in them. The X11 and Wayland table of the
 * same kind is TerminalClasses.
 */
namespace ConsoleClasses {

enum class PasteKeystroke {
    CtrlV,
    CtrlShiftV,
    ShiftInsert, // the console's own and PuTTY's paste key, whatever the settings
};

/** Matches the window's class name, in any case. */
PasteKeystroke keystrokeFor(QStringView className);

} // namespace ConsoleClasses
