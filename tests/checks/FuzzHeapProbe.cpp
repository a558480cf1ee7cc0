// A fuzz target that writes into a block it freed when its input asks, for
// the test of the fuzz runner's heap check (heap_check_test.py):
//   "write"            the input itself writes into a freed block
//   "write-at-end"     the probe's unit does so at the units' end
//   anything else      nothing wrong
#include <windows.h>

#include <cstring>
#include <string>

#include "tests/fuzz/Fuzz.h"
#include "tests/support/TestUnits.h"

namespace {

unsigned char* volatile gBlock;
bool gWriteAtEnd = false;

void WriteIntoAFreedBlock() {
  gBlock = static_cast<unsigned char*>(::operator new(24));
  ::operator delete(gBlock);
  gBlock[3] = 7;
}

void ProbeUnitInit() {}
void ProbeUnitFini() {
  if (gWriteAtEnd) WriteIntoAFreedBlock();
}

}  // namespace

void FuzzOne(const uint8_t* Data, size_t Size) {
  const std::string input(reinterpret_cast<const char*>(Data), Size);
  if (input == "write")
    WriteIntoAFreedBlock();
  else if (input == "write-at-end")
    gWriteAtEnd = true;
}

const std::vector<TUnitEntry>& TestUnits() {
  static const std::vector<TUnitEntry> units = [] {
    std::vector<TUnitEntry> u = BaseUnits();
    u.push_back({L"FuzzHeapProbe", ProbeUnitInit, ProbeUnitFini});
    return u;
  }();
  return units;
}
