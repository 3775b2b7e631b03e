#pragma once

#include <Qt>

/** The Windows side of a key, kept apart from the system calls so that it can be checked on its own. */
namespace WindowsKeys {

/** The virtual-key code a key of the toolkit stands for, or 0 when Windows has none for it. */
unsigned virtualKeyFor(Qt::Key key);

/** RegisterHotKey's modifier flags (MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN) for the toolkit's. */
unsigned hotKeyModifiers(Qt::KeyboardModifiers modifiers);

} // namespace WindowsKeys
