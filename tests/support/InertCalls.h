// What the calls on a destroyed component are made of (tools/inert_calls.py
// writes the calls; tests/base/InertComponentsTest.cpp makes each component,
// frees it where its memory is kept and runs them). Arg<T>(c) makes an
// argument of the parameter type T: a plain value for numbers, enums, text
// and records, a live object of the right class for a pointer or reference
// to one (made for that argument alone, owned by the test's form, so that
// no two calls share one: a call that takes an object and a later one that
// gives it back cannot cancel out), a handler that counts its runs for an
// event. Self<T>(o) passes the destroyed object itself, for a static
// method's parameter of its class. Hook(field, c) puts such a handler on a
// public event of the component before it is freed.
#pragma once

#include <windows.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "base/Object.h"
#include "base/Types.h"
#include "tests/support/FreedMemory.h"

namespace inert_calls {

class TCalls;

// The live object that stands for a parameter of class type Type where
// none can be made from the class itself (one that exists once, such as
// the application, or an abstract class, for which a concrete class
// derived from it is made), or nullptr: InertComponentsTest.cpp.
TObject* MakeLive(const std::type_info& Type, TCalls& Calls);
// An object of the class Type, or of one derived from it, that is no
// TObject and that no plain value makes (a store of settings, a GDI+
// surface), or nullptr: InertComponentsTest.cpp.
void* MakeStandIn(const std::type_info& Type);
// Whether the test makes a component of class Type whose constructor takes
// more than an owner, and one made so (with a live object of what it
// needs besides): InertComponentsTest.cpp.
bool MakesWithMore(const std::type_info& Type);
TComponent* MakeWithMore(const std::type_info& Type, TComponent* Owner);
// The windows of the calling thread: top-level, child and message-only.
int ThreadWindowCount();
// Makes what a part that a getter handed out holds of GDI while it is in
// use (a font's handle, a canvas's device context, a bitmap's picture):
// InertComponentsTest.cpp.
void Realize(TObject* Part);

class TCalls {
 public:
  explicit TCalls(TComponent* Owner) : FOwner(Owner) {}
  TCalls(const TCalls&) = delete;
  TCalls& operator=(const TCalls&) = delete;
  ~TCalls();

  // Runs one call: what it raises is counted (a destroyed component may
  // refuse), nothing else of it is kept.
  template <class F>
  void Call(const char* Name, F&& Body) {
    FCurrent = Name;
    ++FCalls;
    if (Trace()) Trace()(Name);
    const int windows = FWatchWindows ? ThreadWindowCount() - FArgumentWindows : 0;
    try {
      Body();
    } catch (...) {
      ++FRaised;
    }
    if (FWatchWindows && ThreadWindowCount() - FArgumentWindows > windows) FWindowCalls.push_back(Name);
    FCurrent = nullptr;
  }

  // Runs the calls of a part that Getter hands out, when there is one.
  // While hooking (the component lives) it notes the getters that answer
  // a part, and puts the part to use (Realize); one of them that answers
  // none once the component is destroyed is named (a caller that still
  // holds the component would read null).
  template <class G, class P>
  void Part(const char* Name, G&& Getter, void (*Run)(P*, TCalls&)) {
    P* part = nullptr;
    if (FHooking) {
      try {
        part = Getter();
      } catch (...) {
      }
      if (part) {
        FLiveParts.insert(Name);
        Realize(part);
      }
      return;
    }
    Call(Name, [&] { part = Getter(); });
    if (part)
      Run(part, *this);
    else if (FLiveParts.count(Name))
      FPartsGone.push_back(Name);
  }
  // The getters that answered a part while the component lived and none
  // once it was destroyed.
  const std::vector<std::string>& PartsGone() const { return FPartsGone; }

  // A new live object of class C for one argument (nullptr when none can
  // be made), freed when the test ends.
  template <class C>
  C* Live() {
    const int windows = ThreadWindowCount();
    TObject* made = MakeLive(typeid(C), *this);
    if (!made) {
      if constexpr (!std::is_abstract_v<C> && std::is_base_of_v<TComponent, C> &&
                    requires(TComponent* o) { new C(o); }) {
        made = New<C>(FOwner);
      } else if constexpr (!std::is_abstract_v<C> && !std::is_base_of_v<TComponent, C> &&
                           requires { new C(); }) {
        made = New<C>();
      }
    }
    FArgumentWindows += ThreadWindowCount() - windows;
    C* live = dynamic_cast<C*>(made);
    if (!live) std::fprintf(stderr, "no live %s for the calls\n", typeid(C).name());
    if (made && !live) made->Free();
    else if (live && !FLent.count(live)) FMade.push_back(live);
    return live;
  }

  // A live argument that serves another live object (a menu styler its
  // menu) as a program's would: Holds tells whether it still does. A
  // destroyed component takes nothing from a live one.
  void KeepsLink(const char* What, std::function<bool()> Holds) {
    FLinks.push_back({std::string(What) + " in " + (FCurrent ? FCurrent : "?"), std::move(Holds)});
  }
  // The links of live arguments that the calls broke.
  std::vector<std::string> LinksLost() const {
    std::vector<std::string> lost;
    for (const auto& [what, holds] : FLinks)
      if (!holds()) lost.push_back(what);
    return lost;
  }

  TComponent* Owner() const { return FOwner; }
  // Marks a live object that another live object holds and frees (a row
  // of a list): the test does not free it itself.
  void Lend(TObject* Object) { FLent.insert(Object); }
  // The calls put counting handlers on the public events instead of
  // calling the methods.
  bool Hooking() const { return FHooking; }
  void SetHooking(bool Value) { FHooking = Value; }
  void HandlerRan() {
    ++FHandlers;
    if (FCurrent) FHandlerCalls.push_back(FCurrent);
  }
  int Handlers() const { return FHandlers; }
  const std::vector<std::string>& HandlerCalls() const { return FHandlerCalls; }
  void ResetHandlers() {
    FHandlers = 0;
    FHandlerCalls.clear();
  }
  int Calls() const { return FCalls; }
  // Names the calls after which the thread has more windows (those the
  // making of arguments made aside).
  void SetWatchWindows(bool Value) { FWatchWindows = Value; }
  const std::vector<std::string>& WindowCalls() const { return FWindowCalls; }
  int Raised() const { return FRaised; }
  const char* Current() const { return FCurrent; }
  // Windows made by the making of live arguments (not by the calls).
  int WindowsOfArguments() const { return FArgumentWindows; }
  // A memory device context for the parameters that take one.
  HDC MemoryDC();
  // Set by a run that wants each call named before it runs.
  static std::function<void(const char*)>& Trace() {
    static std::function<void(const char*)> trace;
    return trace;
  }

 private:
  TComponent* FOwner;
  std::vector<TObject*> FMade;
  std::set<TObject*> FLent;
  std::vector<std::string> FHandlerCalls;
  std::vector<std::string> FWindowCalls;
  std::set<std::string> FLiveParts;
  std::vector<std::string> FPartsGone;
  std::vector<std::pair<std::string, std::function<bool()>>> FLinks;
  bool FWatchWindows = false;
  const char* FCurrent = nullptr;
  int FHandlers = 0;
  int FCalls = 0;
  int FRaised = 0;
  int FArgumentWindows = 0;
  bool FHooking = false;
  HDC FDC = nullptr;
  HBITMAP FBitmap = nullptr;
  HGDIOBJ FOldBitmap = nullptr;
};

// A handler that counts its run and answers a default value.
template <class R, class... A>
std::function<R(A...)> Counting(TCalls& C, std::function<R(A...)>*) {
  return [&C](A...) -> R {
    C.HandlerRan();
    if constexpr (std::is_void_v<R>) {
      return;
    } else if constexpr (std::is_reference_v<R>) {
      static std::remove_reference_t<R> value{};
      return value;
    } else {
      return R{};
    }
  };
}

template <class T>
struct IsEvent : std::false_type {};
template <class R, class... A>
struct IsEvent<TEvent<R(A...)>> : std::true_type {
  using Function = std::function<R(A...)>;
};
template <class R, class... A>
struct IsEvent<std::function<R(A...)>> : std::true_type {
  using Function = std::function<R(A...)>;
};

// Puts a counting handler on a public event; other public fields stay.
template <class T>
void Hook(T& Field, TCalls& C) {
  using U = std::remove_cv_t<T>;
  if constexpr (IsEvent<U>::value && !std::is_const_v<T>) {
    Field = Counting(C, static_cast<typename IsEvent<U>::Function*>(nullptr));
  }
}

template <class T>
concept WinHandle = std::is_pointer_v<T> && requires(T p) { p->unused; };

template <class T>
struct IsSet : std::false_type {};
template <class E>
struct IsSet<Set<E>> : std::true_type {};

template <class U>
U MakeValue(TCalls& C) {
  if constexpr (std::is_same_v<U, bool>) {
    return true;
  } else if constexpr (std::is_arithmetic_v<U>) {
    return U(1);
  } else if constexpr (std::is_enum_v<U>) {
    return static_cast<U>(1);
  } else if constexpr (std::is_same_v<U, String>) {
    return L"x";
  } else if constexpr (std::is_same_v<U, AnsiString>) {
    return "x";
  } else if constexpr (std::is_same_v<U, const wchar_t*> || std::is_same_v<U, wchar_t*>) {
    static wchar_t text[] = L"x";
    return text;
  } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
    static char text[] = "x";
    return text;
  } else if constexpr (std::is_same_v<U, HDC>) {
    return C.MemoryDC();
  } else if constexpr (WinHandle<U> || std::is_same_v<U, void*> || std::is_same_v<U, const void*> ||
                       std::is_function_v<std::remove_pointer_t<U>>) {
    return nullptr;
  } else if constexpr (std::is_pointer_v<U>) {
    using P = std::remove_cv_t<std::remove_pointer_t<U>>;
    if constexpr (std::is_base_of_v<TObject, P>) {
      return C.template Live<P>();
    } else if constexpr (std::is_abstract_v<P>) {
      return static_cast<P*>(MakeStandIn(typeid(P)));
    } else if constexpr (std::is_default_constructible_v<P> && std::is_copy_assignable_v<P>) {
      static P slot{};
      slot = P{};
      return &slot;
    } else {
      return static_cast<P*>(MakeStandIn(typeid(P)));
    }
  } else if constexpr (IsEvent<U>::value) {
    return Counting(C, static_cast<typename IsEvent<U>::Function*>(nullptr));
  } else if constexpr (IsSet<U>::value) {
    return U{};
  } else if constexpr (std::is_default_constructible_v<U>) {
    return U{};
  } else if constexpr (std::is_constructible_v<U, String>) {
    return U(String(L"x"));
  } else {
    static_assert(sizeof(U) == 0, "no argument for this type");
  }
}

// The destroyed object O itself for a parameter declared as T, a pointer
// or reference to its class or a base.
template <class T, class O>
T Self(O* Object) {
  if constexpr (std::is_pointer_v<T>)
    return static_cast<T>(Object);
  else
    return static_cast<T>(*Object);
}

// The argument for a parameter declared as T.
template <class T>
decltype(auto) Arg(TCalls& C) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_lvalue_reference_v<T> && std::is_base_of_v<TObject, U>) {
    return static_cast<T>(*C.template Live<U>());
  } else if constexpr (std::is_lvalue_reference_v<T> && std::is_abstract_v<U>) {
    return static_cast<T>(*static_cast<U*>(MakeStandIn(typeid(U))));
  } else if constexpr (std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>) {
    static U slot{};
    slot = MakeValue<U>(C);
    return static_cast<T>(slot);
  } else {
    return MakeValue<U>(C);
  }
}

// One component class of the program: its name, whether a program can
// make it (a concrete class with a constructor from an owner), how to
// make one (a TFreedGuarded one), and the calls of its own class and its
// bases.
struct TClass {
  const wchar_t* Name;
  TComponent* (*Make)(TComponent* Owner);
  void (*Run)(TComponent* Object, TCalls& Calls);
  const std::type_info* Type;
  // The class and its bases up to TComponent.
  std::vector<const std::type_info*> Chain;
  // Named in tests/base/inert_uncalled.txt: one per program, not made again.
  bool Unmade;
};

template <class C>
TClass Entry(const wchar_t* Name, void (*Run)(C*, TCalls&), std::vector<const std::type_info*> Chain, bool Unmade) {
  TClass entry{Name, nullptr, nullptr, &typeid(C), std::move(Chain), Unmade};
  if constexpr (!std::is_abstract_v<C> && requires(TComponent* o) { new C(o); }) {
    // On guarded pages, kept once its memory goes: a later touch of it (by
    // what it left linked to live objects) is counted.
    if (!Unmade) entry.Make = [](TComponent* Owner) -> TComponent* { return New<TFreedGuarded<C>>(Owner); };
  } else if constexpr (!std::is_abstract_v<C>) {
    if (!Unmade && MakesWithMore(typeid(C)))
      entry.Make = [](TComponent* Owner) { return MakeWithMore(typeid(C), Owner); };
  }
  static void (*run)(C*, TCalls&) = nullptr;
  run = Run;
  entry.Run = [](TComponent* Object, TCalls& Calls) { run(static_cast<C*>(Object), Calls); };
  return entry;
}

// Every component class that the headers declare.
const std::vector<TClass>& Classes();

}  // namespace inert_calls
