// The sweep's own stand-in for the library (tools/sweep/sweep.py counts
// this file's code as the product's): a control whose methods call its
// event in the ways the sweep must tell apart.
#pragma once

#include <windows.h>

#include <functional>

#include "base/Controls.h"
#include "base/Lists.h"

// An item of a collection, which the control hands its handler; its name
// is its display name (the neighbour check of item runs reads it).
class TSweptEntry : public TCollectionItem {
 public:
  using TCollectionItem::TCollectionItem;
  int Count = 0;
  String Name;
  String GetDisplayName() const override { return Name; }
};

// A collection of entries that hands its handler an entry's index (the
// table of index events, tools/index_events.py, tells it an index of the
// collection's items).
class TSweptEntries : public TCollection {
 public:
  TSweptEntries() : TCollection(ItemClass<TSweptEntry>()) {}
  TEvent<void(TObject* Sender, int Index)> OnEntryAt;
  TSweptEntry* Entry(int Index) const { return static_cast<TSweptEntry*>(Items(Index)); }
  // Hands the index of an entry, and goes on with the entry it took
  // before the call.
  void IndexAndGoOn(int Index);
  // The same, with the entry looked up in the collection first.
  void IndexThenLookUp(int Index);
  // Hands the index, and afterwards names the entry at that index anew,
  // by the index it saved.
  void IndexThenRename(int Index);
  // The same, with the entry it took before the call, looked up first.
  void IndexThenRenameLookedUp(int Index);

 private:
  bool Holds(const TSweptEntry* Entry) const;
};

class TSwept : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  TNotifyEvent OnPoke;
  TEvent<void(TObject* Sender, TSweptEntry* Entry)> OnEntry;
  int Count = 0;
  bool Busy = false;
  // A component of its own that the control watches (PokeWatchingPartner).
  TComponent* Partner = nullptr;

  // A wrong mark: the method goes on after the call.
  void PokeAndGoOn();
  // The call is the method's last act.
  void PokeLast();
  // After the call a worker reads the control.
  void PokeThenWorker();
  // Runs Step, code of the program's own (as a timer runs its handler),
  // and touches nothing of the control afterwards.
  void Run(const std::function<void()>& Step);
  // Two callers of one method whose call is its last act: three frames up,
  // one goes on with the control, the other ends there.
  void OuterGoesOn();
  void OuterEnds();
  // Ends early when the handler freed the partner, else goes on with the
  // control.
  void PokeWatchingPartner();
  // Runs the call as a frame of the control, with a clean-up that puts
  // Busy back on the way out, freed or not.
  void PokeInFrameWithCleanUp();
  // Goes on with the control through a call in tail position.
  void PokeThenTouch();
  // Two callers that inline one helper whose call is its last act: one
  // goes on with the control, the other ends there.
  void InlinedGoesOn();
  void InlinedEnds();
  // Resizes a window of its own through the system, whose window
  // procedure the system enters: its WM_SIZE pokes (a last act), and its
  // WM_WINDOWPOSCHANGED, after the system's own handling (which sends the
  // WM_SIZE), goes on with the control. The window, made on first use,
  // goes with the control.
  void ResizeOwnWindow();
  // The call whose way runs through Middle (Deep): for the callers below.
  void Middle();
  // Goes on with the control after it in its parent's list, taken before
  // the call.
  void PokeThenNeighbour();
  // Runs its call under a boundary frame (what its handler frees keeps its
  // memory, the program's way), then calls again with the control as the
  // sender.
  void PokeTwice();
  // Runs its call under a boundary frame, then writes to its part, which
  // its end takes away.
  void PokeThenPart();
  // Remembers the control, with no link to it, and runs its call under a
  // boundary frame; TouchRememberedLater posts a message whose handling
  // (the system enters it) touches the control remembered.
  void PokeAndRemember();
  static void TouchRememberedLater();
  // Hands Entry to its handler, and goes on with it afterwards.
  void EntryAndGoOn(TSweptEntry* Entry);
  // Hands Entry to its handler, and goes on with it afterwards only when
  // its collection still holds it.
  void EntryThenLookUp(TSweptEntry* Entry);
  // A door of the program's code: a program's override of it runs at its
  // end (ProgramDoor), where it hands Entry.
  virtual void Entered(TSweptEntry* Entry);
  // Calls Entered, and goes on with the control and the entry afterwards.
  void DoorAndGoOn(TSweptEntry* Entry);
  // Calls Entered, and goes on afterwards with what it finds again only:
  // the control while it lives, the entry while its collection holds it.
  void DoorThenLookUp(TSweptEntry* Entry);

 protected:
  void Destroy() override;

 private:
  void Inner();
  HWND FWindow = nullptr;
  int FPartValue = 0;
  int* FPart = &FPartValue;
};

// Two callers of Middle as templates of the library's header, which the
// linker takes from the test's object that instantiates them: one goes on
// with the control, the other ends there.
template <class T>
[[gnu::noinline]] void OuterGoesOnIn(T* Control) {
  Control->Middle();
  ++Control->Count;
}

template <class T>
[[gnu::noinline]] void OuterEndsIn(T* Control) {
  ++Control->Count;
  Control->Middle();
  asm volatile("");  // not a call in tail position: the frame stays
}

// A windowed control whose window's WM_SIZE (which the system sends
// inside SetWindowPos) calls OnSized, its handler's last act.
class TSweptWindow : public TWinControl {
 public:
  using TWinControl::TWinControl;
  TNotifyEvent OnSized;
  int Count = 0;
  // Resizes its window through the system and goes on with the control.
  void ResizeAndGoOn();
  // Runs its call under a boundary frame, then asks for its window.
  void SizedThenWindow();
  // Sends itself a message through its WindowProc, which a program may
  // have replaced (a door), and goes on with the control afterwards.
  void PerformAndGoOn();
  // The same, going on only while the control lives.
  void PerformThenLookUp();

 protected:
  void WndProc(TMessage& Message) override;

 private:
  void Sized();
};

// An object of the program's own, which no component holds, and a part
// of the program's that points to it (as a collection's items point to
// their collection).
class TSweptThing : public TObject {
 public:
  TNotifyEvent OnPoke;
  int Count = 0;
  // A wrong mark: the method goes on after the call.
  void PokeAndGoOn();
};

class TSweptPart : public TObject {
 public:
  explicit TSweptPart(TSweptThing* Owner) : Owner(Owner) {}
  TSweptThing* Owner;
};
