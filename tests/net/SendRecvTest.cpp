#include "tests/net/Peers.h"
#include "tests/net/NonIfsProvider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "base/Lists.h"
#include "base/Streams.h"
#include "base/SysUtils.h"
#include "net/blocksock.h"

namespace {

// A connected pair on loopback: Client made by Connect, Server adopted from
// the listener's Accept.
struct TcpPair {
  Owned<TTCPBlockSocket> Client{new TTCPBlockSocket()};
  Owned<TTCPBlockSocket> Server{new TTCPBlockSocket()};
  explicit TcpPair(const wchar_t* Host = L"127.0.0.1") {
    Owned<TTCPBlockSocket> listener(new TTCPBlockSocket());
    listener->Bind(Host, L"0");
    listener->Listen();
    Client->Connect(Host, IntToStr(listener->GetLocalSinPort()));
    Server->SetSocket(listener->Accept());
  }
  // Sends from the client and waits until the server can read it.
  void Deliver(const AnsiString& Data) {
    Client->SendString(Data);
    Server->CanRead(5000);
  }
};

DWORD FrozenClock() { return 1000000; }

// Whether Receive raised the time-out (10060).
bool TimesOut(const std::function<void()>& Receive) {
  try {
    Receive();
  } catch (const ESocketLayerError& e) {
    return e.ErrorCode() == 10060;
  }
  return false;
}

using Reports = std::vector<std::pair<THookSocketReason, String>>;

// Counts the byte-count questions (FIONREAD) put to the platform while it
// is installed, and runs Then once, right after the first of them: what
// Then does happens while the asking socket has just been told "nothing".
class CountQuestions {
 public:
  explicit CountQuestions(std::function<void()> Then) {
    sThen = std::move(Then);
    sCount = 0;
    sOriginal = SocketApi().ioctlsocket;
    SocketApi().ioctlsocket = &Counted;
  }
  ~CountQuestions() {
    SocketApi().ioctlsocket = sOriginal;
    sThen = nullptr;
  }
  int Count() const { return sCount; }

 private:
  static int WINAPI Counted(TSocket s, long Command, u_long* Arg) {
    int r = sOriginal(s, Command, Arg);
    if (Command == static_cast<long>(FIONREAD)) {
      ++sCount;
      std::function<void()> then;
      then.swap(sThen);
      if (then) then();
    }
    return r;
  }
  static inline decltype(TWinsockBinding::ioctlsocket) sOriginal = nullptr;
  static inline std::function<void()> sThen;
  static inline int sCount = 0;
};

// Watches the platform's stream receives (WSARecv) while it is installed:
// how many blocking receives there were and how many of them found nothing
// waiting on their handle, so that the receive itself had to wait (and
// could run out of time); and the overlapped receives that take bytes only
// if they wait. OnPending, when set, runs once when an overlapped receive
// finds nothing, and the receive is then held until it has completed, so
// that the cancel that follows comes too late.
class WatchReceives {
 public:
  WatchReceives() {
    sBlocking = sWaited = sProbes = 0;
    sLargest = 0;
    sOnPending = nullptr;
    sOriginal = SocketApi().WSARecv;
    SocketApi().WSARecv = &Watched;
  }
  ~WatchReceives() {
    SocketApi().WSARecv = sOriginal;
    sOnPending = nullptr;
  }
  int Blocking() const { return sBlocking; }
  int Waited() const { return sWaited; }
  int Probes() const { return sProbes; }
  // The most bytes one receive (blocking or overlapped) offered room for.
  unsigned long Largest() const { return sLargest; }
  void OnPending(std::function<void()> Then) { sOnPending = std::move(Then); }

 private:
  static int WINAPI Watched(TSocket s, void* Buffers, DWORD Count, DWORD* Got, DWORD* Flags, void* Overlapped,
                            void* Routine) {
    unsigned long room = 0;
    for (DWORD i = 0; i < Count; ++i) room += static_cast<WSABUF*>(Buffers)[i].len;
    if (room > sLargest) sLargest = room;
    if (Overlapped) {
      ++sProbes;
      int r = sOriginal(s, Buffers, Count, Got, Flags, Overlapped, Routine);
      if (r == SOCKET_ERROR && WSAGetLastError() == WSA_IO_PENDING && sOnPending) {
        std::function<void()> then;
        then.swap(sOnPending);
        then();
        WaitForSingleObject(static_cast<WSAOVERLAPPED*>(Overlapped)->hEvent, 5000);
        WSASetLastError(WSA_IO_PENDING);
      }
      return r;
    }
    ++sBlocking;
    if (!ReadableNow(s)) ++sWaited;
    return sOriginal(s, Buffers, Count, Got, Flags, Overlapped, Routine);
  }
  static inline decltype(TWinsockBinding::WSARecv) sOriginal = nullptr;
  static inline std::function<void()> sOnPending;
  static inline int sBlocking = 0;
  static inline int sWaited = 0;
  static inline int sProbes = 0;
  static inline unsigned long sLargest = 0;
};

// Bytes the platform holds for the handle, asked without the socket
// object (which would note the count).
u_long PlatformPending(TBlockSocket* Socket) {
  u_long n = 0;
  SocketApi().ioctlsocket(Socket->Socket(), FIONREAD, &n);
  return n;
}

// Sends Count bytes from Client and waits until Server's handle holds them
// all.
AnsiString SendAndHold(TBlockSocket* Client, TBlockSocket* Server, int Count, char First) {
  AnsiString data(static_cast<size_t>(Count), '\0');
  for (int i = 0; i < Count; ++i) data[static_cast<size_t>(i)] = static_cast<char>(First + i % 23);
  u_long before = PlatformPending(Server);
  Client->SendString(data);
  for (int i = 0; i < 500 && PlatformPending(Server) < before + static_cast<u_long>(Count); ++i) Sleep(10);
  return data;
}

// The receive time-out the handle carries now (SO_RCVTIMEO).
int HandleRecvTimeout(TBlockSocket* Socket) {
  int timeout = -1, length = sizeof timeout;
  SocketApi().getsockopt(Socket->Socket(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&timeout), &length);
  return timeout;
}

std::vector<String> Values(const std::vector<std::pair<THookSocketReason, String>>& reports, THookSocketReason r) {
  std::vector<String> v;
  for (auto& p : reports)
    if (p.first == r) v.push_back(p.second);
  return v;
}

}  // namespace

TEST(SendRecv, APacketFromTheLineBufferNeedsNoPlatformCall) {
  TcpPair p;
  int reads = 0;
  p.Server->OnStatus = [&](TObject*, THookSocketReason r, const String&) {
    reads += r == THookSocketReason::HR_ReadCount || r == THookSocketReason::HR_CanRead;
  };
  p.Server->SetLineBuffer("kept");
  EXPECT_EQ(p.Server->RecvPacket(0), "kept");
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(p.Server->WaitingDataEx(), 0);
}

TEST(SendRecv, LinesLeaveTheirRestInTheLineBuffer) {
  TcpPair p;
  p.Deliver("ab\r\ncd");
  EXPECT_EQ(p.Server->RecvString(5000), "ab");
  EXPECT_EQ(p.Server->LineBuffer(), "cd");
  // Nothing more comes: a time-out, and "cd" is not lost.
  EXPECT_EQ(p.Server->RecvString(50), "");
  EXPECT_EQ(p.Server->LastError(), 10060);
  EXPECT_EQ(p.Server->LineBuffer(), "cd");
  p.Deliver("ef\r\n");
  EXPECT_EQ(p.Server->RecvString(5000), "cdef");
}

TEST(SendRecv, AnyLineEndWithConvertLineEnd) {
  TcpPair p;
  p.Server->SetConvertLineEnd(true);
  p.Deliver("ab\r");
  EXPECT_EQ(p.Server->RecvString(5000), "ab");
  p.Deliver("\ncd\r\n");  // the LF of a split CR LF ends no second line
  EXPECT_EQ(p.Server->RecvString(5000), "cd");
  struct {
    const char* data;
    const char* lines[3];
  } cases[] = {
      {"a\nb\rc\r\n", {"a", "b", "c"}},
      {"a\n\rb\r\nc\n", {"a", "b", "c"}},
  };
  for (auto& c : cases) {
    p.Deliver(c.data);
    for (const char* line : c.lines) EXPECT_EQ(p.Server->RecvString(5000), line) << Hex(c.data);
  }
  // Another terminator: only that one ends a line.
  p.Deliver("x\r\ny|z");
  EXPECT_EQ(p.Server->RecvTerminated(5000, "|"), "x\r\ny");
  EXPECT_EQ(p.Server->LineBuffer(), "z");
}

TEST(SendRecv, MaxLineLengthDeliversTheCompleteLineFirst) {
  TcpPair p;
  p.Server->SetMaxLineLength(10);
  p.Deliver("abc\r\n0123456789AB");
  EXPECT_EQ(p.Server->RecvString(5000), "abc");
  EXPECT_EQ(p.Server->LastError(), 0);
  EXPECT_EQ(p.Server->RecvString(5000), "");
  EXPECT_EQ(p.Server->LastError(), 10055);
  EXPECT_EQ(p.Server->LineBuffer(), "0123456789AB");  // kept whole
  p.Server->SetLineBuffer("");
  p.Deliver("0123456789ABCDEF\r\n");  // a line that is itself too long
  EXPECT_EQ(p.Server->RecvString(5000), "");
  EXPECT_EQ(p.Server->LastError(), 10055);
}

TEST(SendRecv, BlocksBuffersAndBytes) {
  TcpPair p;
  EXPECT_EQ(p.Server->RecvBufferStr(0, 10), "");
  EXPECT_EQ(p.Server->LastError(), 0);
  p.Deliver("12345");
  char three[3];
  EXPECT_EQ(p.Server->RecvBufferEx(three, 3, 5000), 3);
  EXPECT_EQ(std::string(three, 3), "123");
  EXPECT_EQ(p.Server->LineBuffer(), "45");
  EXPECT_EQ(p.Server->RecvByte(1000), '4');
  EXPECT_EQ(p.Server->RecvByte(1000), '5');

  p.Client->SendBlock("abc");
  EXPECT_EQ(p.Server->RecvBufferStr(7, 5000), Bytes({3, 0, 0, 0, 'a', 'b', 'c'}));
  p.Client->SendBlock("block");
  EXPECT_EQ(p.Server->RecvBlock(5000), "block");
  p.Client->SendInteger(-2);
  EXPECT_EQ(p.Server->RecvInteger(5000), -2);
  p.Client->SendByte(0x7F);
  EXPECT_EQ(p.Server->PeekByte(5000), 0x7F);
  EXPECT_EQ(p.Server->RecvByte(5000), 0x7F);
  EXPECT_EQ(p.Server->PeekByte(50), 0);
  EXPECT_EQ(p.Server->LastError(), 10060);
}

// Receives into a caller's buffer of bytes that trickle in ask for no count:
// the time-out and a closed peer as before, the packet's tail in the line
// buffer, and the handle's own receive time-out kept for its raw receives.
// With RaiseExcept a receive that runs out of time raises, and the bytes it
// had collected wait in the line buffer for the next receive: lines, blocks
// and buffers lose nothing, also a block larger than one piece.
TEST(SendRecv, ARaisedTimeOutLosesNothingReceived) {
  TcpPair p;
  p.Server->SetRaiseExcept(true);
  p.Deliver("abc");
  EXPECT_TRUE(TimesOut([&] { p.Server->RecvString(50); }));
  EXPECT_EQ(p.Server->LineBuffer(), "abc");
  p.Deliver("def\r\n");
  EXPECT_EQ(p.Server->RecvString(5000), "abcdef");

  p.Server->SetLineBuffer("x");
  p.Deliver("yz");
  EXPECT_TRUE(TimesOut([&] { p.Server->RecvTerminated(50, "|"); }));
  EXPECT_EQ(p.Server->LineBuffer(), "xyz");
  p.Server->SetLineBuffer("");

  p.Deliver("12345");
  EXPECT_TRUE(TimesOut([&] { p.Server->RecvBufferStr(10, 50); }));
  EXPECT_EQ(p.Server->LineBuffer(), "12345");
  p.Deliver("67890");
  EXPECT_EQ(p.Server->RecvBufferStr(10, 5000), "1234567890");

  p.Deliver("uvw");
  char buffer[8];
  EXPECT_TRUE(TimesOut([&] { p.Server->RecvBufferEx(buffer, 8, 50); }));
  EXPECT_EQ(p.Server->LineBuffer(), "uvw");
  p.Server->SetLineBuffer("");

  const AnsiString big = SendAndHold(p.Client.p, p.Server.p, 70000, 'a');
  EXPECT_TRUE(TimesOut([&] { p.Server->RecvBufferStr(80000, 50); }));
  EXPECT_EQ(p.Server->LineBuffer().size(), big.size());
  EXPECT_TRUE(p.Server->LineBuffer() == big);
}

TEST(SendRecv, BufferReceivesOfATrickleAskForNoCount) {
  TcpPair p;
  p.Server->SetRecvTimeout(7000);
  CountQuestions questions(nullptr);
  char buffer[8] = {};
  EXPECT_EQ(p.Server->RecvBufferEx(buffer, 8, 100), 0);  // nothing comes
  EXPECT_EQ(p.Server->LastError(), 10060);
  p.Client->SendString("abc");
  EXPECT_EQ(p.Server->RecvBufferEx(buffer, 8, 100), 3);  // three, then the wait runs out
  EXPECT_EQ(p.Server->LastError(), 10060);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  p.Client->SendString("0123456789");
  EXPECT_EQ(p.Server->RecvBufferEx(buffer, 8, 5000), 8);
  EXPECT_EQ(std::string(buffer, 8), "01234567");
  EXPECT_EQ(p.Server->LineBuffer(), "89");  // the packet's tail, as ever
  EXPECT_EQ(p.Server->RecvBufferEx(buffer, 2, 5000), 2);
  EXPECT_EQ(questions.Count(), 0);
  EXPECT_EQ(HandleRecvTimeout(p.Server.p), 7000);

  p.Client->SendString("xy");
  char raw[2];
  EXPECT_EQ(p.Server->RecvBuffer(raw, 2), 2);
  int timeout = 0, length = sizeof timeout;
  SocketApi().getsockopt(p.Server->Socket(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&timeout), &length);
  EXPECT_EQ(timeout, 7000);

  p.Client->SendString("end");
  p.Client->CloseSocket();
  EXPECT_EQ(p.Server->RecvBufferEx(buffer, 8, 5000), 3);
  EXPECT_EQ(p.Server->LastError(), 10054);
  EXPECT_EQ(std::string(buffer, 3), "end");
  EXPECT_EQ(p.Server->RecvCounter(), 18);
}

// A stream handle whose own receive ran out of time cannot be trusted on
// Windows: receives into a caller's buffer wait for readability first and
// never leave a receive time-out on the handle. A receive that timed out
// leaves the connection whole: what the peer sends afterwards arrives whole
// and in order.
TEST(SendRecv, ATimedOutReceiveLeavesTheConnectionWhole) {
  TcpPair p;
  WatchReceives receives;
  char buffer[64] = {};
  AnsiString sent, received;
  for (int round = 0; round < 4; ++round) {
    EXPECT_EQ(p.Server->RecvBufferEx(buffer, 8, 50 + 50 * (round % 2)), 0) << round;  // nothing yet
    EXPECT_EQ(p.Server->LastError(), 10060) << round;
    EXPECT_EQ(HandleRecvTimeout(p.Server.p), 0) << round;
    AnsiString piece = "round" + std::to_string(round) + ":0123456789";
    p.Client->SendString(piece);
    sent += piece;
    int got = p.Server->RecvBufferEx(buffer, static_cast<int>(piece.size()), 5000);
    EXPECT_EQ(p.Server->LastError(), 0) << round;
    received.append(buffer, static_cast<size_t>(got));
    EXPECT_EQ(HandleRecvTimeout(p.Server.p), 0) << round;
  }
  EXPECT_TRUE(received == sent) << received;
  EXPECT_EQ(p.Server->LineBuffer(), "");
  EXPECT_GE(receives.Blocking(), 4);
  EXPECT_EQ(receives.Waited(), 0);  // every receive found its bytes waiting

  // A time-out the caller set on the handle stays as it was.
  p.Server->SetRecvTimeout(7000);
  EXPECT_EQ(p.Server->RecvBufferEx(buffer, 8, 50), 0);
  EXPECT_EQ(p.Server->LastError(), 10060);
  EXPECT_EQ(HandleRecvTimeout(p.Server.p), 7000);
  p.Client->SendString("last");
  EXPECT_EQ(p.Server->RecvBufferEx(buffer, 4, 5000), 4);
  EXPECT_EQ(std::string(buffer, 4), "last");
  EXPECT_EQ(HandleRecvTimeout(p.Server.p), 7000);
  EXPECT_EQ(receives.Waited(), 0);
}

// While a stream flows, the next receive takes the bytes that wait without
// a wait for readability first; when none wait it still never waits by
// itself: it waits for readability, runs out of time with nothing lost, or
// takes what comes meanwhile. Bytes that arrive just as the receive that
// found nothing is called off are kept.
TEST(SendRecv, AStallInAFlowingStreamLosesNothing) {
  TcpPair p;
  WatchReceives receives;
  std::vector<char> buffer(65536);
  auto receive = [&](int Length, int Timeout) {
    int got = p.Server->RecvBufferEx(buffer.data(), Length, Timeout);
    return AnsiString(buffer.data(), static_cast<size_t>(got));
  };
  // A flowing stream: the receive after a full one takes what waits.
  AnsiString sent = SendAndHold(p.Client.p, p.Server.p, 65536, 'a');
  EXPECT_TRUE(receive(65536, 5000) == sent);
  EXPECT_EQ(receives.Probes(), 0);  // the first waited for readability
  sent = SendAndHold(p.Client.p, p.Server.p, 65536, 'b');
  EXPECT_TRUE(receive(65536, 5000) == sent);
  EXPECT_EQ(receives.Probes(), 1);

  // It stalls: nothing waits, and the receive runs out of its own time.
  EXPECT_EQ(receive(10, 100), "");
  EXPECT_EQ(p.Server->LastError(), 10060);
  EXPECT_EQ(receives.Probes(), 2);
  EXPECT_EQ(HandleRecvTimeout(p.Server.p), 0);
  sent = SendAndHold(p.Client.p, p.Server.p, 10, 'k');
  EXPECT_EQ(receive(10, 5000), sent);
  EXPECT_EQ(receives.Probes(), 2);  // after finding nothing, the wait comes first

  // Flowing again, then bytes that come while the receive waits.
  sent = SendAndHold(p.Client.p, p.Server.p, 65536, 'c');
  EXPECT_TRUE(receive(65536, 5000) == sent);
  PeerThread late([&] {
    Sleep(200);
    p.Client->SendString("late");
  });
  EXPECT_EQ(receive(4, 5000), "late");
  EXPECT_EQ(p.Server->LastError(), 0);
  late.Join();
  EXPECT_EQ(receives.Probes(), 3);

  // Flowing again, and the bytes arrive just as the receive that found
  // nothing is called off: they are taken, not lost.
  sent = SendAndHold(p.Client.p, p.Server.p, 65536, 'd');
  EXPECT_TRUE(receive(65536, 5000) == sent);
  receives.OnPending([&] { p.Client->SendString("raced"); });
  EXPECT_EQ(receive(5, 5000), "raced");
  EXPECT_EQ(p.Server->LastError(), 0);
  EXPECT_EQ(receives.Probes(), 4);
  EXPECT_EQ(p.Server->LineBuffer(), "");

  // And after all that, the connection still carries whole data in order;
  // the stream flows on while every receive finds its bytes waiting.
  sent = SendAndHold(p.Client.p, p.Server.p, 30000, 'e');
  EXPECT_TRUE(receive(30000, 5000) == sent);
  EXPECT_EQ(receives.Probes(), 5);
  p.Client->CloseSocket();
  EXPECT_EQ(receive(10, 5000), "");
  EXPECT_EQ(p.Server->LastError(), 10054);
  EXPECT_EQ(receives.Waited(), 0);
  EXPECT_EQ(HandleRecvTimeout(p.Server.p), 0);
  EXPECT_EQ(p.Server->RecvCounter(), 4 * 65536 + 10 + 4 + 5 + 30000);
}

// A stream on handles whose receives cannot be called off (a layered
// provider's own): no receive on them is an overlapped one, so a receive
// in a flowing stream that stalls still ends within its time-out, and the
// bytes after it arrive whole. (A receive that does not end is ended by
// closing its handle, and the test fails.)
TEST(SendRecv, AStallInAFlowingStreamEndsInTimeWhereReceivesCannotBeCalledOff) {
  TNonIfsProvider provider;  // both ends of the pair are made under it
  TcpPair p;
  std::vector<char> buffer(65536);
  auto receive = [&](int Length, int Timeout) {
    int got = p.Server->RecvBufferEx(buffer.data(), Length, Timeout);
    return AnsiString(buffer.data(), static_cast<size_t>(got));
  };
  for (char first : {'a', 'b'}) {
    const AnsiString sent = SendAndHold(p.Client.p, p.Server.p, 65536, first);
    EXPECT_TRUE(receive(65536, 5000) == sent);
  }
  AnsiString got = "unset";
  EXPECT_TRUE(EndsWithin(5000, p.Server->Socket(), [&] { got = receive(10, 100); }));
  EXPECT_EQ(got, "");
  EXPECT_EQ(p.Server->LastError(), 10060);
  const AnsiString sent = SendAndHold(p.Client.p, p.Server.p, 10, 'k');
  EXPECT_EQ(receive(10, 5000), sent);
  EXPECT_EQ(provider.OverlappedReceives(), 0);
}

// A handle made outside the socket layer and given to a socket object may
// be anything its maker chose: without the overlapped attribute, with a
// receive time-out of its own, non-blocking. Receives on it still end within
// their time-out (also after a stream flowed, when the next receive would
// take what waits without a wait first), and a wait without limit lasts
// until the data come.
TEST(SendRecv, ReceivesOnAHandleMadeElsewhereEndWithinTheirTimeOut) {
  const struct {
    const char* What;
    DWORD Flags;         // WSASocket's
    int RecvTimeout;     // the handle's own, 0 none
    bool NonBlocking;
  } handles[] = {
      {"without the overlapped attribute", 0, 0, false},
      {"with a receive time-out of its own", WSA_FLAG_OVERLAPPED, 100, false},
      {"non-blocking", WSA_FLAG_OVERLAPPED, 0, true},
  };
  for (const auto& h : handles) {
    SCOPED_TRACE(h.What);
    RawSocket listener = ListenOn();
    SOCKET made = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, h.Flags);
    ASSERT_NE(made, INVALID_SOCKET);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<u_short>(listener.Port()));
    ASSERT_EQ(connect(made, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    if (h.RecvTimeout)
      setsockopt(made, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&h.RecvTimeout), sizeof h.RecvTimeout);
    u_long nonBlocking = h.NonBlocking ? 1 : 0;
    ioctlsocket(made, FIONBIO, &nonBlocking);
    RawSocket peer = AcceptWithin(listener, 5000);
    ASSERT_TRUE(peer.Valid());
    Owned<TTCPBlockSocket> s(new TTCPBlockSocket());
    s->SetSocket(made);
    std::vector<char> buffer(65536);
    // A stream that flows, then stalls.
    for (char first : {'a', 'b'}) {
      std::string data(65536, first);
      ASSERT_TRUE(peer.SendAll(data));
      EXPECT_EQ(s->RecvBufferEx(buffer.data(), 65536, 5000), 65536);
      EXPECT_EQ(s->LastError(), 0);
    }
    int got = -1;
    EXPECT_TRUE(EndsWithin(5000, made, [&] { got = s->RecvBufferEx(buffer.data(), 10, 300); }));
    EXPECT_EQ(got, 0);
    EXPECT_EQ(s->LastError(), 10060);
    // A wait without limit outlasts the handle's own time-out.
    PeerThread late([&] {
      Sleep(400);
      peer.SendAll("late");
    });
    EXPECT_TRUE(EndsWithin(5000, made, [&] { got = s->RecvBufferEx(buffer.data(), 4, -1); }));
    late.Join();
    EXPECT_EQ(got, 4);
    EXPECT_EQ(s->LastError(), 0);
    EXPECT_EQ(std::string(buffer.data(), 4), "late");
    // A packet receive ends within its time-out too.
    EXPECT_TRUE(EndsWithin(5000, made, [&] { s->RecvPacket(300); }));
    EXPECT_EQ(s->LastError(), 10060);
  }
}

// A receive into a caller's buffer waits as long as it was asked to,
// whatever receive time-out the handle itself carries.
TEST(SendRecv, BufferReceivesWaitTheirOwnTimeOut) {
  TcpPair p;
  p.Server->SetRecvTimeout(50);
  std::thread late([&] {
    Sleep(400);
    p.Client->SendString("abcdefgh");
  });
  char buffer[8] = {};
  DWORD started = GetTickCount();
  EXPECT_EQ(p.Server->RecvBufferEx(buffer, 8, 5000), 8);
  late.join();
  EXPECT_EQ(p.Server->LastError(), 0);
  EXPECT_GE(GetTickCount() - started, 300u);
  EXPECT_EQ(std::string(buffer, 8), "abcdefgh");

  started = GetTickCount();
  EXPECT_EQ(p.Server->RecvBufferEx(buffer, 8, 300), 0);
  EXPECT_EQ(p.Server->LastError(), 10060);
  EXPECT_GE(GetTickCount() - started, 250u);
}

// Bytes waiting in the line buffer are served before anything is received,
// with the time-out counted as for a packet: a poll that they do not fill
// ends with a time-out after handing them over.
TEST(SendRecv, BufferReceivesServeTheLineBufferFirst) {
  struct {
    const char* buffered;
    const char* arriving;
    int length, timeout;
    const char* expected;
    int error;
    const char* left;
  } cases[] = {
      {"abc", "", 2, 5000, "ab", 0, "c"},
      {"abc", "", 3, 5000, "abc", 0, ""},
      {"abc", "", 5, 0, "abc", 10060, ""},
      {"abc", "", 5, 100, "abc", 10060, ""},
      {"abc", "defg", 5, 5000, "abcde", 0, "fg"},
  };
  for (auto& c : cases) {
    TcpPair p;
    p.Server->SetLineBuffer(c.buffered);
    if (*c.arriving) p.Deliver(c.arriving);
    char buffer[8] = {};
    int got = p.Server->RecvBufferEx(buffer, c.length, c.timeout);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(got)), c.expected) << c.buffered << "+" << c.arriving;
    EXPECT_EQ(p.Server->LastError(), c.error) << c.buffered << "+" << c.arriving;
    EXPECT_EQ(p.Server->LineBuffer(), c.left) << c.buffered << "+" << c.arriving;
  }
  // The LF of a CR LF split by a line read is still skipped.
  TcpPair p;
  p.Server->SetConvertLineEnd(true);
  p.Deliver("ab\r");
  EXPECT_EQ(p.Server->RecvString(5000), "ab");
  p.Deliver("\ncd");
  char two[2];
  EXPECT_EQ(p.Server->RecvBufferEx(two, 2, 5000), 2);
  EXPECT_EQ(std::string(two, 2), "cd");
}

// A long stream sent in blocks of one size and received in blocks of
// others arrives whole and in order, packet tails and all.
TEST(SendRecv, AStreamInUnevenBlocksArrivesWhole) {
  TcpPair p;
  const int kTotal = 1 << 20;
  AnsiString data(static_cast<size_t>(kTotal), '\0');
  for (int i = 0; i < kTotal; ++i) data[static_cast<size_t>(i)] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  std::thread sender([&] {
    for (int at = 0; at < kTotal && p.Client->LastError() == 0; at += 40000)
      p.Client->SendBuffer(data.data() + at, std::min(40000, kTotal - at));
  });
  AnsiString received;
  const int sizes[] = {65536, 3, 30000, 65536, 1, 50000};
  std::vector<char> block(65536);
  for (int i = 0; static_cast<int>(received.size()) < kTotal; ++i) {
    int want = std::min(sizes[i % 6], kTotal - static_cast<int>(received.size()));
    int got = p.Server->RecvBufferEx(block.data(), want, 5000);
    received.append(block.data(), static_cast<size_t>(got));
    if (p.Server->LastError() != 0) break;
    ASSERT_EQ(got, want);
  }
  sender.join();
  EXPECT_EQ(p.Server->LastError(), 0);
  EXPECT_EQ(received.size(), data.size());
  EXPECT_TRUE(received == data);
  EXPECT_EQ(p.Server->LineBuffer(), "");
  EXPECT_EQ(p.Server->RecvCounter(), kTotal);
}

// A buffer receive larger than a packet still asks the platform for at most
// 64 KiB at a time.
TEST(SendRecv, ALargeBufferIsReceivedAPacketAtATime) {
  TcpPair p;
  const int kTotal = 300000;
  AnsiString data(static_cast<size_t>(kTotal), '\0');
  for (int i = 0; i < kTotal; ++i) data[static_cast<size_t>(i)] = static_cast<char>((i * 13 + i / 509) & 0xFF);
  std::thread sender([&] { p.Client->SendBuffer(data.data(), kTotal); });
  std::vector<char> block(static_cast<size_t>(kTotal));
  WatchReceives watch;
  int got = p.Server->RecvBufferEx(block.data(), kTotal, 5000);
  sender.join();
  EXPECT_EQ(p.Server->LastError(), 0);
  ASSERT_EQ(got, kTotal);
  EXPECT_TRUE(std::memcmp(block.data(), data.data(), static_cast<size_t>(kTotal)) == 0);
  EXPECT_GT(watch.Blocking() + watch.Probes(), 0);
  EXPECT_LE(watch.Largest(), 65536u);
}

TEST(SendRecv, AHugeLengthPrefixAllocatesNothingAndLosesNothing) {
  TcpPair p;
  p.Deliver(Bytes({0xFF, 0xFF, 0xFF, 0x7F}) + "only these");
  EXPECT_EQ(p.Server->RecvBlock(200), "");
  EXPECT_EQ(p.Server->LastError(), 10060);
  // The size waits in front of its data (see the next test).
  EXPECT_EQ(p.Server->LineBuffer(), Bytes({0xFF, 0xFF, 0xFF, 0x7F}) + "only these");
}

// A receive of data behind their size (a block, a stream) that runs out of
// time hands out nothing and loses nothing: the size waits in front of the
// data it had, raising or not, and the next receive of the same kind takes
// the whole. Chunks that reached the stream were handed out: then the size
// stays taken.
TEST(SendRecv, ASizedReceiveThatRunsOutOfTimeKeepsItsSize) {
  TcpPair p;
  const AnsiString le = Bytes({5, 0, 0, 0}), be = Bytes({0, 0, 0, 5});
  p.Deliver(le + "ab");
  EXPECT_EQ(p.Server->RecvBlock(50), "");
  EXPECT_EQ(p.Server->LastError(), 10060);
  EXPECT_EQ(p.Server->LineBuffer(), le + "ab");
  p.Deliver("cde");
  EXPECT_EQ(p.Server->RecvBlock(5000), "abcde");
  EXPECT_EQ(p.Server->LineBuffer(), "");

  Owned<TMemoryStream> in(new TMemoryStream());
  auto streamed = [&] { return AnsiString(static_cast<const char*>(in->Memory()), static_cast<size_t>(in->Size())); };
  p.Deliver(le + "ab");
  p.Server->RecvStream(in.p, 50);
  EXPECT_EQ(p.Server->LastError(), 10060);
  EXPECT_EQ(in->Size(), 0);
  EXPECT_EQ(p.Server->LineBuffer(), le + "ab");
  p.Deliver("cde");
  p.Server->RecvStream(in.p, 5000);
  EXPECT_EQ(p.Server->LastError(), 0);
  EXPECT_EQ(streamed(), "abcde");

  p.Server->SetRaiseExcept(true);
  p.Deliver(le + "ab");
  EXPECT_TRUE(TimesOut([&] { p.Server->RecvBlock(50); }));
  EXPECT_EQ(p.Server->LineBuffer(), le + "ab");
  p.Deliver("cde");
  EXPECT_EQ(p.Server->RecvBlock(5000), "abcde");
  in->Clear();
  p.Deliver(be + "ab");
  EXPECT_TRUE(TimesOut([&] { p.Server->RecvStreamIndy(in.p, 50); }));
  EXPECT_EQ(in->Size(), 0);
  EXPECT_EQ(p.Server->LineBuffer(), be + "ab");
  p.Deliver("cde");
  p.Server->RecvStreamIndy(in.p, 5000);
  EXPECT_EQ(streamed(), "abcde");

  // In chunks of two: "ab" reaches the stream, "c" waits alone.
  p.Server->SetRaiseExcept(false);
  p.Server->SetSendMaxChunk(2);
  in->Clear();
  p.Deliver(le + "abc");
  p.Server->RecvStream(in.p, 50);
  EXPECT_EQ(p.Server->LastError(), 10060);
  EXPECT_EQ(streamed(), "ab");
  EXPECT_EQ(p.Server->LineBuffer(), "c");
}

TEST(SendRecv, Streams) {
  TcpPair p;
  TMemoryStream* out = new TMemoryStream();
  TMemoryStream* in = new TMemoryStream();
  AnsiString data;
  for (int i = 0; i < 200000; ++i) data += static_cast<char>(i * 7);
  out->Write(data.data(), static_cast<int>(data.size()));
  out->SetPosition(0);
  p.Client->SendStream(out);
  p.Server->RecvStream(in, 5000);
  ASSERT_EQ(in->Size(), static_cast<int64_t>(data.size()));
  EXPECT_EQ(std::memcmp(in->Memory(), data.data(), data.size()), 0);

  out->SetPosition(out->Size() - 3);
  p.Client->SendStreamIndy(out);
  EXPECT_EQ(p.Server->RecvBufferStr(7, 5000), Bytes({0, 0, 0, 3}) + data.substr(data.size() - 3));
  out->SetPosition(1000);
  in->Clear();
  p.Client->SendStreamIndy(out);
  p.Server->RecvStreamIndy(in, 5000);
  ASSERT_EQ(in->Size(), static_cast<int64_t>(data.size() - 1000));
  EXPECT_EQ(std::memcmp(in->Memory(), data.data() + 1000, data.size() - 1000), 0);

  int before = p.Client->SendCounter();
  p.Client->SendStream(out);  // at its end: nothing, not even the size
  EXPECT_EQ(p.Client->SendCounter(), before);

  out->SetPosition(0);
  in->Clear();
  p.Client->SendStreamRaw(out);
  p.Client->CloseSocket();
  p.Server->RecvStreamRaw(in, 5000);
  EXPECT_EQ(p.Server->LastError(), 10054);  // ends with the peer's close
  EXPECT_EQ(in->Size(), static_cast<int64_t>(data.size()));
  out->Free();
  in->Free();
}

TEST(SendRecv, AClosedPeerIsAReset) {
  TcpPair p;
  p.Client->CloseSocket();
  EXPECT_EQ(p.Server->RecvPacket(5000), "");
  EXPECT_EQ(p.Server->LastError(), 10054);
}

TEST(SendRecv, DataThatArrivesDuringTheWaitIsTakenWithoutAskingAgain) {
  Reports reports;  // outlives the sockets, which report as they close
  std::string seen;
  TcpPair p;
  p.Server->OnStatus = [&](TObject*, THookSocketReason r, const String& v) { reports.push_back({r, v}); };
  p.Server->OnMonitor = [&](TObject*, bool, const void* b, int n) { seen.assign(static_cast<const char*>(b), n); };
  p.Server->OnReadFilter = [](TObject*, AnsiString& v) {
    for (char& c : v) c = static_cast<char>(c - 'a' + 'A');
  };
  CountQuestions questions([&] { p.Client->SendString("late"); });
  EXPECT_EQ(p.Server->RecvPacket(5000), "LATE");
  EXPECT_EQ(p.Server->LastError(), 0);
  EXPECT_EQ(questions.Count(), 1);
  EXPECT_EQ(reports, (Reports{{THookSocketReason::HR_CanRead, L""}, {THookSocketReason::HR_ReadCount, L"4"}}));
  EXPECT_EQ(seen, "late");
  EXPECT_EQ(p.Server->RecvCounter(), 4);
}

TEST(SendRecv, APeerThatClosesDuringTheWaitIsOneReset) {
  Reports reports;  // outlives the sockets, which report as they close
  TcpPair p;
  p.Server->OnStatus = [&](TObject*, THookSocketReason r, const String& v) { reports.push_back({r, v}); };
  CountQuestions questions([&] { p.Client->CloseSocket(); });
  EXPECT_EQ(p.Server->RecvPacket(5000), "");
  EXPECT_EQ(p.Server->LastError(), 10054);
  EXPECT_EQ(reports,
            (Reports{{THookSocketReason::HR_CanRead, L""}, {THookSocketReason::HR_Error, L"10054,Connection reset by peer"}}));
  EXPECT_EQ(p.Server->RecvCounter(), 0);
}

TEST(SendRecv, AStopRequestedDuringTheWaitEndsTheReceive) {
  TcpPair p;
  CountQuestions questions([&] {
    p.Server->SetStopFlag(true);
    p.Client->SendString("kept");
  });
  EXPECT_EQ(p.Server->RecvPacket(5000), "");
  EXPECT_EQ(p.Server->LastError(), 10053);
  EXPECT_FALSE(p.Server->StopFlag());
  EXPECT_EQ(p.Server->RecvCounter(), 0);
  EXPECT_EQ(p.Server->RecvPacket(5000), "kept");  // nothing was taken
}

TEST(SendRecv, AReceiveAfterTheWaitStillBeatsTheHeart) {
  int beats = 0;  // outlives the sockets
  TcpPair p;
  p.Server->SetHeartbeatRate(1000);
  p.Server->OnHeartbeat = [&](TObject*) { ++beats; };
  CountQuestions questions([&] { p.Client->SendString("x"); });
  EXPECT_EQ(p.Server->RecvPacket(5000), "x");  // readable at once: no beat while waiting
  EXPECT_EQ(beats, 1);                          // the one before the receive
}

TEST(SendRecv, TheReceiveLimitPausesForTheCountAsked) {
  Reports reports;  // outlives the sockets, which report as they close
  TcpPair p;
  p.Server->OnStatus = [&](TObject*, THookSocketReason r, const String& v) { reports.push_back({r, v}); };
  p.Server->SetMaxRecvBandwidth(1000);
  SetTickSource(FrozenClock);
  p.Deliver("abcd");
  EXPECT_EQ(p.Server->RecvPacket(5000), "abcd");
  {
    CountQuestions questions([&] { p.Client->SendString("ef"); });
    EXPECT_EQ(p.Server->RecvPacket(5000), "ef");
  }
  p.Deliver("g");
  EXPECT_EQ(p.Server->RecvPacket(5000), "g");
  SetTickSource(nullptr);
  // 4 and then 2 bytes at 1000 bytes per second.
  EXPECT_EQ(Values(reports, THookSocketReason::HR_Wait), (std::vector<String>{L"4", L"2"}));
}

TEST(SendRecv, ReceivesOfEverySizeLoseNothing) {
  TcpPair p;
  AnsiString data;
  for (int i = 0; i < 600000; ++i) data += static_cast<char>((i * 131) ^ (i >> 9));
  PeerThread sender([&] {
    const int pieces[] = {1, 70000, 3, 65536, 200000, 17, 65535};
    size_t at = 0;
    for (int i = 0; at < data.size(); ++i) {
      size_t n = std::min(data.size() - at, static_cast<size_t>(pieces[i % 7]));
      p.Client->SendBuffer(data.data() + at, static_cast<int>(n));
      at += n;
    }
  });
  AnsiString got;
  const int lengths[] = {1, 65536, 70000, 3, 0, 65535, 131072, 17, -1, 40000};
  std::vector<char> buffer(131072);
  for (int i = 0; got.size() < data.size() && i < 1000; ++i) {
    int length = std::min(lengths[i % 10], static_cast<int>(data.size() - got.size()));
    if (length == 0) {
      got += p.Server->RecvPacket(5000);
    } else if (length < 0) {
      got += p.Server->RecvBufferStr(static_cast<int>(std::min<size_t>(data.size() - got.size(), 100000)), 5000);
    } else {
      int n = p.Server->RecvBufferEx(buffer.data(), length, 5000);
      EXPECT_EQ(n, length);
      got.append(buffer.data(), static_cast<size_t>(n));
    }
    if (p.Server->LastError() != 0) {
      ADD_FAILURE() << "error " << p.Server->LastError() << " at step " << i;
      break;
    }
  }
  EXPECT_EQ(p.Server->LineBuffer(), "");
  p.Server->CloseSocket();  // a sender left blocked by a failure ends too
  sender.Join();
  ASSERT_EQ(got.size(), data.size());
  EXPECT_TRUE(got == data);
}

TEST(SendRecv, ReadFilterAndMonitorSeeTheData) {
  std::vector<std::pair<bool, std::string>> seen;  // outlives the sockets
  TcpPair p;
  p.Client->OnMonitor = [&](TObject*, bool w, const void* b, int n) {
    seen.push_back({w, std::string(static_cast<const char*>(b), static_cast<size_t>(n))});
  };
  p.Server->OnMonitor = p.Client->OnMonitor;
  p.Server->OnReadFilter = [](TObject*, AnsiString& v) { v = v.substr(1) + "longer than before"; };
  p.Deliver("filter");
  EXPECT_EQ(p.Server->RecvPacket(1000), "ilterl");  // never longer than received
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_pair(true, std::string("filter")));
  EXPECT_EQ(seen[1], std::make_pair(false, std::string("filter")));
}

TEST(SendRecv, WaitingDataIsCapped) {
  TcpPair p;
  p.Client->SendString(AnsiString(100000, 'w'));
  int waiting = 0;
  for (int i = 0; i < 200 && waiting < 65536; ++i) {
    p.Server->CanRead(50);
    waiting = p.Server->WaitingData();
  }
  EXPECT_EQ(waiting, 65536);
  EXPECT_EQ(p.Server->RecvPacket(1000).size(), 65536u);
  EXPECT_EQ(p.Server->RecvPacket(1000).size(), 100000u - 65536u);
  EXPECT_EQ(p.Server->RecvPacket(50), "");
  EXPECT_EQ(p.Server->LastError(), 10060);
}

TEST(SendRecv, HeartbeatsDuringAWaitAndAStopFromThem) {
  int beats = 0;  // outlives the sockets
  TcpPair p;
  p.Server->SetHeartbeatRate(100);
  p.Server->OnHeartbeat = [&](TObject*) { ++beats; };
  EXPECT_FALSE(p.Server->CanRead(250));  // 50 ms, then up to three waits of 100
  EXPECT_EQ(beats, 3);
  beats = 0;
  p.Server->OnHeartbeat = [&](TObject* s) {
    ++beats;
    static_cast<TBlockSocket*>(s)->SetStopFlag(true);
  };
  EXPECT_FALSE(p.Server->CanRead(10000));
  EXPECT_EQ(beats, 1);
  EXPECT_EQ(p.Server->LastError(), 0);
  EXPECT_FALSE(p.Server->StopFlag());
}

TEST(SendRecv, AStopRequestEndsASend) {
  TcpPair p;
  p.Client->SetStopFlag(true);
  EXPECT_EQ(p.Client->SendBuffer("x", 1), 0);
  EXPECT_EQ(p.Client->LastError(), 10053);
  EXPECT_FALSE(p.Client->StopFlag());
}

TEST(SendRecv, TheBandwidthLimitSpacesSends) {
  std::vector<std::pair<THookSocketReason, String>> reports;  // outlives the sockets
  TcpPair p;
  p.Client->OnStatus = [&](TObject*, THookSocketReason r, const String& v) { reports.push_back({r, v}); };
  p.Client->SetMaxSendBandwidth(1000);
  SetTickSource(FrozenClock);
  p.Client->SendString(AnsiString(500, 'a'));
  p.Client->SendString(AnsiString(500, 'b'));
  SetTickSource(nullptr);
  // 500 bytes at 1000 bytes per second: half a second before the next.
  EXPECT_EQ(Values(reports, THookSocketReason::HR_Wait), std::vector<String>{L"500"});
  EXPECT_EQ(Values(reports, THookSocketReason::HR_WriteCount), (std::vector<String>{L"500", L"500"}));
  EXPECT_EQ(p.Server->RecvBufferStr(1000, 5000).size(), 1000u);
}

TEST(SendRecv, GroupCanReadListsTheReadableSockets) {
  TcpPair a, b, c;
  TList* all = new TList();
  TList* ready = new TList();
  for (TcpPair* p : {&a, &b, &c}) all->Add(static_cast<TObject*>(p->Server.get()));
  all->Add(static_cast<TObject*>(new TMemoryStream()));  // not a socket: left out
  c.Deliver("c");
  a.Deliver("a");
  EXPECT_TRUE(a.Server->GroupCanRead(all, 5000, ready));
  ASSERT_EQ(ready->Count(), 2);
  EXPECT_EQ(ready->Items(0), static_cast<TObject*>(a.Server.get()));
  EXPECT_EQ(ready->Items(1), static_cast<TObject*>(c.Server.get()));
  static_cast<TObject*>(all->Items(3))->Free();
  all->Free();
  ready->Free();
}

TEST(SendRecv, PurgeDiscardsWhatIsPending) {
  TcpPair p;
  p.Deliver("stale bytes");
  p.Server->SetLineBuffer("old");
  p.Server->Purge();
  EXPECT_EQ(p.Server->LineBuffer(), "");
  EXPECT_EQ(p.Server->WaitingData(), 0);
  EXPECT_EQ(p.Server->LastError(), 0);
  EXPECT_TRUE(p.Server->CanWrite(1000));
}

TEST(SendRecv, SendsGoOutInChunks) {
  std::vector<std::pair<THookSocketReason, String>> reports;  // outlives the sockets
  TcpPair p;
  p.Client->OnStatus = [&](TObject*, THookSocketReason r, const String& v) { reports.push_back({r, v}); };
  p.Client->SetSendMaxChunk(1000);
  p.Client->SendString(AnsiString(2500, 'c'));
  EXPECT_EQ(Values(reports, THookSocketReason::HR_WriteCount), (std::vector<String>{L"1000", L"1000", L"500"}));
  EXPECT_EQ(p.Server->RecvBufferStr(2500, 5000).size(), 2500u);
}

TEST(SendRecv, ANonBlockingSendThatStaysBlockedTimesOut) {
  TcpPair p;  // the server never reads
  p.Client->SetNonBlockMode(true);
  p.Client->SetNonblockSendTimeout(200);
  const AnsiString big(64 << 20, 'n');
  int sent = p.Client->SendBuffer(big.data(), static_cast<int>(big.size()));
  EXPECT_EQ(p.Client->LastError(), 10060);
  EXPECT_GT(sent, 0);
  EXPECT_LT(sent, static_cast<int>(big.size()));
  EXPECT_EQ(p.Client->SendCounter(), sent);
}
