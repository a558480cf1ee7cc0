#include "base/SessionEnd.h"

#include <algorithm>
#include <vector>

namespace {
// Touched on the GUI thread only: by the units' start-up and finalisation
// and by the application's window.
std::vector<void (*)()>& Handlers() {
  static std::vector<void (*)()> handlers;
  return handlers;
}
}  // namespace

void AddSessionEndHandler(void (*Handler)()) {
  auto& h = Handlers();
  if (Handler && std::find(h.begin(), h.end(), Handler) == h.end()) h.push_back(Handler);
}

void RemoveSessionEndHandler(void (*Handler)()) {
  auto& h = Handlers();
  h.erase(std::remove(h.begin(), h.end(), Handler), h.end());
}

void RunSessionEndHandlers() {
  // A copy: a handler may remove itself.
  const std::vector<void (*)()> handlers = Handlers();
  for (void (*handler)() : handlers) handler();
}
