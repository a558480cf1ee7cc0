// A program that ends each way a test program can, for the test of the
// test wrapper (tools/wine/test.sh): wrapper_probe MODE [ARG].
//   pass, fail       a whole run with GoogleTest's lines, passed or failed
//   exit0            started, then exits with 0 in the middle of a test
//   throw            started, then an exception nobody catches
//   crash-after-fail started, one test failed, then an access violation
//   abort-at-end     a whole passed run, then abort()
//   fuzz-fail        a fuzz runner's whole run that found a failure
//   silent CODE      ends with CODE without a word, as when wine never
//                    started a program
//   once FILE        the first time (FILE missing) makes FILE and ends as
//                    "silent 53"; after that as "pass"
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

void Say(const char* Line) {
  std::printf("%s\n", Line);
  std::fflush(stdout);
}

void Started() { Say("test main: started"); }

void Closing(bool Passed) {
  Say("[==========] 1 test from 1 test suite ran. (0 ms total)");
  Say(Passed ? "[  PASSED  ] 1 test." : "[  PASSED  ] 0 tests.");
  if (!Passed) Say("[  FAILED  ] 1 test, listed below:");
}

void Crash() {
  // The pointer and what it points to are both volatile: the compiler may
  // neither take the pointer for null nor leave the write out (a write
  // through a known null pointer it may drop).
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  const char* arg = argc > 2 ? argv[2] : "";
  if (!std::strcmp(mode, "silent")) return std::atoi(arg);
  if (!std::strcmp(mode, "once")) {
    if (GetFileAttributesA(arg) == INVALID_FILE_ATTRIBUTES) {
      CloseHandle(CreateFileA(arg, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
      return 53;
    }
    mode = "pass";
  }
  Started();
  if (!std::strcmp(mode, "pass")) {
    Closing(true);
    return 0;
  }
  if (!std::strcmp(mode, "fail")) {
    Say("[  FAILED  ] Probe.Fails (0 ms)");
    Closing(false);
    return 1;
  }
  if (!std::strcmp(mode, "exit0")) {
    Say("[ RUN      ] Probe.Exits");
    ExitProcess(0);
  }
  if (!std::strcmp(mode, "throw")) {
    Say("[ RUN      ] Probe.Throws");
    throw std::runtime_error("nobody catches this");
  }
  if (!std::strcmp(mode, "crash-after-fail")) {
    Say("[  FAILED  ] Probe.Fails (0 ms)");
    Say("[ RUN      ] Probe.Crashes");
    Crash();
  }
  if (!std::strcmp(mode, "fuzz-fail")) {
    Say("probe: FAILED: an input the target rejects (input of 3 bytes)");
    Say("probe: 10 inputs (0 kept failures first) in 0.1 s, seed 1, largest 3 bytes: FAILED");
    return 1;
  }
  if (!std::strcmp(mode, "abort-at-end")) {
    Closing(true);
    std::abort();
  }
  return 99;
}
