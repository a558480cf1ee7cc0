/*
 * Binds the Windows Sockets functions at run time into one process-wide TWinsockBinding and wraps
 * them in address, descriptor-set and handle routines. Loads and unloads are counted under the
 * module lock, which exists only between InitSockApiUnit and FiniSockApiUnit and does nothing
 * outside that span. Each resolver routine takes one of two paths. When UsesAddrInfoApi says the
 * getaddrinfo family serves the address family, it uses that family. Otherwise it falls back to
 * the old IPv4 functions, which return shared static data and so run under the module lock. Every
 * wrapper calls through gApi's pointers, so a successful Load must come first.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "net/sockapi.h"

#include <cstring>

#include "base/Threads.h"
#include "net/netunits.h"

namespace {

// The binding that SocketApi returns. Its function pointers stay null until Load binds them and
// become null again after the last Unload.
TWinsockBinding gApi;
TWSAData gStartupData;
// Null before InitSockApiUnit and after FiniSockApiUnit; EnterSocketModuleLock and
// LeaveSocketModuleLock then do nothing.
TCriticalSection* gModuleLock = nullptr;

// Holds the module lock for one scope and releases it on every return path, including early ones.
class TModuleLock {
 public:
  TModuleLock() { EnterSocketModuleLock(); }
  ~TModuleLock() { LeaveSocketModuleLock(); }
  TModuleLock(const TModuleLock&) = delete;
  TModuleLock& operator=(const TModuleLock&) = delete;
};

// A name that GetProcAddress cannot find leaves Proc null. The cast goes through void* to turn the
// returned FARPROC into the member's own pointer type.
template <class F>
void BindProc(HMODULE Library, F& Proc, const char* Name) {
  Proc = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(Library, Name)));
}

// Accepts only 1 to 9 ASCII digits, so the value always fits in an int. For example, "80" gives
// 80. "", "+1", "8a" and a 10-digit text give false and leave Value untouched.
bool DecimalValue(const AnsiString& Text, int& Value) {
  if (Text.empty() || Text.size() > 9) return false;
  int v = 0;
  for (char c : Text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  Value = v;
  return true;
}

// An empty port goes to getaddrinfo as the service "0", not as a null service.
const char* PortOrNull(const AnsiString& Port) { return Port.empty() ? "0" : Port.c_str(); }

// Numeric host only: NI_NUMERICHOST stops any name lookup. A failing getnameinfo gives an empty
// text.
AnsiString NumericHost(const sockaddr* Address, int Length) {
  char host[1025] = "";
  char service[32] = "";
  if (gApi.getnameinfo(Address, Length, host, sizeof host, service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return AnsiString();
  return host;
}

}  // namespace

// Formats the code and description into the fixed message and also keeps both for ErrorCode and
// ErrorMessage.
ESocketLayerError::ESocketLayerError(int Code, const String& Description)
    : Exception(L"TCP/IP Socket error %d: %s", {Code, Description}), FErrorCode(Code), FErrorMessage(Description) {}

ESocketLayerError::ESocketLayerError(const String& Message, int Code, const String& Description)
    : Exception(Message), FErrorCode(Code), FErrorMessage(Description) {}

TWinsockBinding& SocketApi() { return gApi; }
TWSAData& SocketStartupData() { return gStartupData; }

void EnterSocketModuleLock() {
  if (gModuleLock) gModuleLock->Enter();
}

void LeaveSocketModuleLock() {
  if (gModuleLock) gModuleLock->Leave();
}

void InitSockApiUnit() { gModuleLock = new TCriticalSection(); }

void FiniSockApiUnit() { FreeAndNil(gModuleLock); }

// Only the first load binds. Later ones just count and return true. An empty Name means
// ws2_32.dll. A main library that fails to load returns false and leaves UseCount unchanged. A
// missing fallback library still counts as a successful load.
bool TWinsockBinding::Load(const String& Name, const String& FallbackName) {
  TModuleLock lock;
  if (UseCount > 0) {
    ++UseCount;
    return true;
  }
  // Both flags are cleared before binding, so a failed LoadLibraryW leaves them false.
  NativeAddrInfo = false;
  FallbackAddrInfo = false;
  HMODULE library = LoadLibraryW(Name.empty() ? L"ws2_32.dll" : Name.c_str());
  if (!library) return false;
  MainLibrary = library;
  BindProc(library, WSAIoctl, "WSAIoctl");
  BindProc(library, WSAFDIsSet, "__WSAFDIsSet");
  BindProc(library, closesocket, "closesocket");
  BindProc(library, ioctlsocket, "ioctlsocket");
  BindProc(library, WSAGetLastError, "WSAGetLastError");
  BindProc(library, WSAStartup, "WSAStartup");
  BindProc(library, WSACleanup, "WSACleanup");
  BindProc(library, accept, "accept");
  BindProc(library, bind, "bind");
  BindProc(library, connect, "connect");
  BindProc(library, getpeername, "getpeername");
  BindProc(library, getsockname, "getsockname");
  BindProc(library, getsockopt, "getsockopt");
  BindProc(library, htonl, "htonl");
  BindProc(library, htons, "htons");
  BindProc(library, inet_addr, "inet_addr");
  BindProc(library, inet_ntoa, "inet_ntoa");
  BindProc(library, listen, "listen");
  BindProc(library, ntohl, "ntohl");
  BindProc(library, ntohs, "ntohs");
  BindProc(library, recv, "recv");
  BindProc(library, WSARecv, "WSARecv");
  BindProc(library, WSAGetOverlappedResult, "WSAGetOverlappedResult");
  BindProc(library, recvfrom, "recvfrom");
  BindProc(library, WSARecvFrom, "WSARecvFrom");
  BindProc(library, select, "select");
  BindProc(library, send, "send");
  BindProc(library, sendto, "sendto");
  BindProc(library, setsockopt, "setsockopt");
  BindProc(library, shutdown, "shutdown");
  BindProc(library, socket, "socket");
  BindProc(library, gethostbyaddr, "gethostbyaddr");
  BindProc(library, gethostbyname, "gethostbyname");
  BindProc(library, getprotobyname, "getprotobyname");
  BindProc(library, getprotobynumber, "getprotobynumber");
  BindProc(library, getservbyname, "getservbyname");
  BindProc(library, getservbyport, "getservbyport");
  BindProc(library, gethostname, "gethostname");
  BindProc(library, getaddrinfo, "getaddrinfo");
  BindProc(library, freeaddrinfo, "freeaddrinfo");
  BindProc(library, getnameinfo, "getnameinfo");
  // True only when all three functions were found in the main library.
  NativeAddrInfo = getaddrinfo && freeaddrinfo && getnameinfo;
  if (!NativeAddrInfo) {
    FallbackLibrary = LoadLibraryW(FallbackName.c_str());
    if (FallbackLibrary) {
      // Rebinding overwrites all three pointers, including any the main library did provide.
      // FallbackAddrInfo is true only when the fallback library has all three.
      BindProc(FallbackLibrary, getaddrinfo, "getaddrinfo");
      BindProc(FallbackLibrary, freeaddrinfo, "freeaddrinfo");
      BindProc(FallbackLibrary, getnameinfo, "getnameinfo");
      FallbackAddrInfo = getaddrinfo && freeaddrinfo && getnameinfo;
    }
  }
  ++UseCount;
  return true;
}

// An Unload with no load outstanding still takes the release branch; with null handles it frees
// nothing.
bool TWinsockBinding::Unload() {
  TModuleLock lock;
  if (UseCount > 0) --UseCount;
  if (UseCount == 0) {
    // The handles are copied out because the assignment below resets them along with UseCount. The
    // fallback library is freed before the main one.
    HMODULE main = MainLibrary, fallback = FallbackLibrary;
    // Every pointer goes with the libraries; the flags stay as they were.
    bool native = NativeAddrInfo, viaFallback = FallbackAddrInfo;
    *this = TWinsockBinding();
    NativeAddrInfo = native;
    FallbackAddrInfo = viaFallback;
    if (fallback) FreeLibrary(fallback);
    if (main) FreeLibrary(main);
  }
  return true;
}

// LoadSocketLibrary passes no fallback name, so Load uses its default fallback library.
bool LoadSocketLibrary(const String& Name) { return gApi.Load(Name.empty() ? String(L"ws2_32.dll") : Name); }

bool UnloadSocketLibrary() { return gApi.Unload(); }

// The fallback library counts only for AF_INET6. For example, with FallbackAddrInfo alone, AF_INET
// and AF_UNSPEC go to the old resolver.
bool UsesAddrInfoApi(int Family) { return gApi.NativeAddrInfo || (Family == AF_INET6 && gApi.FallbackAddrInfo); }

int LookupAddrInfo(const AnsiString& Host, const AnsiString& Port, const addrinfo& Hints, TVarSin& Address) {
  std::memset(&Address, 0, sizeof Address);
  addrinfo hints = Hints;
  const char* host = Host.c_str();
  const char* port = PortOrNull(Port);
  if (hints.ai_socktype == SOCK_RAW) {
    hints.ai_socktype = 0;
    hints.ai_protocol = 0;
    port = nullptr;
  } else if (Host == "0.0.0.0" || Host == "::0") {
    hints.ai_flags = AI_PASSIVE;
    host = nullptr;
  } else if (Host == "127.0.0.1" || Host == "::1") {
    hints.ai_flags = 0;
    host = nullptr;
  }
  addrinfo* result = nullptr;
  int r = gApi.getaddrinfo(host, port, &hints, &result);
  if (r == 0 && result && result->ai_addr) {
    // Only the first result is copied, capped at TVarSin's 28 bytes.
    size_t n = result->ai_addrlen < sizeof Address ? result->ai_addrlen : sizeof Address;
    std::memcpy(&Address, result->ai_addr, n);
  }
  if (result) gApi.freeaddrinfo(result);
  return r;
}

// With AF_UNSPEC, the preferred family is tried first, then the other. Because loopback texts lose
// their host, "::1" with PreferIP4 resolves as AF_INET to 127.0.0.1. The second result lands in a
// temporary, so Address is replaced only when the second lookup succeeds; the second lookup's code
// is returned.
int ResolveSockAddr(TVarSin& Address, const AnsiString& Host, const AnsiString& Port, bool PreferIP4, int SockType,
                    int Protocol, int Family) {
  std::memset(&Address, 0, sizeof Address);
  if (UsesAddrInfoApi(Family)) {
    addrinfo hints{};
    hints.ai_socktype = SockType;
    hints.ai_protocol = Protocol;
    if (Family != AF_UNSPEC) {
      hints.ai_family = Family;
      return LookupAddrInfo(Host, Port, hints, Address);
    }
    addrinfo second = hints;
    hints.ai_family = PreferIP4 ? AF_INET : AF_INET6;
    second.ai_family = PreferIP4 ? AF_INET6 : AF_INET;
    int r = LookupAddrInfo(Host, Port, hints, Address);
    if (r == 0) return 0;
    TVarSin other;
    r = LookupAddrInfo(Host, Port, second, other);
    if (r == 0) Address = other;
    return r;
  }

  // The old resolver returns shared static data: under the module lock.
  TModuleLock lock;
  // The old path fills an IPv4 address only.
  Address.sin_family = AF_INET;
  int number = 0;
  bool numeric = DecimalValue(Port, number);
  protoent* proto = gApi.getprotobynumber(Protocol);
  // A numeric port skips the service database. A service name needs the protocol's entry; without
  // one the port is 0. getservbyname's s_port is already in network order, so it is stored without
  // htons.
  if (proto && !numeric) {
    servent* service = gApi.getservbyname(Port.c_str(), proto->p_name);
    Address.sin_port = service ? static_cast<uint16_t>(service->s_port) : 0;
  } else {
    Address.sin_port = gApi.htons(static_cast<u_short>(numeric ? number : 0));
  }
  int result = 0;
  // Handled before inet_addr because inet_addr returns INADDR_NONE, the same value as the
  // broadcast address, and that would look like a failure.
  if (Host == "255.255.255.255") {
    Address.sin_addr.Value = INADDR_BROADCAST;
  } else {
    unsigned long a = gApi.inet_addr(Host.c_str());
    if (a != INADDR_NONE) {
      Address.sin_addr.Value = a;
    } else {
      hostent* entry = gApi.gethostbyname(Host.c_str());
      // Only 4-byte address entries are accepted; any other entry length counts as not resolved.
      if (entry && entry->h_addr_list && entry->h_addr_list[0] && entry->h_length == 4) {
        std::memcpy(Address.sin_addr.Bytes, entry->h_addr_list[0], 4);
      } else {
        // A name that did not resolve keeps its error and leaves no
        // address behind: never the broadcast address.
        result = gApi.WSAGetLastError();
        // When the library reports no error code, WSANO_DATA is used if an entry came back and
        // WSAHOST_NOT_FOUND if none did.
        if (result == 0) result = entry ? WSANO_DATA : WSAHOST_NOT_FOUND;
        std::memset(&Address, 0, sizeof Address);
      }
    }
  }
  return result;
}

// The path is chosen by the address's family. The old path formats sin_addr as IPv4 whatever the
// family.
AnsiString SinAddressText(const TVarSin& Address) {
  if (UsesAddrInfoApi(Address.AddressFamily))
    return NumericHost(reinterpret_cast<const sockaddr*>(&Address), SinLength(Address));
  in_addr a;
  a.s_addr = Address.sin_addr.Value;
  const char* text = gApi.inet_ntoa(a);
  return text ? AnsiString(text) : AnsiString();
}

// sin_port and sin6_port share an offset, so this works for both families.
int SinPortNumber(const TVarSin& Address) { return gApi.ntohs(Address.sin_port); }

// Looks up AF_UNSPEC and filters afterwards. AF_INET drops IPv6 results and AF_INET6 drops IPv4
// ones; results of other families pass both filters.
void ResolveNameToList(const AnsiString& Name, int Family, int Protocol, int SockType, std::vector<AnsiString>& List) {
  List.clear();
  if (UsesAddrInfoApi(Family)) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SockType;
    hints.ai_protocol = Protocol;
    addrinfo* result = nullptr;
    if (gApi.getaddrinfo(Name.c_str(), nullptr, &hints, &result) == 0) {
      for (addrinfo* p = result; p; p = p->ai_next) {
        if (Family == AF_INET6 && p->ai_family == AF_INET) continue;
        if (Family == AF_INET && p->ai_family == AF_INET6) continue;
        AnsiString text = NumericHost(p->ai_addr, static_cast<int>(p->ai_addrlen));
        if (!text.empty()) List.push_back(text);
      }
    }
    if (result) gApi.freeaddrinfo(result);
  } else if (gApi.inet_addr(Name.c_str()) != INADDR_NONE) {
    List.push_back(Name);
  } else {
    TModuleLock lock;
    hostent* entry = gApi.gethostbyname(Name.c_str());
    if (entry && entry->h_length == 4 && entry->h_addr_list) {
      for (char** a = entry->h_addr_list; *a; ++a) {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(*a);
        List.push_back(std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
                       std::to_string(b[3]));
      }
    }
  }
  if (List.empty()) List.push_back("0.0.0.0");
}

// The getaddrinfo path reads the port of the first IPv4 or IPv6 result of a passive lookup with no
// host. The old path tries the text as a service name first, then as digits. For example, "80"
// fails getservbyname and gives 80.
uint16_t ResolveServicePort(const AnsiString& Port, int Family, int Protocol, int SockType) {
  if (UsesAddrInfoApi(Family)) {
    addrinfo hints{};
    hints.ai_flags = AI_PASSIVE;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SockType;
    hints.ai_protocol = Protocol;
    addrinfo* result = nullptr;
    uint16_t port = 0;
    if (gApi.getaddrinfo(nullptr, Port.c_str(), &hints, &result) == 0 && result && result->ai_addr) {
      const TVarSin* sin = reinterpret_cast<const TVarSin*>(result->ai_addr);
      if (result->ai_family == AF_INET || result->ai_family == AF_INET6) port = gApi.ntohs(sin->sin_port);
    }
    if (result) gApi.freeaddrinfo(result);
    return port;
  }
  TModuleLock lock;
  if (protoent* proto = gApi.getprotobynumber(Protocol))
    if (servent* service = gApi.getservbyname(Port.c_str(), proto->p_name))
      return gApi.ntohs(static_cast<u_short>(service->s_port));
  int number = 0;
  return DecimalValue(Port, number) ? static_cast<uint16_t>(number) : 0;
}

// getnameinfo runs without NI_NUMERICHOST, so it gives a host name. On the old path, only dotted
// IPv4 text gets a reverse lookup; any other text comes back unchanged.
AnsiString ResolveAddressToName(const AnsiString& Address, int Family, int Protocol, int SockType) {
  AnsiString name = Address;
  if (UsesAddrInfoApi(Family)) {
    addrinfo hints{};
    hints.ai_socktype = SockType;
    hints.ai_protocol = Protocol;
    addrinfo* result = nullptr;
    if (gApi.getaddrinfo(Address.c_str(), nullptr, &hints, &result) == 0 && result && result->ai_addr) {
      char host[1025] = "";
      char service[32] = "";
      if (gApi.getnameinfo(result->ai_addr, static_cast<int>(result->ai_addrlen), host, sizeof host, service,
                           sizeof service, NI_NUMERICSERV) == 0)
        name = host;
    }
    if (result) gApi.freeaddrinfo(result);
    return name;
  }
  unsigned long a = gApi.inet_addr(Address.c_str());
  if (a != INADDR_NONE) {
    TModuleLock lock;
    if (hostent* entry = gApi.gethostbyaddr(reinterpret_cast<const char*>(&a), 4, AF_INET))
      if (entry->h_name) name = entry->h_name;
  }
  return name;
}

// Only the count is reset; the handle slots keep their old values.
void FdSetClear(TFDSet& Set) { Set.fd_count = 0; }

// A 65th handle is silently ignored, and a handle already in the set is appended again.
void FdSetAdd(TSocket Socket, TFDSet& Set) {
  if (Set.fd_count < 64) Set.fd_array[Set.fd_count++] = Socket;
}

// Passes TFDSet as the platform's fd_set, relying on the matching count-then-array layout, to the
// library's __WSAFDIsSet.
bool FdSetContains(TSocket Socket, TFDSet& Set) {
  return gApi.WSAFDIsSet(Socket, reinterpret_cast<fd_set*>(&Set)) != 0;
}

// 16 and 28 are the sizes of the IPv4 and IPv6 address forms. Any other family gives 0, and
// BindSin, ConnectSin and SendToSin then pass that length on.
int SinLength(const TVarSin& Address) {
  switch (Address.AddressFamily) {
    case AF_INET:
      return 16;
    case AF_INET6:
      return 28;
    default:
      return 0;
  }
}

int BindSin(TSocket Socket, const TVarSin& Address) {
  return gApi.bind(Socket, reinterpret_cast<const sockaddr*>(&Address), SinLength(Address));
}

int ConnectSin(TSocket Socket, const TVarSin& Address) {
  return gApi.connect(Socket, reinterpret_cast<const sockaddr*>(&Address), SinLength(Address));
}

// The length that getsockname writes back is discarded; the zeroed union keeps the unused bytes
// zero.
int GetSockNameSin(TSocket Socket, TVarSin& Address) {
  std::memset(&Address, 0, sizeof Address);
  int length = sizeof Address;
  return gApi.getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &length);
}

int GetPeerNameSin(TSocket Socket, TVarSin& Address) {
  std::memset(&Address, 0, sizeof Address);
  int length = sizeof Address;
  return gApi.getpeername(Socket, reinterpret_cast<sockaddr*>(&Address), &length);
}

// Address is not cleared first, unlike GetSockNameSin.
TSocket AcceptSin(TSocket Socket, TVarSin& Address) {
  int length = sizeof Address;
  return gApi.accept(Socket, reinterpret_cast<sockaddr*>(&Address), &length);
}

int SendToSin(TSocket Socket, const void* Buffer, int Length, int Flags, const TVarSin& Address) {
  return gApi.sendto(Socket, static_cast<const char*>(Buffer), Length, Flags,
                     reinterpret_cast<const sockaddr*>(&Address), SinLength(Address));
}

int RecvFromSin(TSocket Socket, void* Buffer, int Length, int Flags, TVarSin& Address) {
  int length = sizeof Address;
  return gApi.recvfrom(Socket, static_cast<char*>(Buffer), Length, Flags, reinterpret_cast<sockaddr*>(&Address),
                       &length);
}

// The query function is looked up once, on the first call. A negative NTSTATUS means the query
// failed and gives false. The result is true only when neither synchronous-I/O bit is set.
bool TakesOverlappedIo(TSocket Socket) {
  // The handle's file mode: a handle made without the overlapped attribute
  // does its I/O synchronously.
  struct TStatusBlock {
    union {
      LONG Status;
      void* Pointer;
    };
    ULONG_PTR Information;
  };
  using TQuery = LONG(WINAPI*)(HANDLE, TStatusBlock*, void*, ULONG, int);
  static const TQuery query = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll ? reinterpret_cast<TQuery>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryInformationFile")))
                 : nullptr;
  }();
  const int kFileModeInformation = 16;
  const ULONG kSynchronousIo = 0x10 | 0x20;  // FILE_SYNCHRONOUS_IO_ALERT, _NONALERT
  // A null query, an invalid handle or a failed call all give false.
  if (!query || Socket == INVALID_SOCKET) return false;
  TStatusBlock status{};
  ULONG mode = 0;
  if (query(reinterpret_cast<HANDLE>(Socket), &status, &mode, sizeof mode, kFileModeInformation) < 0) return false;
  return (mode & kSynchronousIo) == 0;
}

bool IsIfsHandle(TSocket Socket) {
  // The provider's own flags for the handle: a layered provider that puts
  // itself over the base one and hands out handles of its own says so by
  // leaving XP1_IFS_HANDLES out.
  if (Socket == INVALID_SOCKET || !gApi.getsockopt) return false;
  WSAPROTOCOL_INFOW info;
  std::memset(&info, 0, sizeof info);
  int length = sizeof info;
  if (gApi.getsockopt(Socket, SOL_SOCKET, SO_PROTOCOL_INFOW, reinterpret_cast<char*>(&info), &length) != 0)
    return false;
  return (info.dwServiceFlags1 & XP1_IFS_HANDLES) != 0;
}

// Passes 254 of the 255 bytes and forces the last byte to zero, so the text is always terminated.
// A failed call leaves the zeroed buffer, which gives an empty text.
AnsiString LocalHostName() {
  char buffer[255];
  std::memset(buffer, 0, sizeof buffer);
  gApi.gethostname(buffer, 254);
  buffer[254] = '\0';
  return buffer;
}
