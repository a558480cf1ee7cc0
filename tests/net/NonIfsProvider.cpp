/*
 * Replaces four entries of the process socket binding with wrappers while a TNonIfsProvider lives.
 * Protocol-information queries lose XP1_IFS_HANDLES. Each overlapped receive is passed to the
 * saved original on an OVERLAPPED of the wrapper's own, recorded in a map keyed by the caller's
 * OVERLAPPED, and freed once it ends. Result uses that map so that completion queries ask about
 * the wrapper's OVERLAPPED. The constructor saves the originals both in members and in globals,
 * because the wrappers are plain functions, and the destructor restores them from the members.
 */
#include "tests/net/NonIfsProvider.h"

#include <atomic>
#include <map>
#include <mutex>

namespace {

std::atomic<int> gOverlappedReceives{0};
std::atomic<int> gInfoQueries{0};
// The originals the wrappers forward to; the constructor sets them before it installs any wrapper.
decltype(TWinsockBinding::getsockopt) gGetOption = nullptr;
decltype(TWinsockBinding::WSARecv) gReceive = nullptr;
decltype(TWinsockBinding::WSARecvFrom) gReceiveFrom = nullptr;
decltype(TWinsockBinding::WSAGetOverlappedResult) gResult = nullptr;

// The caller's OVERLAPPED of each receive the provider runs, and its own.
std::mutex gLock;
std::map<void*, WSAOVERLAPPED*> gRunning;

WSAOVERLAPPED* Run(void* Caller) {
  auto* own = new WSAOVERLAPPED{};
  own->hEvent = static_cast<WSAOVERLAPPED*>(Caller)->hEvent;  // the caller's event tells of the end
  std::lock_guard<std::mutex> lock(gLock);
  gRunning[Caller] = own;
  return own;
}

WSAOVERLAPPED* Running(void* Caller) {
  std::lock_guard<std::mutex> lock(gLock);
  auto it = gRunning.find(Caller);
  return it == gRunning.end() ? nullptr : it->second;
}

// The receive has ended (or never began): the provider forgets it. Keeps
// the thread's last error.
void Ended(void* Caller) {
  int error = WSAGetLastError();
  {
    std::lock_guard<std::mutex> lock(gLock);
    auto it = gRunning.find(Caller);
    if (it != gRunning.end()) {
      delete it->second;
      gRunning.erase(it);
    }
  }
  WSASetLastError(error);
}

// A receive that ended at once, or failed, is over; a pending one runs on.
int Started(void* Caller, int Result) {
  // WSAGetLastError is read only for a nonzero Result, so a receive that completed at once ends
  // without looking at a stale error; SOCKET_ERROR with WSA_IO_PENDING leaves the entry for Result
  // to end.
  if (Result == 0 || WSAGetLastError() != WSA_IO_PENDING) Ended(Caller);
  return Result;
}

int WINAPI GetOption(TSocket s, int Level, int Option, char* Value, int* Length) {
  int r = gGetOption(s, Level, Option, Value, Length);
  if (r == 0 && Level == SOL_SOCKET && Option == SO_PROTOCOL_INFOW) {
    ++gInfoQueries;
    // Clearing the flag after a successful query only, and in the caller's own buffer, changes
    // what the layer sees; other levels and options pass through untouched.
    reinterpret_cast<WSAPROTOCOL_INFOW*>(Value)->dwServiceFlags1 &= ~static_cast<DWORD>(XP1_IFS_HANDLES);
  }
  return r;
}

int WINAPI Receive(TSocket s, void* Buffers, DWORD Count, DWORD* Got, DWORD* Flags, void* Overlapped, void* Routine) {
  // Non-overlapped receives pass straight through and are not counted.
  if (!Overlapped) return gReceive(s, Buffers, Count, Got, Flags, nullptr, Routine);
  ++gOverlappedReceives;
  // Run registers the wrapper's OVERLAPPED before the call, so a receive that signals the shared
  // event at once still finds its entry.
  return Started(Overlapped, gReceive(s, Buffers, Count, Got, Flags, Run(Overlapped), Routine));
}

int WINAPI ReceiveFrom(TSocket s, void* Buffers, DWORD Count, DWORD* Got, DWORD* Flags, sockaddr* From,
                       int* FromLength, void* Overlapped, void* Routine) {
  if (!Overlapped) return gReceiveFrom(s, Buffers, Count, Got, Flags, From, FromLength, nullptr, Routine);
  ++gOverlappedReceives;
  return Started(Overlapped, gReceiveFrom(s, Buffers, Count, Got, Flags, From, FromLength, Run(Overlapped), Routine));
}

BOOL WINAPI Result(TSocket s, void* Overlapped, DWORD* Got, BOOL Wait, DWORD* Flags) {
  WSAOVERLAPPED* own = Running(Overlapped);
  // An OVERLAPPED with no entry, because it was never wrapped or its receive already ended, is
  // queried as it is.
  if (!own) return gResult(s, Overlapped, Got, Wait, Flags);
  BOOL r = gResult(s, own, Got, Wait, Flags);
  // WSA_IO_INCOMPLETE means still running, so the entry stays; success or any other failure ends
  // it, and Ended keeps the error gResult left.
  if (r || WSAGetLastError() != WSA_IO_INCOMPLETE) Ended(Overlapped);
  return r;
}

}  // namespace

TNonIfsProvider::TNonIfsProvider() {
  TWinsockBinding& api = SocketApi();
  FGetOption = gGetOption = api.getsockopt;
  FReceive = gReceive = api.WSARecv;
  FReceiveFrom = gReceiveFrom = api.WSARecvFrom;
  FResult = gResult = api.WSAGetOverlappedResult;
  // Counters start at zero for each provider, so a test reads only its own calls.
  gOverlappedReceives = 0;
  gInfoQueries = 0;
  // Installed only after the globals hold the originals the wrappers call.
  api.getsockopt = &GetOption;
  api.WSARecv = &Receive;
  api.WSARecvFrom = &ReceiveFrom;
  api.WSAGetOverlappedResult = &Result;
}

TNonIfsProvider::~TNonIfsProvider() {
  TWinsockBinding& api = SocketApi();
  api.getsockopt = FGetOption;
  api.WSARecv = FReceive;
  api.WSARecvFrom = FReceiveFrom;
  api.WSAGetOverlappedResult = FResult;
}

int TNonIfsProvider::OverlappedReceives() const { return gOverlappedReceives; }
int TNonIfsProvider::InfoQueries() const { return gInfoQueries; }
