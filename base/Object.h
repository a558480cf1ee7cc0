// The object model: objects that end through Free(), persistent objects that
// copy themselves, and components that own each other, tell each other when
// they are inserted or freed, and load their stored properties in a bracket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "base/SysUtils.h"
#include "base/Types.h"

// Declares the class's own name; ClassName() returns exactly this text.
#define VANTREL_CLASS(Name)                                                   \
 public:                                                                      \
  static const wchar_t* StaticClassName() { return L## #Name; }               \
  String ClassName() const override { return StaticClassName(); }

class TLifeMarks;

namespace dispatch_frames {
// One count, on every thread, of the objects made, in the order they were
// made: an object's mark tells whether it was made since a nested loop
// began.
std::uint64_t NextMark() noexcept;
}  // namespace dispatch_frames

class TObject {
 public:
  TObject() noexcept : FMade(dispatch_frames::NextMark()) {
    if (event_calls::gHooks) event_calls::gHooks->ObjectMade(this);
  }
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() {
    if (event_calls::gHooks) event_calls::gHooks->ObjectGone(this);
  }

  static const wchar_t* StaticClassName() { return L"TObject"; }
  virtual String ClassName() const { return StaticClassName(); }

  // Ends the object: BeforeDestruction, the Destroy chain (most-derived
  // class first, the whole object still alive), then the memory. When
  // Destroy raises, the memory is released all the same and the exception
  // passed on. Once the Destroy chain has finished the object is
  // Destroyed(): gone for everyone, and inert. Its memory goes at once
  // when no library code runs on the thread (no dispatch frame, see
  // below: the library runs the program's code only inside frames); freed
  // while one runs (a window procedure, a boundary, a method run as its
  // object's frame, a nested loop), it stays until the thread is back
  // where no library code is below it, so that whatever code of the
  // library still holds the object stands on valid memory and no new
  // object takes its address meanwhile (code that held it and looks it up
  // again after the program's code ran finds nothing, never the object
  // that code made next). The program's code comes in by many doors (an
  // event's handler, an override of a virtual method, a replaced window
  // procedure, a method passed to Synchronize), and the library's code
  // below any of them may hold what it frees, so every object is kept,
  // component or not, whoever frees it; only a scratch object of the
  // library's own (MarkScratch) that no handler was handed and no
  // TLifeWatch is on goes at once. Destroy gives back every resource of
  // the system, so a kept object holds nothing but memory. The memory
  // stays until:
  // - the GUI thread (the one that runs the message loops): the top of a
  //   message loop with no frame below it: a round of the application's
  //   loop (TApplication::Run, HandleMessage called at depth 0), a
  //   ProcessMessages called outside any handler, the application's end
  //   (dispatch_frames::ReleaseAtLoopTop, ReleaseAll). A nested loop (a
  //   modal dialog's, a menu's, a ProcessMessages inside a handler) gives
  //   back at the top of each of its rounds what was made after it began
  //   (dispatch_frames::TNestedLoop): no code below the loop can hold it.
  //   What was made before stays until the loop has ended and a loop's
  //   top below comes. So a long handler keeps what it frees until it
  //   returns to the loop.
  // - any other thread (it runs no message loop): the end of its
  //   outermost frame; its own code outside frames frees at once.
  // The test programs release at once instead (event_calls::
  // gReleaseAtOnce, base/Types.h), so that any touch of a freed object
  // by the library shows there. Free on a destroyed object does nothing.
  void Free();
  // The Destroy chain has finished (also when it raised): no window is
  // made for the object again, no handler runs with it as the sender,
  // messages to it (Perform, its window procedure) and the methods run as
  // its own frame (InOwnFrame) do nothing, and no resource of the system
  // is made for it again (a canvas makes no device context, a font no
  // handle).
  bool Destroyed() const noexcept { return FDestroyed; }
  // The object's mark in the order of makings (dispatch_frames::NextMark).
  std::uint64_t Made() const noexcept { return FMade; }
  // Marks an object that the library made for its own use only (a bitmap
  // to measure on, a list to sort in): nothing but the code that made it
  // holds it, so freed while library code runs it goes at once unless it
  // was handed to a handler meanwhile (HandedOut) or a watch is on it.
  // Every other object keeps its memory until the next release point
  // (Free). NewScratch makes one, as soon as it is made: its making ran no
  // program's code (its class is the library's own, and nobody held it to
  // give it a handler), whatever doors its constructor passed.
  void MarkScratch() noexcept {
    FScratch = true;
    FHandedOut = false;
  }
  bool IsScratch() const noexcept { return FScratch; }
  // The object was an argument of an event's call: a handler may hold it.
  bool HandedOut() const noexcept { return FHandedOut; }
  // Ends an object that another holds as a part of its own (a canvas's
  // font, pen and brush, a control's font), from the holder's Destroy:
  // the part's Destroy chain runs now, as in Free, so that it gives back
  // what it holds of the system, and it is Destroyed() and inert from
  // then on, while its memory stays with the holder, whose Free of it
  // (TOwned's end) releases it. A holder whose memory is kept so hands out
  // parts that hold nothing.
  void EndAsPart();

  // Message dispatch: classes that handle messages override Dispatch and pass
  // what they do not handle to their base; the root hands it to
  // DefaultHandler.
  VANTREL_LAST_ACT virtual void Dispatch(TMessage& Message) { DefaultHandler(Message); }
  virtual void DefaultHandler(TMessage& Message) {}

  // Runs once the most-derived constructor has finished, when the object is
  // made through New<T>(...). Work that must see the whole object (starting a
  // thread) goes here, never into a base constructor.
  virtual void AfterConstruction() {}

 protected:
  VANTREL_OWN_FRAME virtual void BeforeDestruction() {}
  // Runs when the memory of a freed object goes (at once, or at the
  // thread's release point), the object still whole: for what must reach
  // others through its most-derived class (a component's partners hear of
  // it here). The destructors run right after.
  virtual void BeforeRelease() noexcept {}
  // True for an object that cannot end at the moment Free is called (a
  // thread freed from inside its own synchronized call): it has arranged
  // to end later by itself, and Free does nothing more.
  virtual bool FreeLater() { return false; }
  // Cleanup that needs the whole object (unhooking, notifying, freeing owned
  // objects) and gives back every resource of the system it holds (GDI
  // objects, device contexts, windows, handles, registrations in others'
  // lists): a destroyed object whose memory is kept holds nothing but
  // memory. Overrides call their base last.
  VANTREL_LAST_ACT virtual void Destroy() { FChainEnded = true; }
  // For the destructor of a class whose Destroy gives back resources: an
  // object that ends without Free (one on the stack or held by value,
  // which ends with its scope; one whose constructor failed) or whose
  // Destroy chain raised runs its class's part of Destroy here. ClassDestroy
  // calls the class's own Destroy qualified, e.g. [this] {
  // TBitmap::Destroy(); }; it runs unless the chain reached TObject's
  // Destroy already, so each part is written to run again harmlessly.
  // What it raises goes to ReportLostException: a destructor never throws.
  // (TComponent has its own, for the components' teardown.)
  template <class F>
  void DestroyFromDestructor(F&& ClassDestroy) noexcept {
    RunFromDestructor(FChainEnded, ClassDestroy);
  }
  // Runs ClassDestroy unless Ran; what it raises goes to
  // ReportLostException.
  template <class F>
  void RunFromDestructor(bool Ran, F& ClassDestroy) noexcept {
    if (Ran) return;
    try {
      ClassDestroy();
    } catch (...) {
      ReportLostFromDestructor();
    }
  }
  void ReportLostFromDestructor() noexcept;

 private:
  // Deletes the object, or leaves that to the thread's next release point
  // (see Free).
  void ReleaseMemory();
  friend class TLifeMarks;
  friend void ReleaseNow(TObject* Object) noexcept;
  // The object's life marks (TLifeMarks below), for the objects that have
  // them: the watches on the object keep its memory after a Free.
  TLifeMarks* FLifeMarks = nullptr;
  const std::uint64_t FMade;
  bool FDestroyed = false;
  // The Destroy chain reached TObject's Destroy.
  bool FChainEnded = false;
  // Ended by EndAsPart: its holder's Free releases the memory.
  bool FEndedAsPart = false;
  // Made by the library for its own use only (MarkScratch), and whether
  // it was handed to a handler since.
  bool FScratch = false;
  bool FHandedOut = false;
  friend void event_calls::MarkHanded(const TObject* Object) noexcept;

 public:
  // A TLifeWatch is on the object: code that runs its handlers waits to
  // learn whether it ended.
  bool Watched() const noexcept;
};

// Makes a T and calls its AfterConstruction; when that throws, the object is
// freed and the exception passed on.
template <class T, class... Args>
T* New(Args&&... args) {
  T* p = new T(std::forward<Args>(args)...);
  try {
    p->AfterConstruction();
  } catch (...) {
    static_cast<TObject*>(p)->Free();
    throw;
  }
  return p;
}

// Makes a T for the library's own use only (TObject::MarkScratch).
template <class T, class... Args>
T* NewScratch(Args&&... args) {
  T* p = New<T>(std::forward<Args>(args)...);
  static_cast<TObject*>(p)->MarkScratch();
  return p;
}

// An owned member: frees its object through Free when it is replaced or
// goes out of scope, and reads as a plain pointer meanwhile.
template <class T>
class TOwned {
 public:
  TOwned() = default;
  explicit TOwned(T* p) : FPtr(p) {}
  TOwned(const TOwned&) = delete;
  TOwned& operator=(const TOwned&) = delete;
  ~TOwned() { Reset(); }
  TOwned& operator=(T* p) {
    Reset(p);
    return *this;
  }
  operator T*() const { return FPtr; }
  T* operator->() const { return FPtr; }
  T* Get() const { return FPtr; }
  void Reset(T* p = nullptr) {
    T* old = FPtr;
    FPtr = p;
    if (old && old != p) static_cast<TObject*>(old)->Free();
  }

 private:
  T* FPtr = nullptr;
};

// Where an exception that cannot be passed on is reported: one raised while
// a destructor cleans up after a failed constructor. The GUI layer points it
// at the application's handler; without one it is dropped.
extern void (*ReportLostException)(TObject* Sender);

template <class T>
inline void FreeAndNil(T*& p) {
  T* q = p;
  p = nullptr;
  if (q) static_cast<TObject*>(q)->Free();
}

inline void FreeObject(TObject* p) {
  if (p) p->Free();
}

template <class T>
inline T* As(TObject* o) { return dynamic_cast<T*>(o); }
template <class T>
inline bool Is(const TObject* o) { return dynamic_cast<const T*>(o) != nullptr; }
// Asks an object for an interface (an abstract class it implements);
// nothing is reference-counted.
template <class I>
inline bool Supports(TObject* o, I*& out) {
  out = dynamic_cast<I*>(o);
  return out != nullptr;
}

class TPersistent : public TObject {
  VANTREL_CLASS(TPersistent)
 public:
  // Copies Source into this object: the default asks Source to AssignTo it,
  // which raises EConvertError when nobody knows how.
  VANTREL_LAST_ACT virtual void Assign(TPersistent* Source);
  virtual TPersistent* GetOwner() { return nullptr; }

 protected:
  virtual void AssignTo(TPersistent* Dest);
  void AssignError(TPersistent* Source);
};

enum class TComponentStateItem {
  csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor, csUpdating,
  csFixups, csFreeNotification, csInline, csDesignInstance
};
using TComponentState = Set<TComponentStateItem>;

enum class TComponentStyleItem { csInheritable, csCheckPropAvail, csSubComponent, csTransient };
using TComponentStyle = Set<TComponentStyleItem>;

enum class TOperation { opInsert, opRemove };

class TComponent;

// Watches a component across a nested message loop run on its behalf (a
// menu, a modal form) that may free it: once its freeing has begun,
// Freed() is true and the code after the loop leaves it alone. A watch
// lives on the stack of the code that waits; the component tells its
// watches when its freeing begins (its owner's freeing included).
class TFreeWatch {
 public:
  explicit TFreeWatch(TComponent* Component);
  ~TFreeWatch();
  TFreeWatch(const TFreeWatch&) = delete;
  TFreeWatch& operator=(const TFreeWatch&) = delete;
  bool Freed() const { return FComponent == nullptr; }
  // The component, or nullptr once its freeing has begun.
  TComponent* Component() const { return FComponent; }

 private:
  friend class TComponent;
  TComponent* FComponent;
};

// Watches an object that is no component (a string list, a picture)
// across a call of its handlers that may free it: the object holds a
// TLifeMarks member, made with the object and naming it (FLife{this}),
// whose end tells every watch on the object. A watch lives on the stack of
// the code that calls the handler; Gone() is true once the object ended:
// its Destroy chain finished, whichever way its memory goes afterwards
// (at once, or kept a while, see TObject::Free); for a watch made after
// that (the object's destructor at work), once its memory went. The code
// leaves the object alone then. An object that a watch is on when it is
// freed keeps its memory as long as any object does (TObject::Free).
class TLifeWatch;
class TLifeMarks {
 public:
  // Object: the object whose member the marks are (no marks without one).
  explicit TLifeMarks(TObject* Object) noexcept : FObject(Object), FNextOfObject(Object->FLifeMarks) {
    Object->FLifeMarks = this;
  }
  TLifeMarks(const TLifeMarks&) = delete;
  TLifeMarks& operator=(const TLifeMarks&) = delete;
  ~TLifeMarks();

 private:
  friend class TLifeWatch;
  friend class TObject;
  TObject* FObject;
  // Another member's marks of the same object.
  TLifeMarks* FNextOfObject;
  TLifeWatch* FFirst = nullptr;
};

class TLifeWatch {
 public:
  // Made out of line: seen inline, the compiler takes the watch for a
  // local left linked into the object, not knowing its end unlinks it.
  explicit TLifeWatch(TLifeMarks& Marks) noexcept;
  ~TLifeWatch() {
    if (!FMarks) return;
    for (TLifeWatch** p = &FMarks->FFirst; *p; p = &(*p)->FNext)
      if (*p == this) {
        *p = FNext;
        break;
      }
  }
  TLifeWatch(const TLifeWatch&) = delete;
  TLifeWatch& operator=(const TLifeWatch&) = delete;
  bool Gone() const { return FMarks == nullptr || (!FEndedBefore && FMarks->FObject->Destroyed()); }

 private:
  friend class TLifeMarks;
  TLifeMarks* FMarks;
  TLifeWatch* FNext;
  // The object's Destroy chain had finished when the watch was made (its
  // destructor's own work, a collection freeing its items): only the end
  // of its memory counts.
  bool FEndedBefore;
};

inline TLifeMarks::~TLifeMarks() {
  for (TLifeWatch* w = FFirst; w; w = w->FNext) w->FMarks = nullptr;
  // The object's members end before the object: it forgets these marks.
  for (TLifeMarks** p = &FObject->FLifeMarks; *p; p = &(*p)->FNextOfObject)
    if (*p == this) {
      *p = FNextOfObject;
      break;
    }
}

inline bool TObject::Watched() const noexcept {
  for (const TLifeMarks* m = FLifeMarks; m; m = m->FNextOfObject)
    if (m->FFirst) return true;
  return false;
}

class TComponent : public TPersistent {
  VANTREL_CLASS(TComponent)
 public:
  VANTREL_LAST_ACT explicit TComponent(TComponent* AOwner);

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const;
  int ComponentIndex() const;
  TComponent* FindComponent(const String& AName) const;

  const String& Name() const { return FName; }
  VANTREL_LAST_ACT virtual void SetName(const String& NewName);
  intptr_t Tag() const { return FTag; }
  void SetTag(intptr_t Value) { FTag = Value; }

  TComponentState ComponentState() const { return FComponentState; }
  bool IsLoading() const { return FComponentState.Contains(TComponentStateItem::csLoading); }
  bool IsDestroying() const { return FComponentState.Contains(TComponentStateItem::csDestroying); }
  bool IsDesigning() const { return FComponentState.Contains(TComponentStateItem::csDesigning); }
  // Free has been called on this component itself (not only on its owner):
  // its teardown runs, and nobody frees it again.
  bool FreeBegun() const { return FFreeBegun; }
  TComponentStyle ComponentStyle() const { return FComponentStyle; }
  void SetSubComponent(bool IsSubComponent);
  // Tests use this to reach the design-time branches; the product never sets it.
  void SetDesigning(bool Value, bool SetChildren = true);

  VANTREL_OWN_FRAME void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  void DestroyComponents();
  // Marks this component and everything it owns as being destroyed.
  void Destroying();

  // Links this component and AComponent: whichever is freed first tells the
  // other through Notification(..., opRemove). A link made after the
  // freeing of one of them told its partners (it is destroyed, its memory
  // kept a while, TObject::Free) is told when that memory goes.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // The loading bracket of a form or frame built in code: between the two
  // calls, this component and every component it creates are csLoading and
  // csReading; EndLoading calls Loaded on this component, then on the others
  // in creation order.
  void BeginLoading();
  VANTREL_OWN_FRAME virtual void EndLoading();

  TPersistent* GetOwner() override { return FOwner; }
  // The component that holds this one besides its owner and frees it with
  // itself (a control's parent, a menu item's parent item or menu), or
  // nullptr.
  virtual TComponent* GetParentComponent() const { return nullptr; }

  // Called when a component is inserted into or removed from the owner, or a
  // free-notification partner is freed. The default passes it on to every
  // owned component.
  VANTREL_OWN_FRAME virtual void Notification(TComponent* AComponent, TOperation Operation);
  // Called once the stored properties are in; clears csLoading.
  VANTREL_FRAME_ONLY virtual void Loaded();

 protected:
  // Only memory goes here; the work of ending is Destroy's. A component whose
  // constructor failed runs TComponent's part of Destroy here: it frees what
  // it owns, leaves its owner and partners, and ends its loading bracket.
  ~TComponent() override;
  // For destructors of classes whose Destroy does lifetime work: when the
  // Destroy chain never ran (a constructor failed, or a Destroy override
  // raised), runs ClassDestroy, which calls the class's own Destroy
  // qualified, e.g. [this] { TWinControl::Destroy(); }. What it raises goes
  // to ReportLostException: a destructor never throws.
  template <class F>
  void DestroyFromDestructor(F&& ClassDestroy) noexcept {
    RunFromDestructor(FDestroyRan, ClassDestroy);
  }
  // True once Destroy has reached TComponent.
  bool DestroyRan() const { return FDestroyRan; }
  VANTREL_OWN_FRAME void BeforeDestruction() override;
  void Destroy() override;
  void SetComponentStateItem(TComponentStateItem Item, bool On);
  virtual void ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName);

 private:
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);

  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  String FName;
  intptr_t FTag = 0;
  TComponentState FComponentState;
  TComponentStyle FComponentStyle{TComponentStyleItem::csInheritable};
  std::vector<TComponent*> FLoading;  // components created inside this one's loading bracket
  TComponent* FPrevLoadingRoot = nullptr;
  bool FDestroyRan = false;
  bool FFreeBegun = false;
  std::vector<TFreeWatch*> FWatches;
  friend class TFreeWatch;
  // Tells the watches that the freeing has begun.
  void ReleaseWatches() noexcept;

 protected:
  // Tells every partner still linked that this component went, unlinked
  // first, so that it keeps no reference to it.
  void BeforeRelease() noexcept override;
};

bool IsValidIdent(const String& Ident);

// Dispatch frames. Each entry into a control's message handling (its
// window procedure, Perform, a parent handing a mouse message to a graphic
// child, the pointer's enter and leave, a parent's reflection of a
// notification) runs as a frame naming the control, on a per-thread stack;
// other window procedures and hooks of ours (timers, the application's
// and the popup menus' windows, served worker calls) run as boundary
// frames that name no control. An event's call counts as a handler running
// on the innermost frame (TEventCall, base/Types.h).
//
// When a control's handler frees the control, or its owner or a parent,
// the code of the control must not go on: at the next resume point (an
// event's handler returned, the platform's window procedure returned, a
// nested loop run by the control's own code ended, a Perform returned)
// the innermost frame, when it names a control whose freeing began while
// it ran and no handler runs on it, is ended by EControlFreed, which only
// that frame catches. The unwinding so never crosses the platform's code
// or a user's handler. In the program the freed control's memory stays
// at least until its last frame ends (TObject::Free: until the thread's
// next release point), and code that still reaches it afterwards finds it
// Destroyed() and inert; the test programs release it at once, and the
// frames that name it remember that it went, so that code of the library
// that goes on with it there is seen. A frame made for a control that
// was already being freed (the messages of its own teardown) is never
// ended so, and no frame is ended while an object's Destroy chain, begun
// after the frame, still runs.
//
// The rule for every component's code:
// - A frame covers its own control's code, and that of the components
//   freed with the control's freeing (its owner's and parents' code), as
//   long as no handler runs on it: code that a user's handler calls
//   (a setter, Close, a selection change of another control or of the
//   same one) is not covered by the frame the handler runs on.
// - So every call of a component's event that goes on with the component
//   afterwards runs where the innermost frame covers the component: inside
//   its message handling, or in a method run as a frame of its own
//   (InOwnFrame below), which returns at once when that says a handler
//   freed it. Every other call is its method's last act (TEvent::AsLastAct:
//   nothing of the component, its owner or its form is touched after it).
//   The test programs check each call (event_calls below).
// - A method run as a frame of its own binds its callers as a last act
//   does: InOwnFrame's stop ends the caller's frame only when that frame
//   names the freed component, so a caller outside such a frame goes no
//   further with the component (VANTREL_OWN_FRAME, base/Types.h).
// - A hook, timer procedure or other callback of the platform that runs a
//   handler is a boundary that hands every exception to the application
//   (RunForPlatform, base/Forms.h); a control's code there runs as its
//   frame.
// - A TFreeWatch lets the code that holds it leave a freed component
//   alone, but tells its caller nothing: a method of the component's own
//   that learns of the free so must still end its caller's frame, which
//   InOwnFrame does.
// - A clean-up on the way out (a flag, a count, a state put back, a
//   handle released) leaves a freed component alone and puts back the
//   state of every component that lives, also while EControlFreed
//   unwinds for another one: TRestoreWhileAlive and WithFlagSet below. A
//   catch (...) passes EControlFreed on first, and a clean-up object holds
//   what it releases (a handle, a DC), never a control that may be freed.

// Ends the dispatch frame of a control freed by its handler; ignored by
// TApplication::HandleException.
class EControlFreed : public Exception {
 public:
  explicit EControlFreed(std::ptrdiff_t Frame) : Exception(L""), FFrame(Frame) {}
  String ClassName() const override { return L"EControlFreed"; }
  std::ptrdiff_t Frame() const { return FFrame; }

 private:
  std::ptrdiff_t FFrame;
};

namespace dispatch_frames {

// Starts a frame naming Control (nullptr: a boundary); returns its place.
// Own marks a method of the control's own run as its frame (InOwnFrame).
std::ptrdiff_t Push(TComponent* Control, bool Own = false);
// Ends the frame at Place, the innermost. On a thread that runs no
// message loop, the end of its outermost frame releases the memory of the
// objects freed meanwhile. True while the control's memory is still there.
bool Pop(std::ptrdiff_t Place) noexcept;
// The resume check of the innermost frame (see above): raises
// EControlFreed aimed at it, or returns.
void Resume();
// Keeps the memory of Object, whose Destroy chain has finished, until the
// thread's next release point (TObject::Free); false when it is to go now:
// no frame runs on the thread, Object is a scratch object of the library's own that no handler was handed and no
// watch is on (TObject::MarkScratch), or the memory of freed objects goes
// at once (event_calls::gReleaseAtOnce: the frames that name Object
// remember that it went).
bool ReleaseLater(TObject* Object);
// A message loop's top (the application's loop, ProcessMessages, a nested
// loop's round): when no frame runs on the thread, the memory kept for it
// is released; at the top of a nested loop's round (TNestedLoop, at the
// depth the loop began at), the memory of the objects made since the loop
// began.
void ReleaseAtLoopTop() noexcept;
// The application's end: the memory kept for this thread is released.
void ReleaseAll() noexcept;
// The freed objects whose memory this thread keeps (tests).
std::size_t KeptCount();
// Whether the memory of Object, freed on this thread, is kept (its
// address is only compared).
bool Kept(const TObject* Object);
// The frames on this thread's stack (tests).
std::ptrdiff_t Depth();
// What the innermost frame of this thread is (the test programs' check of
// event calls): Exists is false when none runs.
struct TFrameView {
  bool Exists = false;
  TComponent* Control = nullptr;  // nullptr: a boundary
  int Handlers = 0;               // event handlers running on it
  bool BornDying = false;         // its control was being freed already
  bool Own = false;               // a method of the control's own
  bool FreeRunning = false;       // a Free begun after the frame runs
  bool Released = false;          // its control's memory is gone (Control dangles)
};
TFrameView Innermost();

// A nested message loop while it runs (a modal dialog's, a menu's, a
// ProcessMessages inside a handler), made where the loop begins, at the
// depth its rounds' tops come at: the memory of what was made since and
// freed goes at those tops (ReleaseAtLoopTop), since no code below the
// loop can have held it. A loop that the system runs (a menu's, a message
// box's) is told its rounds by the system's message filter (SystemLoop).
class TNestedLoop {
 public:
  explicit TNestedLoop(bool SystemLoop = false);
  ~TNestedLoop();
  TNestedLoop(const TNestedLoop&) = delete;
  TNestedLoop& operator=(const TNestedLoop&) = delete;

 private:
  void* FFilter = nullptr;  // the message filter's hook, for a system loop
};

// Counts the Free calls running on this thread.
class TFreeing {
 public:
  TFreeing() noexcept;
  ~TFreeing();
  TFreeing(const TFreeing&) = delete;
  TFreeing& operator=(const TFreeing&) = delete;
};

}  // namespace dispatch_frames

namespace dispatch_frames {
template <class F>
bool InFrame(TComponent* Control, bool Own, F&& Body) {
  std::ptrdiff_t place = Push(Control, Own);
  try {
    Body();
  } catch (const EControlFreed& e) {
    if (e.Frame() != place) {
      Pop(place);
      throw;
    }
  } catch (...) {
    Pop(place);
    throw;
  }
  return Pop(place);
}
}  // namespace dispatch_frames

// Runs Body as a dispatch frame of Control: a control freed by a handler
// of Body ends there (EControlFreed). Returns whether Control's memory is
// still there (see Pop): true also for a control that a handler freed
// while its memory is kept, so the answer never says that Control lives.
// Code after it runs outside that frame and binds its callers as
// InOwnFrame's does (VANTREL_OWN_FRAME).
template <class F>
VANTREL_OWN_FRAME bool InDispatchFrame(TComponent* Control, F&& Body) {
  return dispatch_frames::InFrame(Control, false, std::forward<F>(Body));
}

// Runs Body, a method of Component's own that runs handlers or a nested
// loop and then goes on (a modal loop, a popup, a sort, a setter that sends
// to its window), as a frame of Component. When a handler frees Component,
// its owner or a parent, Body ends at the next resume point, nothing of
// Component is touched after, and the caller's own frame resumes in turn.
// Returns true when Body ran to its end and Component lives; on false
// (freed, also when no resume point came after the free), the caller
// returns at once without touching Component. The census checks every
// call (VANTREL_OWN_FRAME).
template <class F>
VANTREL_OWN_FRAME bool InOwnFrame(TComponent* Component, F&& Body) {
  // A destroyed component (its memory kept a while, TObject::Free) runs
  // nothing more.
  if (Component->Destroyed()) {
    dispatch_frames::Resume();
    return false;
  }
  // A component already being freed (its owner's teardown runs) is freed
  // by its body only when its own Free begins meanwhile.
  const bool dying = Component->IsDestroying();
  const bool freeBegun = Component->FreeBegun();
  bool ended = false;
  const bool alive = dispatch_frames::InFrame(Component, true, [&] {
    Body();
    ended = true;
  });
  if (ended && alive && (dying ? Component->FreeBegun() == freeBegun : !Component->IsDestroying())) return true;
  dispatch_frames::Resume();
  return false;
}

// Puts back a component's state when the scope ends, on every way out,
// while the component lives; a component whose freeing has begun (a
// handler freed it, its owner or a parent) is left alone. For the
// clean-ups of a method that runs handlers: the state of a live control
// goes back also while EControlFreed unwinds for another one. With no
// component the state always goes back.
template <class F>
class TRestoreWhileAlive {
 public:
  TRestoreWhileAlive(TComponent* Component, F Restore)
      : FWatch(Component), FWatched(Component != nullptr), FRestore(std::move(Restore)) {}
  ~TRestoreWhileAlive() {
    if (!FWatched || !FWatch.Freed()) FRestore();
  }
  TRestoreWhileAlive(const TRestoreWhileAlive&) = delete;
  TRestoreWhileAlive& operator=(const TRestoreWhileAlive&) = delete;

 private:
  TFreeWatch FWatch;
  bool FWatched;
  F FRestore;
};

// Runs Action, then Finish on every way out while Lives() says what
// Finish touches is there. On the way out of an exception, what Finish
// raises is dropped.
template <class L, class A, class F>
void WithFinishWhile(L&& Lives, A&& Action, F&& Finish) {
  try {
    Action();
  } catch (...) {
    if (Lives()) {
      try {
        Finish();
      } catch (...) {
      }
    }
    throw;
  }
  if (Lives()) Finish();
}

// Runs Action, then Finish (an update's end, a state put back that may run
// code of its own) on every way out while Component lives (with no
// Component: on every way out). On the way out of an exception, what
// Finish raises is dropped: the exception that ends Action goes on,
// EControlFreed on its way to its frame included.
template <class A, class F>
void WithFinish(TComponent* Component, A&& Action, F&& Finish) {
  TFreeWatch watch(Component);
  WithFinishWhile([&] { return !Component || !watch.Freed(); }, std::forward<A>(Action), std::forward<F>(Finish));
}

// Runs Action with Flag (a field of Component's) set, and puts its old
// value back on every way out while Component lives.
template <class F>
void WithFlagSet(TComponent* Component, bool& Flag, F&& Action) {
  const bool old = Flag;
  Flag = true;
  TRestoreWhileAlive restore(Component, [&Flag, old] { Flag = old; });
  Action();
}

// The component that owns Object: Object itself, or the first component
// its GetOwner chain leads to (a control's lines, a list view's items);
// nullptr for none.
TComponent* OwningComponent(TPersistent* Object);

// A boundary frame for the time of its life: a window procedure, hook or
// callback that the platform calls, where no control's code may be ended.
class TDispatchBoundary {
 public:
  TDispatchBoundary() : FPlace(dispatch_frames::Push(nullptr)) {}
  ~TDispatchBoundary() { dispatch_frames::Pop(FPlace); }
  TDispatchBoundary(const TDispatchBoundary&) = delete;
  TDispatchBoundary& operator=(const TDispatchBoundary&) = delete;

 private:
  std::ptrdiff_t FPlace;
};

