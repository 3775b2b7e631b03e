#pragma once

#include <QKeyCombination>
#include <QString>

/** Keys written as the shortcuts spec of freedesktop.org writes triggers: "CTRL+ALT+space". */
namespace ShortcutTrigger {

/** Modifiers in capitals, the key by its X keysym name; empty for a key that has no such name here. */
QString fromKey(QKeyCombination key);

} // namespace ShortcutTrigger
