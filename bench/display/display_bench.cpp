// What a 64 KiB datagram costs the window thread when it is shown: each
// kind of content handed to the main window's dispatcher as the log line,
// an in-box message and an out-box message (the program's five windows in
// this process, shown). Prints the median and the worst of 20 deliveries of
// each; the goal is well under 100 ms for every one.
#include <cstdio>

#include "bench/display/ProgramBench.h"

int main() {
  if (!StartProgramWindows()) return 3;
  const size_t kSize = 65507;
  struct Content {
    const char* Name;
    String Text;
  } contents[] = {
      {"one line", Repeat(L"x", kSize)},
      {"words", Repeat(L"lorem ipsum ", kSize)},
      {"line breaks", Repeat(L"\r\n", kSize)},
      {"tabs", Repeat(L"\t", kSize)},
      {"tildes", Repeat(L"~", kSize)},
      {"modifier letters", Repeat(L"\x02DC", kSize)},
      {"control bytes", Repeat(String(L"\x01\x98\x1b", 3), kSize)},
  };
  const char* places[] = {"log", "in-box", "out-box"};
  std::printf("%-18s %-8s %10s %10s\n", "content", "shown in", "median ms", "worst ms");
  double worstOfAll = 0;
  for (const Content& c : contents) {
    for (int place = 0; place < 3; ++place) {
      String packet = place == 0 ? c.Text
                      : place == 1 ? L"AT+NEWSMS=+48600~" + c.Text
                                   : L"AT+SMS_SEND_OK=+48600~1~1~" + c.Text;
      std::vector<double> ms;
      for (int i = 0; i < 20; ++i) ms.push_back(Deliver(packet));
      std::sort(ms.begin(), ms.end());
      worstOfAll = std::max(worstOfAll, ms.back());
      std::printf("%-18s %-8s %10.1f %10.1f\n", c.Name, places[place], ms[ms.size() / 2], ms.back());
      std::fflush(stdout);
    }
  }
  std::printf("worst delivery: %.1f ms (goal: well under 100 ms)\n", worstOfAll);
  EndProgramWindows();
  return 0;
}
