// The fuzz runner's judge of a slow input (see SlowJudge.h).
#include "tests/fuzz/SlowJudge.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace {

// The text that the reference work reads: words, numbers, "key=value"
// pairs and line ends, made the same way every time.
constexpr size_t kTextBytes = 16384;
const char* ReferenceText() {
  static char text[kTextBytes];
  static bool made = false;
  if (!made) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789 = \r\n[];,\"";
    uint32_t x = 12345;
    for (char& c : text) {
      x = x * 1103515245u + 12345u;
      c = kChars[(x >> 16) % (sizeof kChars - 1)];
    }
    made = true;
  }
  return text;
}

// One piece of the reference work: the text read a few times as a
// tokenizer reads it (each byte classed, words and numbers hashed, lines and
// pairs counted).
constexpr unsigned kReadsPerPiece = 16;
uint64_t ReferencePiece(uint64_t Salt) {
  const char* text = ReferenceText();
  uint64_t hash = 1469598103934665603ull ^ Salt, token = 0;
  unsigned lines = 0, pairs = 0, numbers = 0;
  int kind = 0;  // 0 between tokens, 1 in a word, 2 in a number
  for (size_t i = 0; i < kTextBytes * kReadsPerPiece; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i % kTextBytes]);
    int now = c >= 'a' && c <= 'z' ? 1 : c >= '0' && c <= '9' ? 2 : 0;
    if (now == 0 || (kind != 0 && now != kind)) {
      if (kind != 0) hash = (hash ^ token) * 1099511628211ull;
      numbers += kind == 2;
      token = 0;
      if (c == '\n') ++lines;
      else if (c == '=') ++pairs;
    }
    if (now != 0) token = token * 31 + c;
    kind = now;
  }
  return hash + lines + (static_cast<uint64_t>(pairs) << 20) + (static_cast<uint64_t>(numbers) << 40);
}

// The pieces of one reference: about 100 ms of CPU time on the project's
// machines.
constexpr unsigned kPiecesPerReference = 300;

volatile uint64_t gReferenceSink;

}  // namespace

double SlowWork(const TSlowAttempt& Attempt) {
  const double before = Attempt.ReferenceBeforeMs, after = Attempt.ReferenceAfterMs;
  const double reference = before > 0 && after > 0 ? (before + after) / 2 : std::max(before, after);
  if (!Attempt.Measured || reference <= 0) return 0;
  return Attempt.CpuMs / reference;
}

TSlowVerdict JudgeSlowness(const std::vector<TSlowAttempt>& Attempts, const TSlowLimit& Limit) {
  if (Attempts.empty()) return TSlowVerdict::MeasureAgain;
  if (Attempts.front().WallMs < Limit.GateMs) return TSlowVerdict::Fast;
  int over = 0;
  for (size_t i = 1; i < Attempts.size(); ++i) {
    if (SlowWork(Attempts[i]) < Limit.Times) return TSlowVerdict::Fast;
    ++over;
  }
  return over >= 2 ? TSlowVerdict::Slow : TSlowVerdict::MeasureAgain;
}

bool JudgeHang(double RanMs, double CpuMs, double HangMs) {
  if (RanMs < HangMs) return false;
  if (RanMs >= 4 * HangMs) return true;
  return CpuMs <= HangMs / 30 || CpuMs >= HangMs / 3;
}

double ProcessCpuMs() {
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0;
  auto ticks = [](const FILETIME& t) {
    return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  return (ticks(kernel) + ticks(user)) / 10000.0;
}

double MeasureReferenceCpuMs() {
  uint64_t salt = 0;
  // From the start of a tick: the first change of the figure.
  const double before = ProcessCpuMs();
  double from = before;
  while (from == before) {
    salt += ReferencePiece(salt);
    from = ProcessCpuMs();
  }
  for (unsigned i = 0; i < kPiecesPerReference; ++i) salt += ReferencePiece(salt);
  const double to = ProcessCpuMs();
  gReferenceSink = salt;
  return to - from;
}
