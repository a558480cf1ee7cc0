// A run of setters tells its change once, at its end.
//
// Many objects tell every change of a property through one notice: an
// appearance's or a settings object's OnChange, a collection's Update, a
// styler's broadcast. A method that sets two or more values through such
// setters (an Assign, a Loaded, a scale step, a setter of several parts)
// writes them as one run:
//
//   ChangeOnce(this, [&] {
//     SetColor(Source->Color());
//     SetColorTo(Source->ColorTo());
//   });
//
// While a run is open on the object, its notice is held: each setter stores
// its value and notes that a change came. When the outermost run ends and a
// change came, the notice is told once, as ChangeOnce's last act: nothing
// of the object, its owner or its form is touched after it, so its handler
// may free any of them, and the owner repaints once. The call of ChangeOnce
// is its method's last act in turn. Runs nest: an inner run (a nested
// object's Assign, a setter that is a run itself) only counts.
//
// A run that raises puts the count back and tells nothing (no handler runs
// while the exception unwinds); what it stored stays, and is heard with the
// next notice. An object that a component owns (OwningComponent: itself, or
// the component its GetOwner chain leads to) runs the body as that
// component's own frame: a handler run inside that frees the component (an
// align or a resize of a control's run, which no count holds) ends the body
// there, and the object is left alone.
//
// An object takes part by three members:
//   void BeginChangeRun();         opens a run: the count goes up;
//   bool EndChangeRun() noexcept;  closes it: true when the last run closed
//                                  and a change was held (then forgotten);
//   void TellChange();             tells the notice now, as its last act.
// TChangeCount gives the first two, and HoldChange for the notice, to a
// class without a count of its own; a class that has one with this meaning
// (a collection's update count, a styler's update bracket) bridges it.
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

#include "base/Object.h"

// The update count of an object whose setters each tell a change: a base
// of its class. The notice asks HoldChange first:
//
//   void TCaptionAppearance::Changed() {
//     if (HoldChange()) return;
//     if (OnChange) OnChange.AsLastAct(this);
//   }
//
// and the class answers TellChange with its notice.
class TChangeCount {
 public:
  TChangeCount() = default;
  TChangeCount(const TChangeCount&) = delete;
  TChangeCount& operator=(const TChangeCount&) = delete;

  void BeginChangeRun() noexcept { ++FRuns; }
  bool EndChangeRun() noexcept {
    if (FRuns > 0) --FRuns;
    if (FRuns > 0 || !FHeld) return false;
    FHeld = false;
    return true;
  }
  // A run is open: the notice waits for its end.
  bool ChangeRunOpen() const noexcept { return FRuns > 0; }

 protected:
  // While a run is open: notes that a change came and answers true, and
  // the notice tells nothing now.
  bool HoldChange() noexcept {
    if (FRuns == 0) return false;
    FHeld = true;
    return true;
  }

 private:
  int FRuns = 0;
  bool FHeld = false;
};

template <class T>
concept ChangeRunObject = requires(T* Object) {
  Object->BeginChangeRun();
  { Object->EndChangeRun() } -> std::same_as<bool>;
  Object->TellChange();
};

// Runs Body, a run of Object's setters, and tells Object's change once at
// its end (see above).
template <ChangeRunObject T, class F>
VANTREL_LAST_ACT void ChangeOnce(T* Object, F&& Body) {
  TComponent* owner = nullptr;
  if constexpr (std::is_convertible_v<T*, TPersistent*>) owner = OwningComponent(Object);
  Object->BeginChangeRun();
  if (!owner) {
    try {
      Body();
    } catch (...) {
      Object->EndChangeRun();
      throw;
    }
    if (Object->EndChangeRun()) Object->TellChange();
    return;
  }
  // The way out of an exception asks a watch, not the owner, whether the
  // owner's freeing began (Object went with it then). An owner that was
  // already being destroyed cannot be freed again by the body.
  const bool dying = owner->IsDestroying();
  TFreeWatch watch(owner);
  const bool ran = InOwnFrame(owner, [&] {
    try {
      Body();
    } catch (...) {
      if (dying || !watch.Freed()) Object->EndChangeRun();
      throw;
    }
  });
  if (ran && Object->EndChangeRun()) Object->TellChange();
  dispatch_frames::Resume();
}
