// The test programs' heap check: each kind of fault is seen, a clean run of
// allocations is not. The blocks are poisoned ones in every run (a run the
// program's way puts blocks on pages of their own otherwise).
#include <gtest/gtest.h>

#include <new>

#include "tests/support/HeapCheck.h"

namespace {

// Through a volatile pointer, so that the compiler keeps every access.
unsigned char* volatile gBlock;

TEST(HeapCheck, CleanAllocationsFindNothing) {
  int before = HeapFaults();
  for (int i = 0; i < 1000; ++i) {
    auto* p = new unsigned char[static_cast<size_t>(i) + 1];
    p[i] = 1;
    delete[] p;
  }
  EXPECT_EQ(0, CheckHeapNow());
  EXPECT_EQ(before, HeapFaults());
}

struct TFaultCase {
  const char* Name;
  void (*Make)();
  const char* Text;
};

class HeapCheckFaults : public testing::TestWithParam<TFaultCase> {};

TEST_P(HeapCheckFaults, AreCountedOnceAndNamed) {
  THeapPoisonedBlocks poisoned;
  ExpectHeapFaults(1);
  int before = HeapFaults();
  GetParam().Make();
  CheckHeapNow();
  EXPECT_EQ(before + 1, HeapFaults());
  EXPECT_NE(std::string::npos, LastHeapFault().find(GetParam().Text)) << LastHeapFault();
  // Seen once: a later check finds nothing new.
  EXPECT_EQ(0, CheckHeapNow());
}

INSTANTIATE_TEST_SUITE_P(Kinds, HeapCheckFaults,
                         testing::Values(TFaultCase{"DoubleFree",
                                                    [] {
                                                      gBlock = static_cast<unsigned char*>(::operator new(24));
                                                      ::operator delete(gBlock);
                                                      ::operator delete(gBlock);
                                                    },
                                                    "freed twice"},
                                         TFaultCase{"Overrun",
                                                    [] {
                                                      gBlock = static_cast<unsigned char*>(::operator new(24));
                                                      gBlock[24] = 7;
                                                      ::operator delete(gBlock);
                                                    },
                                                    "past the end"},
                                         TFaultCase{"WriteAfterFree",
                                                    [] {
                                                      gBlock = static_cast<unsigned char*>(::operator new(24));
                                                      ::operator delete(gBlock);
                                                      gBlock[3] = 7;
                                                    },
                                                    "written to"}),
                         [](const testing::TestParamInfo<TFaultCase>& Info) { return std::string(Info.param.Name); });

}  // namespace

namespace {
unsigned char* volatile gOlder;
unsigned char* volatile gNewer;
}  // namespace

// The quick look after a short piece of work sees the blocks freed since
// the last look, and leaves the rest to the whole look.
TEST(HeapCheck, AQuickLookSeesTheBlocksFreedSinceTheLastLook) {
  THeapPoisonedBlocks poisoned;
  ExpectHeapFaults(2);
  gOlder = static_cast<unsigned char*>(::operator new(24));
  ::operator delete(gOlder);
  EXPECT_EQ(0, CheckNewlyFreedBlocksNow());
  gOlder[3] = 7;  // written after the look that saw it freed
  gNewer = static_cast<unsigned char*>(::operator new(24));
  ::operator delete(gNewer);
  gNewer[5] = 7;
  EXPECT_EQ(1, CheckNewlyFreedBlocksNow());
  EXPECT_EQ(0, CheckNewlyFreedBlocksNow());
  EXPECT_EQ(1, CheckHeapNow());
  EXPECT_EQ(0, CheckHeapNow());
}
