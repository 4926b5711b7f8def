// UDP sockets on 127.0.0.1 for the network tests.

#include "loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Binds UDP sockets to port 0, for which the system picks a free port, and reads that port back
// with getsockname; the caller must close the returned descriptor.
int OpenLoopbackUdp(int *port)
{
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0)
    return -1;
  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(addr);
  if (bind(fd, (sockaddr *)&addr, sizeof(addr)) != 0 ||
      getsockname(fd, (sockaddr *)&addr, &len) != 0) {
    close(fd);
    return -1;
  }
  *port = ntohs(addr.sin_port);
  return fd;
}

int FreeUdpPort(void)
{
  int port = -1;
  int fd = OpenLoopbackUdp(&port);
  // Closing gives the port back so that the caller can bind it.
  if (fd >= 0)
    close(fd);
  return fd >= 0 ? port : -1;
}
