// Two ways of doing the same work, ours and the platform's, measured in
// batches that take turns (which way goes first alternates from batch to
// batch), so that a busy moment of the machine falls on both alike.
#pragma once

#include <functional>
#include <vector>

#include "bench/Measure.h"

struct TTurnTimes {
  double Ours, Platform;  // microseconds a call, medians of the batches
  double Ratio;           // the median of the batches' ratios
};

// Batches of Calls calls of each way.
inline TTurnTimes TakeTurns(const std::function<void()>& Ours, const std::function<void()>& Platform, int Calls,
                            int Batches) {
  auto batch = [Calls](const std::function<void()>& Call) {
    double t0 = BenchSeconds();
    for (int i = 0; i < Calls; ++i) Call();
    return (BenchSeconds() - t0) * 1e6 / Calls;
  };
  std::vector<double> ours, platform, ratio;
  for (int b = 0; b < Batches; ++b) {
    double o, p;
    if (b % 2 == 0) {
      o = batch(Ours);
      p = batch(Platform);
    } else {
      p = batch(Platform);
      o = batch(Ours);
    }
    ours.push_back(o);
    platform.push_back(p);
    ratio.push_back(o / p);
  }
  return {BenchMedian(ours), BenchMedian(platform), BenchMedian(ratio)};
}
