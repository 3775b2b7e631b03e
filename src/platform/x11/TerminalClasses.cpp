#include "TerminalClasses.h"

namespace {

struct Terminal
{
    QByteArrayView name;
    TerminalClasses::PasteKeystroke keystroke;
};

using enum TerminalClasses::PasteKeystroke;

// xterm, rxvt and Eterm bind no key to the clipboard by default.
constexpr Terminal Terminals[] {
    {"alacritty", CtrlShiftV},
    {"cool-retro-term", CtrlShiftV},
    {"deepin-terminal", CtrlShiftV},
    {"eterm", None},
    {"foot", CtrlShiftV},
    {"gnome-terminal", CtrlShiftV},
    {"gnome-terminal-server", CtrlShiftV},
    {"guake", CtrlShiftV},
    {"hyper", CtrlShiftV},
    {"io.elementary.terminal", CtrlShiftV},
    {"kgx", CtrlShiftV},
    {"kitty", CtrlShiftV},
    {"konsole", CtrlShiftV},
    {"lxterminal", CtrlShiftV},
    {"mate-terminal", CtrlShiftV},
    {"org.gnome.console", CtrlShiftV},
    {"org.wezfurlong.wezterm", CtrlShiftV},
    {"qterminal", CtrlShiftV},
    {"rxvt", None},
    {"sakura", CtrlShiftV},
    {"st", CtrlShiftV},
    {"st-256color", CtrlShiftV},
    {"terminator", CtrlShiftV},
    {"terminology", CtrlShiftV},
    {"tilda", CtrlShiftV},
    {"tilix", CtrlShiftV},
    {"urxvt", None},
    {"uxterm", None},
    {"xfce4-terminal", CtrlShiftV},
    {"xterm", None},
    {"yakuake", CtrlShiftV},
};

} // namespace

TerminalClasses::PasteKeystroke TerminalClasses::keystrokeFor(QByteArrayView instanceName,
                                                              QByteArrayView className)
{
    for (const Terminal &terminal : Terminals) {
        if (instanceName.compare(terminal.name, Qt::CaseInsensitive) == 0
            || className.compare(terminal.name, Qt::CaseInsensitive) == 0)
            return terminal.keystroke;
    }
    return CtrlV;
}
