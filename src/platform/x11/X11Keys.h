#pragma once

#include <QList>
#include <Qt>

/** The X11 side of a key, kept apart from the protocol calls so that it can be checked without a server. */
namespace X11Keys {

/** The key symbol a key of the toolkit stands for, or 0 when X11 has none. */
quint32 keysymFor(Qt::Key key);

/**
 * Every state the server may report for a key pressed with `modifiers`: a grab matches one state
 * exactly, so with Caps Lock or Num Lock on a grab of the bare modifiers alone would miss the key.
 */
QList<quint16> lockedStates(quint16 modifiers, quint16 numLockMask, quint16 capsLockMask);

} // namespace X11Keys
