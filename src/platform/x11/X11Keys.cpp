#include "X11Keys.h"

#include <algorithm>
#include <iterator>

namespace {

struct KeyPair
{
    Qt::Key key;
    quint32 keysym;
};

// Keys outside Latin-1, which X11 names with symbols of their own (X11/keysymdef.h, XF86keysym.h).
constexpr KeyPair SpecialKeys[] {
    {Qt::Key_Escape, 0xff1b},         {Qt::Key_Tab, 0xff09},
    {Qt::Key_Backtab, 0xfe20},        {Qt::Key_Backspace, 0xff08},
    {Qt::Key_Return, 0xff0d},         {Qt::Key_Enter, 0xff8d},
    {Qt::Key_Insert, 0xff63},         {Qt::Key_Delete, 0xffff},
    {Qt::Key_Pause, 0xff13},          {Qt::Key_Print, 0xff61},
    {Qt::Key_SysReq, 0xff15},         {Qt::Key_Clear, 0xff0b},
    {Qt::Key_Home, 0xff50},           {Qt::Key_End, 0xff57},
    {Qt::Key_Left, 0xff51},           {Qt::Key_Up, 0xff52},
    {Qt::Key_Right, 0xff53},          {Qt::Key_Down, 0xff54},
    {Qt::Key_PageUp, 0xff55},         {Qt::Key_PageDown, 0xff56},
    {Qt::Key_Menu, 0xff67},           {Qt::Key_Help, 0xff6a},
    {Qt::Key_VolumeDown, 0x1008ff11}, {Qt::Key_VolumeMute, 0x1008ff12},
    {Qt::Key_VolumeUp, 0x1008ff13},   {Qt::Key_MediaPlay, 0x1008ff14},
    {Qt::Key_MediaStop, 0x1008ff15},  {Qt::Key_MediaPrevious, 0x1008ff16},
    {Qt::Key_MediaNext, 0x1008ff17},  {Qt::Key_Calculator, 0x1008ff1d},
};

} // namespace

quint32 X11Keys::keysymFor(Qt::Key key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return quint32(key - Qt::Key_A + 'a');
    // The other printable Latin-1 keys carry their character's code, as their key symbols do.
    if ((key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        || (key >= Qt::Key_nobreakspace && key <= Qt::Key_ydiaeresis))
        return quint32(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return quint32(0xffbe + (key - Qt::Key_F1));
    const auto found = std::find_if(std::begin(SpecialKeys), std::end(SpecialKeys),
                                    [key](const KeyPair &pair) { return pair.key == key; });
    return found != std::end(SpecialKeys) ? found->keysym : 0;
}

QList<quint16> X11Keys::lockedStates(quint16 modifiers, quint16 numLockMask, quint16 capsLockMask)
{
    QList<quint16> states;
    for (quint16 locks : {quint16(0), capsLockMask, numLockMask, quint16(capsLockMask | numLockMask)}) {
        const quint16 state = modifiers | locks;
        if (!states.contains(state))
            states.append(state);
    }
    return states;
}
