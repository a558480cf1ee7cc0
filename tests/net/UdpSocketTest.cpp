#include "tests/net/Peers.h"
#include "tests/net/NonIfsProvider.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <thread>
#include <vector>

#include "net/blocksock.h"

namespace {

// A UDP socket made and bound as the UDP service makes its own.
Owned<TUDPBlockSocket> ServiceSocket(const char* Host = "127.0.0.1") {
  Owned<TUDPBlockSocket> s(new TUDPBlockSocket());
  s->SetTimeout(20000);
  s->CreateSocket();
  s->Bind(AnsiToWide(Host), L"0");
  s->SetMulticastTTL(64);
  return s;
}

int SocketOption(TSocket s, int Level, int Option) {
  int value = 0;
  int length = sizeof value;
  getsockopt(s, Level, Option, reinterpret_cast<char*>(&value), &length);
  return value;
}

// Watches, while it is installed, the platform's datagram receives: the
// blocking ones, and among them those that found nothing readable on their
// handle (so that the receive itself had to wait); the overlapped ones; the
// waits for readability; and every receive time-out set on a handle.
class WatchDatagramWaits {
 public:
  WatchDatagramWaits() {
    sReceives = sWaited = sOverlapped = sSelects = sTimeOutsSet = 0;
    sRecvFrom = SocketApi().recvfrom;
    sWSARecvFrom = SocketApi().WSARecvFrom;
    sSelect = SocketApi().select;
    sSetOption = SocketApi().setsockopt;
    SocketApi().recvfrom = &Receive;
    SocketApi().WSARecvFrom = &ReceiveParts;
    SocketApi().select = &Select;
    SocketApi().setsockopt = &SetOption;
  }
  ~WatchDatagramWaits() {
    SocketApi().recvfrom = sRecvFrom;
    SocketApi().WSARecvFrom = sWSARecvFrom;
    SocketApi().select = sSelect;
    SocketApi().setsockopt = sSetOption;
  }
  int Receives() const { return sReceives; }
  int Waited() const { return sWaited; }
  int Overlapped() const { return sOverlapped; }
  int Selects() const { return sSelects; }
  int TimeOutsSet() const { return sTimeOutsSet; }

 private:
  static int WINAPI Receive(TSocket s, char* Buffer, int Length, int Flags, sockaddr* From, int* FromLength) {
    ++sReceives;
    if (!ReadableNow(s)) ++sWaited;
    return sRecvFrom(s, Buffer, Length, Flags, From, FromLength);
  }
  static int WINAPI ReceiveParts(TSocket s, void* Buffers, DWORD Count, DWORD* Got, DWORD* Flags, sockaddr* From,
                                 int* FromLength, void* Overlapped, void* Routine) {
    if (Overlapped) {
      ++sOverlapped;
    } else {
      ++sReceives;
      if (!ReadableNow(s)) ++sWaited;
    }
    return sWSARecvFrom(s, Buffers, Count, Got, Flags, From, FromLength, Overlapped, Routine);
  }
  static int WINAPI Select(int N, fd_set* Read, fd_set* Write, fd_set* Error, const timeval* Time) {
    ++sSelects;
    return sSelect(N, Read, Write, Error, Time);
  }
  static int WINAPI SetOption(TSocket s, int Level, int Option, const char* Value, int Length) {
    if (Level == SOL_SOCKET && Option == SO_RCVTIMEO) ++sTimeOutsSet;
    return sSetOption(s, Level, Option, Value, Length);
  }
  static inline decltype(TWinsockBinding::recvfrom) sRecvFrom = nullptr;
  static inline decltype(TWinsockBinding::WSARecvFrom) sWSARecvFrom = nullptr;
  static inline decltype(TWinsockBinding::select) sSelect = nullptr;
  static inline decltype(TWinsockBinding::setsockopt) sSetOption = nullptr;
  static inline int sReceives = 0;
  static inline int sWaited = 0;
  static inline int sOverlapped = 0;
  static inline int sSelects = 0;
  static inline int sTimeOutsSet = 0;
};

}  // namespace

TEST(UdpSocket, TheServiceSequenceReceivesAndAnswersTheSender) {
  std::vector<THookSocketReason> reasons;  // outlives the socket, whose close is reported
  Owned<TUDPBlockSocket> s(new TUDPBlockSocket());
  s->OnStatus = [&](TObject*, THookSocketReason r, const String&) { reasons.push_back(r); };
  s->SetTimeout(20000);
  s->CreateSocket();
  EXPECT_EQ(s->Socket(), INVALID_SOCKET);  // no handle while the family is open
  s->Bind(L"127.0.0.1", L"0");
  ASSERT_EQ(s->LastError(), 0) << s->LastErrorDesc().c_str();
  ASSERT_NE(s->Socket(), INVALID_SOCKET);
  EXPECT_FALSE(s->IP6used());
  EXPECT_EQ(SocketOption(s->Socket(), SOL_SOCKET, SO_TYPE), SOCK_DGRAM);
  EXPECT_EQ(SocketOption(s->Socket(), SOL_SOCKET, SO_RCVTIMEO), 20000);
  EXPECT_EQ(SocketOption(s->Socket(), SOL_SOCKET, SO_SNDTIMEO), 20000);
  s->SetMulticastTTL(64);  // applied at once on the open handle
  EXPECT_EQ(s->MulticastTTL(), 64);
  EXPECT_EQ(reasons, (std::vector<THookSocketReason>{THookSocketReason::HR_ResolvingBegin,
                                                      THookSocketReason::HR_ResolvingEnd,
                                                      THookSocketReason::HR_SocketCreate, THookSocketReason::HR_Bind}));

  RawSocket phone = UdpOn("127.0.0.1");
  ASSERT_TRUE(SendDatagram(phone, "AT+HEART", "127.0.0.1", s->GetLocalSinPort()));
  ASSERT_TRUE(s->CanRead(5000));
  EXPECT_EQ(s->RecvPacket(1000), "AT+HEART");
  EXPECT_EQ(s->LastError(), 0);
  EXPECT_EQ(s->GetRemoteSinIP(), L"127.0.0.1");
  EXPECT_EQ(s->GetRemoteSinPort(), phone.Port());
  s->SendString("+HEART:");
  EXPECT_EQ(s->LastError(), 0);
  EXPECT_EQ(RecvDatagram(phone, 5000), "+HEART:");
  EXPECT_EQ(s->SendCounter(), 7);
  EXPECT_EQ(s->RecvCounter(), 8);
}

TEST(UdpSocket, EachReceiveTakesOneDatagram) {
  Owned<TUDPBlockSocket> s = ServiceSocket();
  RawSocket phone = UdpOn("127.0.0.1");
  ASSERT_TRUE(SendDatagram(phone, "first", "127.0.0.1", s->GetLocalSinPort()));
  ASSERT_TRUE(SendDatagram(phone, "second one", "127.0.0.1", s->GetLocalSinPort()));
  ASSERT_TRUE(s->CanRead(5000));
  EXPECT_EQ(s->RecvPacket(1000), "first");
  EXPECT_EQ(s->RecvPacket(1000), "second one");
  EXPECT_EQ(s->RecvPacket(50), "");
  EXPECT_EQ(s->LastError(), 10060);
  EXPECT_EQ(s->LastErrorDesc(), L"Connection timed out");
}

// A datagram found by CanRead is taken by the next receive without a
// question about its size; once any receive took it, the next one waits again.
TEST(UdpSocket, ReadinessFoundByAWaitIsUsedOnce) {
  // No receive time-out on the handle: a receive without a datagram waiting
  // would never return.
  Owned<TUDPBlockSocket> s(new TUDPBlockSocket());
  s->Bind(L"127.0.0.1", L"0");
  ASSERT_EQ(SocketOption(s->Socket(), SOL_SOCKET, SO_RCVTIMEO), 0);
  RawSocket phone = UdpOn("127.0.0.1");
  const int port = s->GetLocalSinPort();
  ASSERT_TRUE(SendDatagram(phone, "", "127.0.0.1", port));
  ASSERT_TRUE(s->CanRead(5000));
  EXPECT_EQ(s->RecvPacket(1000), "");  // an empty datagram is no error
  EXPECT_EQ(s->LastError(), 0);

  ASSERT_TRUE(SendDatagram(phone, "taken", "127.0.0.1", port));
  ASSERT_TRUE(s->CanRead(5000));
  char buffer[16];
  EXPECT_EQ(s->RecvBufferFrom(buffer, sizeof buffer), 5);
  EXPECT_EQ(s->RecvPacket(50), "");  // waits, finds nothing
  EXPECT_EQ(s->LastError(), 10060);
  ASSERT_TRUE(SendDatagram(phone, "next", "127.0.0.1", port));
  ASSERT_TRUE(s->CanRead(5000));
  EXPECT_EQ(s->RecvPacket(1000), "next");
  EXPECT_EQ(s->GetRemoteSinPort(), phone.Port());
}

// A receive with nothing found readable before it waits for the datagram
// itself: one that arrives during the wait is taken with its sender, a wait
// that runs out is 10060, and the handle keeps its own receive time-out.
TEST(UdpSocket, AReceiveWaitsForItsDatagramAndLeavesTheHandlesTimeOut) {
  std::vector<THookSocketReason> reasons;  // outlives the socket, whose close is reported
  Owned<TUDPBlockSocket> s = ServiceSocket();
  RawSocket phone = UdpOn("127.0.0.1");
  const int port = s->GetLocalSinPort();
  for (const char* text : {"late", "", "later one"}) {
    std::thread sender([&] {
      Sleep(20);
      SendDatagram(phone, text, "127.0.0.1", port);
    });
    AnsiString got = s->RecvPacket(10000);
    sender.join();
    EXPECT_EQ(got, text);
    EXPECT_EQ(s->LastError(), 0);
    EXPECT_EQ(s->GetRemoteSinPort(), phone.Port());
  }
  EXPECT_EQ(s->RecvPacket(30), "");
  EXPECT_EQ(s->LastError(), 10060);
  EXPECT_EQ(s->LastErrorDesc(), L"Connection timed out");

  ASSERT_TRUE(SendDatagram(phone, "raw", "127.0.0.1", port));
  char buffer[16];
  EXPECT_EQ(s->RecvBufferFrom(buffer, sizeof buffer), 3);
  EXPECT_EQ(SocketOption(s->Socket(), SOL_SOCKET, SO_RCVTIMEO), 20000);
  // With a status hook the receive is reported as before.
  s->OnStatus = [&](TObject*, THookSocketReason r, const String&) { reasons.push_back(r); };
  ASSERT_TRUE(SendDatagram(phone, "seen", "127.0.0.1", port));
  EXPECT_EQ(s->RecvPacket(5000), "seen");
  EXPECT_EQ(reasons, (std::vector<THookSocketReason>{THookSocketReason::HR_ReadCount}));
}

// The UDP service's pass: a receive of at most 10 ms. A datagram that is
// there already is taken by one call into the platform (an overlapped
// receive, which completes at once); otherwise that receive waits on its
// event for the rest of the pass and is called off when none came. The
// wait is never bounded by a receive time-out on the handle, which older
// Windows versions take as 500 ms when it is shorter (holding every
// datagram that long), and no blocking receive waits for a datagram.
TEST(UdpSocket, AShortReceiveTakesADatagramByOneCallNeverByAReceiveTimeOut) {
  Owned<TUDPBlockSocket> s = ServiceSocket();
  RawSocket phone = UdpOn("127.0.0.1");
  const int port = s->GetLocalSinPort();
  WatchDatagramWaits watch;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(s->RecvPacket(10), "");
    EXPECT_EQ(s->LastError(), 10060);
  }
  EXPECT_EQ(watch.Overlapped(), 3);
  // A datagram that comes during the passes is taken by one of them.
  std::thread sender([&] {
    Sleep(20);
    SendDatagram(phone, "AT+HEART", "127.0.0.1", port);
  });
  AnsiString got;
  for (int i = 0; i < 500 && got.empty(); ++i) got = s->RecvPacket(10);
  sender.join();
  EXPECT_EQ(got, "AT+HEART");
  EXPECT_EQ(s->GetRemoteSinPort(), phone.Port());
  // One that is there before the pass: one call, no wait for readability.
  ASSERT_TRUE(SendDatagram(phone, "AT+GETIP", "127.0.0.1", port));
  for (int i = 0; i < 500 && !ReadableNow(s->Socket()); ++i) Sleep(1);
  int before = watch.Overlapped();
  EXPECT_EQ(s->RecvPacket(10), "AT+GETIP");
  EXPECT_EQ(s->GetRemoteSinPort(), phone.Port());
  EXPECT_EQ(watch.Overlapped(), before + 1);
  EXPECT_EQ(watch.Selects(), 0);
  EXPECT_EQ(watch.Receives(), 0);
  EXPECT_EQ(watch.Waited(), 0);
  EXPECT_EQ(watch.TimeOutsSet(), 0);
  EXPECT_EQ(SocketOption(s->Socket(), SOL_SOCKET, SO_RCVTIMEO), 20000);
}

// A handle made outside the socket layer without the overlapped attribute
// and given to a UDP socket: a receive on it waits for readability and
// receives only a datagram that is there, so it ends within its time-out.
TEST(UdpSocket, AReceiveOnAHandleMadeElsewhereEndsWithinItsTimeOut) {
  SOCKET made = WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, 0);
  ASSERT_NE(made, INVALID_SOCKET);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(made, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  Owned<TUDPBlockSocket> s(new TUDPBlockSocket());
  s->SetSocket(made);
  RawSocket phone = UdpOn("127.0.0.1");
  AnsiString got;
  EXPECT_TRUE(EndsWithin(5000, made, [&] { got = s->RecvPacket(100); }));
  EXPECT_EQ(got, "");
  EXPECT_EQ(s->LastError(), 10060);
  PeerThread late([&] {
    Sleep(100);
    SendDatagram(phone, "late", "127.0.0.1", s->GetLocalSinPort());
  });
  EXPECT_TRUE(EndsWithin(5000, made, [&] { got = s->RecvPacket(5000); }));
  late.Join();
  EXPECT_EQ(got, "late");
  EXPECT_EQ(s->GetRemoteSinPort(), phone.Port());
}

// A handle whose receives cannot be called off (a layered provider's own,
// not the base provider's file handle), made by the layer or adopted with
// the overlapped attribute: a receive there is never an overlapped one. It
// waits for readability and takes only a datagram that is there, so an
// idle receive ends within its time-out and the send behind it goes at
// once; a datagram that comes during a receive is taken. (A receive that
// does not end is ended by closing its handle, and the test fails.)
TEST(UdpSocket, AReceiveOnAHandleWhoseReceivesCannotBeCalledOffEndsWithinItsTimeOut) {
  for (bool adopted : {false, true}) {
    SCOPED_TRACE(adopted ? "adopted handle" : "the layer's handle");
    TNonIfsProvider provider;
    Owned<TUDPBlockSocket> s = adopted ? Owned<TUDPBlockSocket>(new TUDPBlockSocket()) : ServiceSocket();
    if (adopted) {
      SOCKET made = WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_OVERLAPPED);
      ASSERT_NE(made, INVALID_SOCKET);
      sockaddr_in local{};
      local.sin_family = AF_INET;
      local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ASSERT_EQ(bind(made, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
      s->SetSocket(made);
    }
    EXPECT_GT(provider.InfoQueries(), 0);
    RawSocket phone = UdpOn("127.0.0.1");
    for (int pass = 0; pass < 3; ++pass) {
      AnsiString got = "unset";
      EXPECT_TRUE(EndsWithin(5000, s->Socket(), [&] { got = s->RecvPacket(10); }));
      EXPECT_EQ(got, "");
      EXPECT_EQ(s->LastError(), 10060);
      // The queued datagram, as the UDP service sends it after the pass.
      s->Connect(L"127.0.0.1", IntToStr(static_cast<int64_t>(phone.Port())));
      const std::string queued = "queued " + std::to_string(pass);
      s->SendString(queued);
      EXPECT_EQ(s->LastError(), 0);
      EXPECT_EQ(RecvDatagram(phone, 5000), queued);
    }
    const int port = s->GetLocalSinPort();
    PeerThread late([&] {
      Sleep(50);
      SendDatagram(phone, "late", "127.0.0.1", port);
    });
    AnsiString got;
    EXPECT_TRUE(EndsWithin(5000, s->Socket(), [&] { got = s->RecvPacket(5000); }));
    late.Join();
    EXPECT_EQ(got, "late");
    EXPECT_EQ(s->GetRemoteSinPort(), phone.Port());
    EXPECT_EQ(provider.OverlappedReceives(), 0);
  }
}

// Every negative time-out waits without limit: -2 as -1 and the others. A
// receive on a handle whose own receive time-out is short takes the
// datagram that comes after that time-out, whether it waits by an
// overlapped receive or, on a handle whose receives cannot be called off,
// for readability. (A receive that does not end is ended by closing its
// handle, and the test fails.)
TEST(UdpSocket, EveryNegativeTimeOutWaitsWithoutLimit) {
  for (bool callsOff : {true, false}) {
    for (int timeout : {-1, -2, -7, -60000, INT_MIN}) {
      SCOPED_TRACE(testing::Message() << "time-out " << timeout << (callsOff ? "" : ", no call-off"));
      std::optional<TNonIfsProvider> provider;
      if (!callsOff) provider.emplace();
      Owned<TUDPBlockSocket> s = ServiceSocket();
      s->SetRecvTimeout(30);  // the handle's own
      RawSocket phone = UdpOn("127.0.0.1");
      const int port = s->GetLocalSinPort();
      PeerThread late([&] {
        Sleep(150);
        SendDatagram(phone, "after the handle's time-out", "127.0.0.1", port);
      });
      AnsiString got;
      EXPECT_TRUE(EndsWithin(10000, s->Socket(), [&] { got = s->RecvPacket(timeout); }));
      late.Join();
      EXPECT_EQ(got, "after the handle's time-out");
      EXPECT_EQ(s->LastError(), 0);
    }
  }
}

TEST(UdpSocket, LinesSpanDatagramsAndConnectDropsTheRest) {
  Owned<TUDPBlockSocket> s = ServiceSocket();
  s->SetConvertLineEnd(true);
  RawSocket phone = UdpOn("127.0.0.1");
  const int port = s->GetLocalSinPort();
  ASSERT_TRUE(SendDatagram(phone, "a\r\nb", "127.0.0.1", port));
  EXPECT_EQ(s->RecvString(5000), "a");
  EXPECT_EQ(s->LineBuffer(), "b");
  ASSERT_TRUE(SendDatagram(phone, "c\n", "127.0.0.1", port));
  EXPECT_EQ(s->RecvString(5000), "bc");

  ASSERT_TRUE(SendDatagram(phone, "x\r\ny", "127.0.0.1", port));
  EXPECT_EQ(s->RecvString(5000), "x");
  s->Connect(L"127.0.0.1", IntToStr(phone.Port()));
  EXPECT_EQ(s->LastError(), 0);
  EXPECT_EQ(s->LineBuffer(), "");
  ASSERT_TRUE(SendDatagram(phone, "z\r\n", "127.0.0.1", port));
  EXPECT_EQ(s->RecvString(5000), "z");
}

TEST(UdpSocket, ConnectFixesTheDestinationAndRestartsTheCounters) {
  RawSocket phone = UdpOn("127.0.0.1");
  Owned<TUDPBlockSocket> s(new TUDPBlockSocket());
  s->Connect(L"127.0.0.1", IntToStr(phone.Port()));  // makes the handle
  ASSERT_EQ(s->LastError(), 0);
  ASSERT_NE(s->Socket(), INVALID_SOCKET);
  s->SendString("one");
  s->SendInteger(0x01020304);
  EXPECT_EQ(RecvDatagram(phone, 5000), "one");
  EXPECT_EQ(RecvDatagram(phone, 5000), Bytes({4, 3, 2, 1}));
  EXPECT_EQ(s->SendCounter(), 7);
  s->Connect(L"127.0.0.1", IntToStr(phone.Port()));
  EXPECT_EQ(s->SendCounter(), 0);
}

TEST(UdpSocket, AnOversizedDatagramIsRefusedWhole) {
  Owned<TUDPBlockSocket> s = ServiceSocket();
  RawSocket phone = UdpOn("127.0.0.1");
  s->Connect(L"127.0.0.1", IntToStr(phone.Port()));
  s->SendString(AnsiString(70000, 'x'));
  EXPECT_EQ(s->LastError(), 10040);
  EXPECT_EQ(s->LastErrorDesc(), L"Message too long");
  EXPECT_EQ(s->SendCounter(), 0);
}

TEST(UdpSocket, AnEmptyDatagramIsConsumedNotRepeated) {
  Owned<TUDPBlockSocket> s = ServiceSocket();
  RawSocket phone = UdpOn("127.0.0.1");
  ASSERT_TRUE(SendDatagram(phone, "", "127.0.0.1", s->GetLocalSinPort()));
  ASSERT_TRUE(s->CanRead(5000));
  EXPECT_EQ(s->RecvPacket(1000), "");
  EXPECT_EQ(s->LastError(), 0);
  EXPECT_EQ(s->GetRemoteSinPort(), phone.Port());
  EXPECT_FALSE(s->CanRead(0));
  ASSERT_TRUE(SendDatagram(phone, "next", "127.0.0.1", s->GetLocalSinPort()));
  EXPECT_EQ(s->RecvPacket(5000), "next");
}

TEST(UdpSocket, AnUnreachablePortDoesNotHoldTheReceiver) {
  Owned<TUDPBlockSocket> s = ServiceSocket();
  s->Connect(L"127.0.0.1", IntToStr(UnusedPort("127.0.0.1", SOCK_DGRAM)));
  s->SendString("nobody");
  RawSocket phone = UdpOn("127.0.0.1");
  ASSERT_TRUE(SendDatagram(phone, "real", "127.0.0.1", s->GetLocalSinPort()));
  // An unreachable report may come first (as a reset); it is consumed and
  // the datagram follows.
  AnsiString got;
  for (int i = 0; i < 5 && got.empty(); ++i) got = s->RecvPacket(1000);
  EXPECT_EQ(got, "real");
}

TEST(UdpSocket, MulticastAddressesAreChecked) {
  Owned<TUDPBlockSocket> s = ServiceSocket();
  for (const wchar_t* bad : {L"239.1.2.300", L"group", L"ff02::1"}) {
    s->AddMulticast(bad);
    EXPECT_EQ(s->LastError(), 10022) << bad;
  }
  Owned<TUDPBlockSocket> none(new TUDPBlockSocket());
  none->DropMulticast(L"239.1.2.3");
  EXPECT_EQ(none->LastError(), 10038);  // no handle: the platform's answer
}

TEST(UdpSocket, IPv6LoopbackDatagrams) {
  Owned<TUDPBlockSocket> s = ServiceSocket("::1");
  ASSERT_EQ(s->LastError(), 0);
  EXPECT_TRUE(s->IP6used());
  EXPECT_EQ(s->Family(), TSocketFamily::SF_IP6);
  RawSocket phone = UdpOn("::1");
  ASSERT_TRUE(SendDatagram(phone, "v6", "::1", s->GetLocalSinPort()));
  EXPECT_EQ(s->RecvPacket(5000), "v6");
  EXPECT_EQ(s->GetRemoteSinIP(), L"::1");
  s->SendString("back");
  EXPECT_EQ(RecvDatagram(phone, 5000), "back");
  s->CloseSocket();
  EXPECT_EQ(s->Family(), TSocketFamily::SF_Any);  // the family set, not the handle's
}
