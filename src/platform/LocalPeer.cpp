#include "LocalPeer.h"

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace LocalPeer {

bool isSameUser(qintptr socketDescriptor)
{
#ifdef Q_OS_LINUX
    struct ucred peer { };
    socklen_t size = sizeof(peer);
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::geteuid();
#else
    Q_UNUSED(socketDescriptor);
    return true;
#endif
}

} // namespace LocalPeer
