// A layered provider's handles as the socket layer sees them through its
// binding (SocketApi()): what wine, whose handles are all the base
// provider's file handles, cannot show. Their protocol information lacks
// XP1_IFS_HANDLES, and the provider runs an overlapped receive itself, on an
// OVERLAPPED of its own, so that calling the caller's receive off on the
// handle (CancelIoEx) reaches nothing: such a receive ends only when a
// datagram (or bytes) come, or when the handle is closed.
#pragma once

#include <winsock2.h>

#include "net/sockapi.h"

// Installed on the process binding for the object's life; one at a time.
class TNonIfsProvider {
 public:
  TNonIfsProvider();
  ~TNonIfsProvider();
  TNonIfsProvider(const TNonIfsProvider&) = delete;
  TNonIfsProvider& operator=(const TNonIfsProvider&) = delete;

  // Overlapped receives the layer gave the provider's handles.
  int OverlappedReceives() const;
  // Times the layer asked a handle for its protocol information.
  int InfoQueries() const;

 private:
  decltype(TWinsockBinding::getsockopt) FGetOption;
  decltype(TWinsockBinding::WSARecv) FReceive;
  decltype(TWinsockBinding::WSARecvFrom) FReceiveFrom;
  decltype(TWinsockBinding::WSAGetOverlappedResult) FResult;
};
