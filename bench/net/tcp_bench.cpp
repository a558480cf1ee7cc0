// TCP throughput over loopback in 64 KiB blocks: SendBuffer and
// RecvBufferEx of the socket layer beside a plain Winsock send/recv loop,
// in the same run. The two take turns in short slices, both on one new
// connection per slice (which one goes first alternates from slice to
// slice): a busy moment of the machine and the pace a connection happens to
// settle at fall on both alike. They use the same sending and receiving
// blocks. The run's figure is our throughput over the plain loop's, all
// slices summed; every pair of runs (the sum of its slices) prints its own
// ratio beside it. Goal: at least 0.95 in every run.
//
// VANTREL_BENCH_TCP_CONTROL=1 puts the plain loop in the socket layer's place,
// so that the ratios show the spread of the benchmark itself.
#include "bench/net/BenchSupport.h"

#include <cstdlib>
#include <thread>

#include "net/blocksock.h"

namespace {

constexpr int kBlock = 64 * 1024;
constexpr int kBlocks = 256;  // 16 MiB per way and slice
constexpr int kSlices = 8;    // 128 MiB per run
constexpr int kPairs = 9;

const bool Control = std::getenv("VANTREL_BENCH_TCP_CONTROL") != nullptr;

// The blocks of both ways, made once: neither way pays for fresh pages.
std::vector<char> SendBlock(kBlock, 's');
std::vector<char> RecvBlock(kBlock);

// A connected pair of plain handles over loopback.
struct TConnection {
  SOCKET Sender = INVALID_SOCKET;
  SOCKET Receiver = INVALID_SOCKET;
};

TConnection Connect() {
  TConnection c;
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(listener, 1);
  int length = sizeof a;
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
  c.Sender = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  connect(c.Sender, reinterpret_cast<sockaddr*>(&a), sizeof a);
  c.Receiver = accept(listener, nullptr, nullptr);
  closesocket(listener);
  return c;
}

void PlainSend(SOCKET s) {
  const std::vector<char>& block = SendBlock;
  for (int i = 0; i < kBlocks; ++i) {
    for (int sent = 0; sent < kBlock;) {
      int r = send(s, block.data() + sent, kBlock - sent, 0);
      if (r <= 0) return;
      sent += r;
    }
  }
}

long long PlainReceive(SOCKET s) {
  std::vector<char>& block = RecvBlock;
  long long total = 0;
  for (int i = 0; i < kBlocks; ++i) {
    for (int got = 0; got < kBlock;) {
      int r = recv(s, block.data() + got, kBlock - got, 0);
      if (r <= 0) return total;
      got += r;
      total += r;
    }
  }
  return total;
}

void OurSend(TTCPBlockSocket* s) {
  const std::vector<char>& block = SendBlock;
  for (int i = 0; i < kBlocks && s->LastError() == 0; ++i) s->SendBuffer(block.data(), kBlock);
}

long long OurReceive(TTCPBlockSocket* s) {
  std::vector<char>& block = RecvBlock;
  long long total = 0;
  for (int i = 0; i < kBlocks; ++i) {
    total += s->RecvBufferEx(block.data(), kBlock, 10000);
    if (s->LastError() != 0) break;
  }
  return total;
}

// One slice: both ways send kBlocks blocks over one new connection, one
// after the other. The receiver answers each way's last block with one
// byte, and the sender starts the next way only then, so no way finds the
// other's bytes already waiting. Adds each way's receive time.
void Slice(bool PlainFirst, double& Plain, double& Ours) {
  TConnection c = Connect();
  TTCPBlockSocket* sender = new TTCPBlockSocket();
  TTCPBlockSocket* receiver = new TTCPBlockSocket();
  sender->SetSocket(c.Sender);  // the layer's objects own the handles now
  receiver->SetSocket(c.Receiver);
  std::thread sending([&] {
    for (int way = 0; way < 2; ++way) {
      if ((way == 0) == PlainFirst || Control)
        PlainSend(c.Sender);
      else
        OurSend(sender);
      char ack;
      recv(c.Sender, &ack, 1, 0);
    }
  });
  const long long expected = static_cast<long long>(kBlock) * kBlocks;
  for (int way = 0; way < 2; ++way) {
    const bool plain = (way == 0) == PlainFirst;
    if (plain) {
      DWORD none = 0;  // as a plain handle is made: no receive time-out
      setsockopt(c.Receiver, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&none), sizeof none);
    }
    double start = NowSeconds();
    long long got = plain || Control ? PlainReceive(c.Receiver) : OurReceive(receiver);
    (plain ? Plain : Ours) += NowSeconds() - start;
    if (got != expected) std::printf("%s lost data: %lld bytes\n", plain ? "plain loop" : "socket layer", got);
    send(c.Receiver, "k", 1, 0);
  }
  sending.join();
  sender->Free();
  receiver->Free();
}

}  // namespace

int main() {
  if (!StartSocketLayer()) return 1;
  double warmPlain = 0, warmOurs = 0;
  Slice(true, warmPlain, warmOurs);  // warm both ways up once: first connections, first pages
  const char* ourName = Control ? "plain loop (control)" : "SendBuffer/RecvBufferEx";
  std::vector<double> ratios;
  double ourTotal = 0, plainTotal = 0;
  const double mib = static_cast<double>(kBlock) * kBlocks * kSlices / (1024.0 * 1024.0);
  std::printf("TCP over loopback, 64 KiB blocks, %d pairs of runs of %.0f MiB, alternating in slices of %d on one connection each:\n",
              kPairs, mib, kSlices);
  for (int pair = 0; pair < kPairs; ++pair) {
    double p = 0, o = 0;
    for (int slice = 0; slice < kSlices; ++slice) Slice((pair + slice) % 2 == 0, p, o);
    plainTotal += p;
    ourTotal += o;
    ratios.push_back(p / o);  // our rate over the plain rate
    std::printf("  pair %d: %s %7.1f MiB/s, plain loop %7.1f MiB/s, ratio %.2f\n", pair + 1, ourName, mib / o, mib / p,
                p / o);
  }
  std::printf("  run: %s %7.1f MiB/s, plain loop %7.1f MiB/s, ratio %.2f (goal: at least 0.95 in every run)\n", ourName,
              mib * kPairs / ourTotal, mib * kPairs / plainTotal, plainTotal / ourTotal);
  std::printf("  ratio of the pairs: median %.2f, lowest %.2f, highest %.2f\n", Percentile(ratios, 0.5),
              *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
  FinalizeUnits();
  return 0;
}
