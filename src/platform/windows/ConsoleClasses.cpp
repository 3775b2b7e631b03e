#include "ConsoleClasses.h"

namespace {

struct Console
{
    QStringView className;
    ConsoleClasses::PasteKeystroke keystroke;
};

using enum ConsoleClasses::PasteKeystroke;

constexpr Console Consoles[] {
    {u"CASCADIA_HOSTING_WINDOW_CLASS", CtrlShiftV}, // Windows Terminal
    {u"ConsoleWindowClass", ShiftInsert}, // the console of cmd and PowerShell
    {u"mintty", ShiftInsert}, // Git Bash, Cygwin, MSYS2
    {u"org.wezfurlong.wezterm", CtrlShiftV},
    {u"PuTTY", ShiftInsert}, // also KiTTY
    {u"VirtualConsoleClass", ShiftInsert}, // ConEmu, Cmder
};

} // namespace

ConsoleClasses::PasteKeystroke ConsoleClasses::keystrokeFor(QStringView className)
{
    for (const Console &console : Consoles) {
        if (className.compare(console.className, Qt::CaseInsensitive) == 0)
            return console.keystroke;
    }
    return CtrlV;
}
