// UDP sockets on 127.0.0.1 for the network tests; every port is one the
// system picked free, so parallel test runs never collide.
#ifndef LOOPBACK_H
#define LOOPBACK_H

// A UDP socket bound to 127.0.0.1 on a free port (stored in *port); -1 when
// none can be opened.
int OpenLoopbackUdp(int *port);
// A UDP port on 127.0.0.1 that was free a moment ago.
int FreeUdpPort(void);

#endif
