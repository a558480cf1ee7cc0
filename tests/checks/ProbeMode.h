// The mode a probe program of the checks' own tests runs in: its
// "--probe=MODE" argument.
#pragma once

#include <windows.h>

#include <cstring>

inline bool ProbeModeIs(const char* Mode) {
  const char* line = GetCommandLineA();
  const char* at = std::strstr(line, "--probe=");
  if (!at) return false;
  at += std::strlen("--probe=");
  const std::size_t n = std::strlen(Mode);
  return std::strncmp(at, Mode, n) == 0 && (at[n] == '\0' || at[n] == ' ' || at[n] == '"');
}
