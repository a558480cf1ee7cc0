// The fuzz runner's judges of a slow and a hung input (tests/fuzz/SlowJudge.h)
// over runs as they were measured: a quiet and a loaded machine, a faster
// and a slower one, a stall, the target's first input. No timing of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fuzz/SlowJudge.h"

namespace {

// A measured run: its CPU time and the references before and after it.
struct TMeasured {
  double CpuMs, BeforeMs, AfterMs;
};

// A first run of WallMs, then the measured runs.
std::vector<TSlowAttempt> Runs(double WallMs, std::vector<TMeasured> Measured = {}) {
  std::vector<TSlowAttempt> runs(1);
  runs[0].WallMs = WallMs;
  for (const TMeasured& m : Measured) {
    TSlowAttempt a;
    a.WallMs = m.CpuMs * 2;
    a.Measured = true;
    a.CpuMs = m.CpuMs;
    a.ReferenceBeforeMs = m.BeforeMs;
    a.ReferenceAfterMs = m.AfterMs;
    runs.push_back(a);
  }
  return runs;
}

struct TJudgeCase {
  const char* Name;
  std::vector<TSlowAttempt> Attempts;
  TSlowVerdict Verdict;
};

class SlowJudgeCases : public testing::TestWithParam<TJudgeCase> {};

// A limit of 10 references, a gate of 250 ms (a reference of 100 ms at the
// run's start).
TEST_P(SlowJudgeCases, JudgeByWork) {
  TSlowLimit limit;
  limit.Times = 10;
  limit.GateMs = 250;
  EXPECT_EQ(GetParam().Verdict, JudgeSlowness(GetParam().Attempts, limit));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SlowJudgeCases,
    testing::Values(
        TJudgeCase{"SmallInputIsNeverMeasured", Runs(0.2), TSlowVerdict::Fast},
        TJudgeCase{"JustUnderTheGate", Runs(249), TSlowVerdict::Fast},
        TJudgeCase{"LongFirstRunIsMeasured", Runs(250), TSlowVerdict::MeasureAgain},
        // The quiet machine: 2.5 s of work, measured twice.
        TJudgeCase{"SlowQuietFirstMeasure", Runs(2500, {{2490, 100, 100}}), TSlowVerdict::MeasureAgain},
        TJudgeCase{"SlowQuiet", Runs(2500, {{2490, 100, 100}, {2500, 110, 100}}), TSlowVerdict::Slow},
        // The same at load 16: seven seconds of wall time, the work and the
        // references half as slow again.
        TJudgeCase{"SlowLoaded", Runs(7000, {{3700, 150, 160}, {3800, 150, 140}}), TSlowVerdict::Slow},
        // A machine twice as fast: half the work, half the reference.
        TJudgeCase{"SlowFasterMachine", Runs(1250, {{1250, 50, 50}, {1240, 50, 50}}), TSlowVerdict::Slow},
        // The machine slowed in the middle of the run: the mean of the
        // references still leaves it slow.
        TJudgeCase{"SlowThroughASpellOfSlowness", Runs(3000, {{2500, 100, 190}, {2900, 190, 190}}),
                   TSlowVerdict::Slow},
        // A heavy real input (440 ms here) on a machine three times slower.
        TJudgeCase{"HeavyInputSlowerMachine", Runs(1800, {{1320, 300, 290}}), TSlowVerdict::Fast},
        // The same input while the machine sped up right after it.
        TJudgeCase{"HeavyInputSpellEndedAfterIt", Runs(900, {{840, 190, 95}}), TSlowVerdict::Fast},
        // A stall of two seconds on the first run: measured, little work.
        TJudgeCase{"StalledFirstRun", Runs(2100, {{10, 100, 100}}), TSlowVerdict::Fast},
        // The target's first input makes what the target keeps (a window,
        // a service): its first run is long, its next ones are not.
        TJudgeCase{"FirstInputOfTheTarget", Runs(900, {{20, 100, 100}}), TSlowVerdict::Fast},
        // Slow once only (a burst of the process's other threads): passes.
        TJudgeCase{"OverTheLimitOnce", Runs(1500, {{1200, 100, 100}, {300, 100, 100}}), TSlowVerdict::Fast},
        TJudgeCase{"AtTheLimitTwice", Runs(1000, {{1000, 100, 100}, {1000, 100, 100}}), TSlowVerdict::Slow},
        TJudgeCase{"JustUnderTheLimit", Runs(1000, {{1000, 100, 100}, {990, 100, 100}}), TSlowVerdict::Fast},
        // No reference: no figure to call an input slow by.
        TJudgeCase{"NoReference", Runs(5000, {{2500, 0, 0}, {2500, 0, 0}}), TSlowVerdict::Fast}),
    [](const testing::TestParamInfo<TJudgeCase>& Info) { return std::string(Info.param.Name); });

TEST(SlowJudge, WorkIsCpuTimeInTheMeanReference) {
  const std::vector<TSlowAttempt> runs = Runs(3000, {{2000, 80, 120}, {2000, 0, 125}, {2000, 80, 0}});
  EXPECT_EQ(0, SlowWork(runs[0]));
  EXPECT_DOUBLE_EQ(20, SlowWork(runs[1]));
  EXPECT_DOUBLE_EQ(16, SlowWork(runs[2]));
  EXPECT_DOUBLE_EQ(25, SlowWork(runs[3]));
}

struct THangCase {
  const char* Name;
  double RanMs, CpuMs;
  bool Hangs;
};

class HangJudgeCases : public testing::TestWithParam<THangCase> {};

// A hang limit of 30 s.
TEST_P(HangJudgeCases, JudgeByWaitAndWork) {
  EXPECT_EQ(GetParam().Hangs, JudgeHang(GetParam().RanMs, GetParam().CpuMs, 30000));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HangJudgeCases,
    testing::Values(
        THangCase{"BeforeTheLimit", 29000, 29000, false},
        // A loop that never ends, quiet and loaded.
        THangCase{"LoopQuiet", 30000, 29900, true},
        THangCase{"LoopLoadedAtTheLimit", 30000, 4000, false},
        THangCase{"LoopLoadedLater", 70000, 10000, true},
        // A wait that never ends: little CPU time.
        THangCase{"Wait", 30000, 300, true},
        THangCase{"WaitWithAPump", 30000, 1000, true},
        // 2.5 s of work given a sixth of a core: it ends at 15 s on its own.
        THangCase{"SlowInputOnALoadedMachine", 31000, 2500, false},
        // A machine so loaded that nothing can be told.
        THangCase{"FourTimesTheLimit", 120000, 2000, true}),
    [](const testing::TestParamInfo<THangCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
