#pragma once

#include <QString>

/** The publisher, named in the caption, the edit box, the link button, the notices and the About text. */
namespace Publisher {

inline QString hostName()
{
    return QStringLiteral("www.corvane.example");
}

inline QString webAddress()
{
    return QStringLiteral("http://") + hostName();
}

} // namespace Publisher
