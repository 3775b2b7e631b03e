#pragma once

#include <QtGlobal>

/** The other end of a local socket. */
namespace LocalPeer {

/**
 * The process at the other end of the connected local socket runs as the same user as this one.
 * Where the system cannot tell, true: there the socket's own access rights have to do.
 */
bool isSameUser(qintptr socketDescriptor);

} // namespace LocalPeer
