// A man in the middle between one network client and its server, at the
// level of the transport's packets: the client connects to the proxy, the
// proxy connects to the server, and every packet is passed on, on its channel
// and with its flags, after the server's have gone through a function the
// test gives (which may change, cut or empty them: an empty one is dropped).
// It runs on a thread of its own; the function is called there.
#ifndef ENET_PROXY_H
#define ENET_PROXY_H

#include <cstdint>
#include <functional>
#include <vector>

struct EnetProxy;

typedef std::function<void(std::vector<uint8_t> &packet, int channel)> ProxyMutator;

// Listens on a free port of 127.0.0.1 for the client; null when no host can
// be made.
EnetProxy *ProxyStart(int server_port, ProxyMutator to_client);
int ProxyPort(const EnetProxy *proxy);
void ProxyStop(EnetProxy *proxy);

#endif
