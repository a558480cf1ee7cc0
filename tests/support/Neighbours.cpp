/*
 * Snapshots, field by field, an owner's items after a free and again later, and reports changes to
 * the other items. One process-heap state holds the snapshot (Take, then Compare or Drop) and a
 * reference from a run without the free (ArmReference, then TakeReference when its trap fires).
 * Compare matches items by identity, or by position against a reference of equal length, and
 * ignores changes that the reference shows as well.
 */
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
  // The reference (ArmReference): pending until its trap fires, then
  // ready for the run ForRun.
  bool Pending = false;
  bool Ready = false;
  int ForRun = 0;
  TOwner ReferenceOwner;
  const TObject* Excluded = nullptr;
  TPlainVector<TItemState> Reference;
};

TState* gState = nullptr;

TState& State() {
  if (!gState) {
    // Placed on the process heap rather than with operator new, like the containers it holds.
    void* room = HeapAlloc(GetProcessHeap(), 0, sizeof(TState));
    if (!room) throw std::bad_alloc();
    gState = new (room) TState;
  }
  return *gState;
}

TPlainString Utf8(const String& Text) {
  TPlainString out;
  // The first call only measures; empty text gives an empty string.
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
  // Only string fields are collected; the base's other Add overloads stay reachable through the
  // using above.
  void Add(const char* Name, const String& Value) override { FOut.push_back(TField{Name, Utf8(Value)}); }

 private:
  TPlainVector<TField>& FOut;
};

// The owner's items now (Excluded left out), each with its state: false
// when the owner is gone.
bool Read(const TOwner& Owner, TPlainVector<TItemState>& Out, const TObject* Excluded = nullptr) {
  // Reads nothing once the owner is dead, so freed memory is never touched.
  if (!Owner.Owner || !event_check::Lives(Owner.Owner)) return false;
  const int count = Owner.Count(Owner.Items);
  for (int i = 0; i < count && i < kMaxItems; ++i) {
    TObject* item = Owner.At(Owner.Items, i);
    if (item && item == Excluded) continue;
    // A null or dead item still gets an entry, with no fields, so later positions keep their
    // indexes.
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

void ArmReference(const TOwner& Owner, const TObject* Excluded, int ForRun) {
  TState& s = State();
  // Clears any earlier reference; Ready stays false until TakeReference reads the owner.
  s.Pending = true;
  s.Ready = false;
  s.ForRun = ForRun;
  s.ReferenceOwner = Owner;
  s.Excluded = Excluded;
  s.Reference.clear();
}

bool ReferencePending() { return gState && gState->Pending; }

void TakeReference() {
  if (!ReferencePending()) return;
  TState& s = State();
  s.Pending = false;
  // Ready is false when the owner died before the trap fired.
  s.Ready = Read(s.ReferenceOwner, s.Reference, s.Excluded);
}

void Take(const TOwner& Owner) {
  TState& s = State();
  s.Items.clear();
  s.Owner = Owner;
  // Taken is false when the owner is gone, so Compare then reports nothing.
  s.Taken = Read(Owner, s.Items);
}

bool Taken() { return gState && gState->Taken; }

void Drop() {
  if (gState) {
    // Also cancels an armed reference that has not been taken yet.
    gState->Taken = gState->Pending = false;
    gState->Items.clear();
  }
}

// Taken is reset before reading, so each snapshot is compared once. Returns false, with Out
// untouched, when there is no snapshot or the owner has died.
bool Compare(int Run, std::string& Out, bool& Referenced) {
  Referenced = false;
  if (!Taken()) return false;
  TState& s = State();
  s.Taken = false;
  TPlainVector<TItemState> now;
  if (!Read(s.Owner, now)) {
    s.Items.clear();
    return false;
  }
  // Counts only a reference taken for this same run.
  Referenced = s.Ready && s.ForRun == Run;
  const auto& before = s.Items;
  const auto& reference = s.Reference;
  // With a reference of as many items, what differs from it tells; the
  // items by who they are since the free otherwise.
  const bool aligned = Referenced && reference.size() == now.size();
  const char* kind = s.Owner.Kind;
  char line[1024];
  if (Referenced && !aligned) {
    std::snprintf(line, sizeof line, "the owner holds %zu %ss, where the test without the free leaves %zu",
                  now.size(), kind, reference.size());
    Line(Out, line);
  }
  for (std::size_t a = 0; a < now.size(); ++a) {
    std::size_t b = 0;
    while (b < before.size() && before[b].Item != now[a].Item) ++b;
    if (b == before.size()) {
      if (!aligned) {
        std::snprintf(line, sizeof line, "a new %s at %zu", kind, a);
        Line(Out, line);
      }
      continue;
    }
    if (a != b && !aligned) {
      std::snprintf(line, sizeof line, "the %s at %zu moved to %zu", kind, b, a);
      Line(Out, line);
    }
    const auto& was = before[b].Fields;
    const auto& is = now[a].Fields;
    // Fields are paired by index, which relies on the describer emitting them in the same order
    // each time.
    for (std::size_t f = 0; f < was.size() && f < is.size(); ++f) {
      if (was[f].Value == is[f].Value) continue;
      // A change the reference also shows, e.g. caption "B" becoming "typed" with "typed" in the
      // reference, is not a fault.
      if (aligned && f < reference[a].Fields.size() && reference[a].Fields[f].Value == is[f].Value) continue;
      // Each value is cut to 300 characters to fit the 1024-byte line; the reference's value is
      // appended after it, also cut to 300.
      std::snprintf(line, sizeof line, "the %s at %zu: %s \"%.300s\" -> \"%.300s\"%s", kind, a, was[f].Name,
                    was[f].Value.c_str(), is[f].Value.c_str(),
                    aligned && f < reference[a].Fields.size() ? " (without the free: \"" : "");
      Line(Out, line);
      if (aligned && f < reference[a].Fields.size()) {
        Out += reference[a].Fields[f].Value.substr(0, 300).c_str();
        Out += "\")";
      }
    }
  }
  // Items of the snapshot with no address match now are reported as gone, by their old index.
  if (!aligned)
    for (std::size_t b = 0; b < before.size(); ++b) {
      bool kept = false;
      for (const TItemState& a : now) kept = kept || a.Item == before[b].Item;
      if (!kept) {
        std::snprintf(line, sizeof line, "the %s at %zu is gone", kind, b);
        Line(Out, line);
      }
    }
  s.Items.clear();
  return true;
}

}  // namespace neighbours
