// UDP request and answer over loopback: a TUDPBlockSocket (SendString,
// RecvPacket) beside plain sendto/recvfrom, against the same plain echo
// server, in the same run. The two take turns in slices of the same size
// (the plain way first in one pair of slices, the socket layer first in the
// next), so that the machine's load falls on both alike. Prints the median
// and the 99th percentile of the round trip over all slices, and the spread
// of the ratio of medians between pairs of slices.
#include "bench/net/BenchSupport.h"

#include <atomic>
#include <string>
#include <thread>

#include "net/blocksock.h"

namespace {

constexpr int kPairs = 20;   // pairs of slices, one slice to each way
constexpr int kSlice = 250;  // round trips per slice
constexpr int kRounds = kPairs * kSlice;
constexpr int kWarmUp = 200;
const char kRequest[] = "AT+HEART";

// Answers every datagram to its sender until told to stop.
struct EchoServer {
  SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  int port = 0;
  std::atomic<bool> stop{false};
  std::thread thread;
  EchoServer() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int length = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    port = ntohs(a.sin_port);
    DWORD timeout = 100;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    thread = std::thread([this] {
      char buffer[2048];
      while (!stop) {
        sockaddr_in from{};
        int length = sizeof from;
        int r = recvfrom(s, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (r > 0) sendto(s, buffer, r, 0, reinterpret_cast<sockaddr*>(&from), length);
      }
    });
  }
  ~EchoServer() {
    stop = true;
    thread.join();
    closesocket(s);
  }
};

// The plain way: a socket of its own, with a receive time-out of a second.
struct PlainClient {
  SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  sockaddr_in to{};
  explicit PlainClient(int Port) {
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<u_short>(Port));
    DWORD timeout = 1000;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
  }
  ~PlainClient() { closesocket(s); }
  // Count round trips; their times go to Times.
  void Rounds(int Count, std::vector<double>* Times) {
    char buffer[2048];
    for (int i = 0; i < Count; ++i) {
      double start = NowSeconds();
      sendto(s, kRequest, sizeof kRequest - 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
      int r = recvfrom(s, buffer, sizeof buffer, 0, nullptr, nullptr);
      double t = NowSeconds() - start;
      if (r <= 0) std::printf("plain: no answer in round %d\n", i);
      if (Times) Times->push_back(t);
    }
  }
};

// The socket layer's way, as the phone link uses it.
struct OurClient {
  TUDPBlockSocket* s = new TUDPBlockSocket();
  explicit OurClient(int Port) { s->Connect(L"127.0.0.1", IntToStr(Port)); }
  ~OurClient() { s->Free(); }
  void Rounds(int Count, std::vector<double>* Times) {
    for (int i = 0; i < Count; ++i) {
      double start = NowSeconds();
      s->SendString(kRequest);
      AnsiString answer = s->RecvPacket(1000);
      double t = NowSeconds() - start;
      if (answer != kRequest) std::printf("socket layer: no answer in round %d (%d)\n", i, s->LastError());
      if (Times) Times->push_back(t);
    }
  }
};

}  // namespace

int main() {
  if (!StartSocketLayer()) return 1;
  {
    EchoServer server;
    PlainClient plainClient(server.port);
    OurClient ourClient(server.port);
    plainClient.Rounds(kWarmUp, nullptr);
    ourClient.Rounds(kWarmUp, nullptr);
    std::vector<double> plain, ours, pairRatios;
    for (int pair = 0; pair < kPairs; ++pair) {
      std::vector<double> p, o;
      if (pair % 2 == 0) {
        plainClient.Rounds(kSlice, &p);
        ourClient.Rounds(kSlice, &o);
      } else {
        ourClient.Rounds(kSlice, &o);
        plainClient.Rounds(kSlice, &p);
      }
      pairRatios.push_back(Percentile(o, 0.5) / Percentile(p, 0.5));
      plain.insert(plain.end(), p.begin(), p.end());
      ours.insert(ours.end(), o.begin(), o.end());
    }
    std::printf("UDP request and answer over loopback, %d rounds each in %d pairs of slices taking turns "
                "(microseconds):\n",
                kRounds, kPairs);
    std::printf("                          median      p99\n");
    std::printf("  TUDPBlockSocket       %8.1f %8.1f\n", Percentile(ours, 0.5) * 1e6, Percentile(ours, 0.99) * 1e6);
    std::printf("  plain sendto/recvfrom %8.1f %8.1f\n", Percentile(plain, 0.5) * 1e6, Percentile(plain, 0.99) * 1e6);
    std::printf("  ratio TUDPBlockSocket / plain: median %.2f\n", Percentile(ours, 0.5) / Percentile(plain, 0.5));
    std::sort(pairRatios.begin(), pairRatios.end());
    std::printf("  ratio of medians per pair of slices: lowest %.2f, median %.2f, highest %.2f\n", pairRatios.front(),
                pairRatios[pairRatios.size() / 2], pairRatios.back());
  }
  FinalizeUnits();
  return 0;
}
