/*
 * Blocking Winsock helpers for loopback peers: numeric address resolution, a move-only owner of
 * one SOCKET, and free functions that build listening, connected and UDP sockets. Every receive
 * waits for readability with select first, so none blocks past its time-out. RecvExact and
 * RecvUntil recompute the time left from GetTickCount on each round. EndsWithin runs a receive on
 * a thread of its own and closes the handle under it if it overruns.
 */
#include "tests/net/Peers.h"

#include <cstring>

namespace {

// AI_NUMERICHOST keeps getaddrinfo from any name lookup, and only the first result is used; Port 0
// lets bind choose an ephemeral port.
bool ResolveNumeric(const char* Host, int Port, int Type, sockaddr_storage& Address, int& Length) {
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST;
  hints.ai_socktype = Type;
  addrinfo* result = nullptr;
  std::string port = std::to_string(Port);
  if (getaddrinfo(Host, port.c_str(), &hints, &result) != 0 || !result) return false;
  // sockaddr_storage is large enough for an IPv4 or IPv6 address, so the copy fits.
  std::memcpy(&Address, result->ai_addr, result->ai_addrlen);
  Length = static_cast<int>(result->ai_addrlen);
  freeaddrinfo(result);
  return true;
}

RawSocket BoundSocket(const char* Host, int Type) {
  sockaddr_storage address{};
  int length = 0;
  if (!ResolveNumeric(Host, 0, Type, address, length)) return RawSocket();
  RawSocket s(socket(address.ss_family, Type, Type == SOCK_STREAM ? IPPROTO_TCP : IPPROTO_UDP));
  // On any failure s leaves scope and its destructor closes the handle; the caller gets an invalid
  // RawSocket.
  if (!s.Valid() || bind(s.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0) return RawSocket();
  return s;
}

}  // namespace

RawSocket& RawSocket::operator=(RawSocket&& o) noexcept {
  // Without the self-check, Close would close the very socket that Release then hands back.
  if (this != &o) {
    Close();
    FSocket = o.Release();
  }
  return *this;
}

SOCKET RawSocket::Release() {
  SOCKET s = FSocket;
  FSocket = INVALID_SOCKET;
  return s;
}

void RawSocket::Close() {
  // Resetting to INVALID_SOCKET makes a second Close, or the destructor after Release, do nothing.
  if (FSocket != INVALID_SOCKET) closesocket(FSocket);
  FSocket = INVALID_SOCKET;
}

int RawSocket::Port() const {
  sockaddr_storage address{};
  int length = sizeof address;
  if (getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  // sin6_port has the same offset as sin_port, so this reads IPv6 ports too; 0 if getsockname
  // fails.
  return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

bool RawSocket::Readable(int TimeoutMs) const {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(FSocket, &set);
  // Milliseconds split into seconds and microseconds: 2500 becomes {2, 500000}. Winsock ignores
  // select's first argument.
  timeval tv{TimeoutMs / 1000, (TimeoutMs % 1000) * 1000};
  return select(0, &set, nullptr, nullptr, &tv) > 0;
}

bool RawSocket::SendAll(const std::string& Data) const {
  size_t sent = 0;
  while (sent < Data.size()) {
    // send may take only part of the rest, so the loop goes on from the new offset; 0 or
    // SOCKET_ERROR ends it with false.
    int r = send(FSocket, Data.data() + sent, static_cast<int>(Data.size() - sent), 0);
    if (r <= 0) return false;
    sent += static_cast<size_t>(r);
  }
  return true;
}

std::string RawSocket::RecvSome(int TimeoutMs, int Max) const {
  if (!Readable(TimeoutMs)) return std::string();
  std::string buffer(static_cast<size_t>(Max), '\0');
  int r = recv(FSocket, buffer.data(), Max, 0);
  // recv returns 0 on the peer's close and SOCKET_ERROR on failure; both shrink the buffer to
  // empty, as a time-out does.
  buffer.resize(r > 0 ? static_cast<size_t>(r) : 0);
  return buffer;
}

std::string RawSocket::RecvExact(int N, int TimeoutMs) const {
  std::string data;
  DWORD start = GetTickCount();
  while (static_cast<int>(data.size()) < N) {
    // Unsigned tick subtraction stays right across GetTickCount wraparound; with TimeoutMs 500 and
    // 320 ms gone, left is 180.
    int left = TimeoutMs - static_cast<int>(GetTickCount() - start);
    if (left <= 0) break;
    // Asking only for the bytes still missing keeps anything past N queued on the socket.
    std::string piece = RecvSome(left, N - static_cast<int>(data.size()));
    if (piece.empty()) break;
    data += piece;
  }
  return data;
}

std::string RawSocket::RecvUntil(const std::string& Marker, int TimeoutMs) const {
  std::string data;
  DWORD start = GetTickCount();
  while (data.find(Marker) == std::string::npos) {
    int left = TimeoutMs - static_cast<int>(GetTickCount() - start);
    if (left <= 0) break;
    // One byte at a time: what follows the marker stays queued.
    std::string piece = RecvSome(left, 1);
    if (piece.empty()) break;
    data += piece;
  }
  return data;
}

RawSocket ListenOn(const char* Host, int Backlog) {
  RawSocket s = BoundSocket(Host, SOCK_STREAM);
  // A failed listen closes the socket, so the caller gets an invalid RawSocket.
  if (s.Valid() && listen(s.Get(), Backlog) != 0) s.Close();
  return s;
}

RawSocket AcceptWithin(const RawSocket& Listener, int TimeoutMs) {
  if (!Listener.Readable(TimeoutMs)) return RawSocket();
  // accept can still fail after readability; the result is then an invalid RawSocket.
  return RawSocket(accept(Listener.Get(), nullptr, nullptr));
}

RawSocket ConnectTo(const char* Host, int Port) {
  sockaddr_storage address{};
  int length = 0;
  if (!ResolveNumeric(Host, Port, SOCK_STREAM, address, length)) return RawSocket();
  RawSocket s(socket(address.ss_family, SOCK_STREAM, IPPROTO_TCP));
  if (s.Valid() && connect(s.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0) s.Close();
  return s;
}

RawSocket UdpOn(const char* Host) { return BoundSocket(Host, SOCK_DGRAM); }

bool SendDatagram(const RawSocket& Socket, const std::string& Data, const char* Host, int Port) {
  sockaddr_storage address{};
  int length = 0;
  if (!ResolveNumeric(Host, Port, SOCK_DGRAM, address, length)) return false;
  // Success only when the whole datagram went out in one sendto.
  return sendto(Socket.Get(), Data.data(), static_cast<int>(Data.size()), 0, reinterpret_cast<sockaddr*>(&address),
                length) == static_cast<int>(Data.size());
}

std::string RecvDatagram(const RawSocket& Socket, int TimeoutMs, int* FromPort, sockaddr_storage* From) {
  if (!Socket.Readable(TimeoutMs)) return std::string();
  // 65536 bytes hold the largest UDP payload, so no datagram is cut short.
  std::string buffer(65536, '\0');
  sockaddr_storage from{};
  int length = sizeof from;
  int r = recvfrom(Socket.Get(), buffer.data(), static_cast<int>(buffer.size()), 0, reinterpret_cast<sockaddr*>(&from),
                   &length);
  buffer.resize(r > 0 ? static_cast<size_t>(r) : 0);
  // If recvfrom failed, from stays zeroed and FromPort becomes 0.
  if (FromPort) *FromPort = ntohs(reinterpret_cast<sockaddr_in*>(&from)->sin_port);
  if (From) *From = from;
  return buffer;
}

int UnusedPort(const char* Host, int Type) {
  RawSocket s = BoundSocket(Host, Type);
  // s closes on return, which frees the port again; 0 if binding failed.
  return s.Port();
}

std::string Bytes(std::initializer_list<int> Values) {
  std::string s;
  // Each value keeps only its low byte, so 0xFF and -1 both give the byte FF.
  for (int v : Values) s += static_cast<char>(v);
  return s;
}

std::string Hex(const std::string& Data) {
  static const char* digits = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : Data) {
    if (!r.empty()) r += ' ';
    // High nibble first: byte 0x3A becomes "3A", and the bytes are separated by spaces.
    r += digits[c >> 4];
    r += digits[c & 15];
  }
  return r;
}

bool ReadableNow(SOCKET Socket) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(Socket, &set);
  timeval poll{0, 0};
  // A zero timeval makes select a poll, and 1 is the most it can return for this one-socket set.
  return select(0, &set, nullptr, nullptr, &poll) == 1;
}

bool EndsWithin(int Ms, SOCKET Handle, const std::function<void()>& Receive) {
  // A manual-reset event, created unsignalled, stays set once the receiver signals it.
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // The thread captures done and Receive by reference; the join below comes before they go out of
  // scope.
  std::thread receiver([&] {
    Receive();
    SetEvent(done);
  });
  bool ended = WaitForSingleObject(done, static_cast<DWORD>(Ms)) == WAIT_OBJECT_0;
  // Closing the handle makes a receive blocked on it fail and return, so the join after it does
  // not wait forever.
  if (!ended) closesocket(Handle);
  receiver.join();
  CloseHandle(done);
  return ended;
}
