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
    {"footclient", CtrlShiftV},
    {"ghostty", CtrlShiftV},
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
    {"org.gnome.terminal", CtrlShiftV},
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
    // A Wayland app id in reverse-domain form names the program last: org.kde.konsole.
    const auto lastPart = [](QByteArrayView name) { return name.sliced(name.lastIndexOf('.') + 1); };
    for (const Terminal &terminal : Terminals) {
        for (QByteArrayView name : {instanceName, className, lastPart(instanceName), lastPart(className)}) {
            if (name.compare(terminal.name, Qt::CaseInsensitive) == 0)
                return terminal.keystroke;
        }
    }
    return CtrlV;
}
