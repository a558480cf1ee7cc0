// Shared by the socket layer's benchmarks: the socket layer's start-up and a
// clock.
#pragma once

#include <winsock2.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/Units.h"
#include "bench/Measure.h"
#include "net/netunits.h"

inline bool StartSocketLayer() {
  static std::vector<TUnitEntry> units;
  AppendSocketLayerUnits(units);
  return InitializeUnits(units);
}

inline double NowSeconds() { return BenchSeconds(); }

inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}
