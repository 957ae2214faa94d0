// The WAP gateway's well-known ports: connectionless WSP on 9200, WSP over
// WTP (connection-oriented) on 9201. A gateway asked in one WAP mode on the
// other mode's port never answers, and the user sees only a time-out: the
// Network dialog, and mx-setting, change such a port with the mode.
#pragma once

constexpr int kConnectionlessPort = 9200;
constexpr int kConnectionOrientedPort = 9201;

// The network modes of the WAP gateway (net/mode).
constexpr int kGatewayConnectionlessMode = 3;
constexpr int kGatewayConnectedMode = 4;

// The gateway port to keep once the mode becomes `mode`: the other mode's
// well-known port becomes this mode's; any other port, one the user typed,
// stays, and so does every port for a mode that is no gateway's.
inline int GatewayPortForMode(int mode, int port) {
  if (mode == kGatewayConnectionlessMode && port == kConnectionOrientedPort) return kConnectionlessPort;
  if (mode == kGatewayConnectedMode && port == kConnectionlessPort) return kConnectionOrientedPort;
  return port;
}
