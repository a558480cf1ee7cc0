#include "tests/support/Neighbours.h"

#include <windows.h>

#include <cstdio>

#include "tests/support/EventCallCore.h"
#include "tests/support/IndexEvents.h"
#include "tests/support/PlainHeap.h"

namespace neighbours {
namespace {

// A list as long as a test makes is read whole; a longer one's first items.
constexpr int kMaxItems = 4096;

struct TField {
  const char* Name;
  TPlainString Value;
};

struct TItemState {
  const TObject* Item;
  TPlainVector<TField> Fields;
};

struct TState {
  bool Taken = false;
  TOwner Owner;
  TPlainVector<TItemState> Items;
};

TState* gState = nullptr;

TState& State() {
  if (!gState) {
    void* room = HeapAlloc(GetProcessHeap(), 0, sizeof(TState));
    if (!room) throw std::bad_alloc();
    gState = new (room) TState;
  }
  return *gState;
}

TPlainString Utf8(const String& Text) {
  TPlainString out;
  const int n = WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0, nullptr,
                                    nullptr);
  if (n > 0) {
    out.resize(static_cast<std::size_t>(n));
    WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), out.data(), n, nullptr, nullptr);
  }
  return out;
}

class TCollect : public index_events::TFields {
 public:
  explicit TCollect(TPlainVector<TField>& Out) : FOut(Out) {}
  using index_events::TFields::Add;
  void Add(const char* Name, const String& Value) override { FOut.push_back(TField{Name, Utf8(Value)}); }

 private:
  TPlainVector<TField>& FOut;
};

// The owner's items now, each with its state: empty when the owner is
// gone.
bool Read(const TOwner& Owner, TPlainVector<TItemState>& Out) {
  if (!Owner.Owner || !event_check::Lives(Owner.Owner)) return false;
  const int count = Owner.Count(Owner.Items);
  for (int i = 0; i < count && i < kMaxItems; ++i) {
    TObject* item = Owner.At(Owner.Items, i);
    TItemState state{item, {}};
    if (item && event_check::Lives(item)) {
      TCollect fields(state.Fields);
      index_events::Describe(item, fields);
    }
    Out.push_back(std::move(state));
  }
  return true;
}

void Line(std::string& Out, const char* Text) {
  if (!Out.empty()) Out += "\n";
  Out += Text;
}

}  // namespace

void Take(const TOwner& Owner) {
  TState& s = State();
  s.Items.clear();
  s.Owner = Owner;
  s.Taken = Read(Owner, s.Items);
}

bool Taken() { return gState && gState->Taken; }

void Drop() {
  if (gState) {
    gState->Taken = false;
    gState->Items.clear();
  }
}

bool Compare(std::string& Out) {
  if (!Taken()) return false;
  TState& s = State();
  s.Taken = false;
  TPlainVector<TItemState> now;
  if (!Read(s.Owner, now)) {
    s.Items.clear();
    return false;
  }
  const char* kind = s.Owner.Kind;
  char line[1024];
  // The items by who they are: gone, new, moved, and each field changed.
  for (std::size_t b = 0; b < s.Items.size(); ++b) {
    std::size_t a = 0;
    while (a < now.size() && now[a].Item != s.Items[b].Item) ++a;
    if (a == now.size()) {
      std::snprintf(line, sizeof line, "the %s at %zu is gone", kind, b);
      Line(Out, line);
      continue;
    }
    if (a != b) {
      std::snprintf(line, sizeof line, "the %s at %zu moved to %zu", kind, b, a);
      Line(Out, line);
    }
    const auto& before = s.Items[b].Fields;
    const auto& after = now[a].Fields;
    for (std::size_t f = 0; f < before.size() && f < after.size(); ++f)
      if (before[f].Value != after[f].Value) {
        std::snprintf(line, sizeof line, "the %s at %zu: %s \"%.300s\" -> \"%.300s\"", kind, a, before[f].Name,
                      before[f].Value.c_str(), after[f].Value.c_str());
        Line(Out, line);
      }
  }
  for (std::size_t a = 0; a < now.size(); ++a) {
    bool known = false;
    for (const TItemState& b : s.Items) known = known || b.Item == now[a].Item;
    if (!known) {
      std::snprintf(line, sizeof line, "a new %s at %zu", kind, a);
      Line(Out, line);
    }
  }
  s.Items.clear();
  return true;
}

}  // namespace neighbours
