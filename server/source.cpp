#include "source.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace server {

Source SourceOf(const ::sockaddr* addr) {
    char text[INET6_ADDRSTRLEN] = "?";
    if (addr && addr->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(addr)->sin_addr, text, sizeof text);
    else if (addr && addr->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(addr)->sin6_addr, text, sizeof text);
    return text;
}

}  // namespace server
