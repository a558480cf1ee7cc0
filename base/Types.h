// Fundamental types shared by every layer: text, geometry, colours, sets,
// window messages and the event signatures.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <source_location>
#include <string>
#include <type_traits>
#include <utility>

// User-interface text, names and paths: UTF-16.
using String = std::wstring;
// Byte strings (wire data, ANSI files): the system ANSI code page unless a
// caller names another.
using AnsiString = std::string;

using TColor = int32_t;  // 0x00BBGGRR; system colours 0xFF0000nn

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;

constexpr TColor SystemColor(int index) { return static_cast<TColor>(0xFF000000u | static_cast<uint32_t>(index)); }
constexpr TColor clScrollBar = SystemColor(COLOR_SCROLLBAR);
constexpr TColor clBackground = SystemColor(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = SystemColor(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = SystemColor(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = SystemColor(COLOR_MENU);
constexpr TColor clWindow = SystemColor(COLOR_WINDOW);
constexpr TColor clWindowFrame = SystemColor(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = SystemColor(COLOR_MENUTEXT);
constexpr TColor clWindowText = SystemColor(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = SystemColor(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = SystemColor(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = SystemColor(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = SystemColor(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = SystemColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = SystemColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = SystemColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow = SystemColor(COLOR_BTNSHADOW);
constexpr TColor clGrayText = SystemColor(COLOR_GRAYTEXT);
constexpr TColor clBtnText = SystemColor(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = SystemColor(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = SystemColor(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = SystemColor(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = SystemColor(COLOR_3DLIGHT);
constexpr TColor clInfoText = SystemColor(COLOR_INFOTEXT);
constexpr TColor clInfoBk = SystemColor(COLOR_INFOBK);
constexpr TColor clHotLight = SystemColor(COLOR_HOTLIGHT);
constexpr TColor clGradientActiveCaption = SystemColor(COLOR_GRADIENTACTIVECAPTION);
constexpr TColor clGradientInactiveCaption = SystemColor(COLOR_GRADIENTINACTIVECAPTION);
constexpr TColor clMenuHighlight = SystemColor(COLOR_MENUHILIGHT);
constexpr TColor clMenuBar = SystemColor(COLOR_MENUBAR);

// Geometry: the platform's records with constructors and helpers, so that
// their addresses go to Win32 unchanged.
struct TPoint : POINT {
  TPoint() : POINT{0, 0} {}
  TPoint(LONG ax, LONG ay) : POINT{ax, ay} {}
  TPoint(const POINT& p) : POINT(p) {}
  bool operator==(const TPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const TPoint& o) const { return !(*this == o); }
};

struct TSize : SIZE {
  TSize() : SIZE{0, 0} {}
  TSize(LONG w, LONG h) : SIZE{w, h} {}
  TSize(const SIZE& s) : SIZE(s) {}
  bool operator==(const TSize& o) const { return cx == o.cx && cy == o.cy; }
};

struct TRect : RECT {
  TRect() : RECT{0, 0, 0, 0} {}
  TRect(LONG l, LONG t, LONG r, LONG b) : RECT{l, t, r, b} {}
  TRect(const RECT& r) : RECT(r) {}
  LONG Width() const { return right - left; }
  LONG Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(const POINT& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  TPoint TopLeft() const { return TPoint(left, top); }
  TPoint BottomRight() const { return TPoint(right, bottom); }
  void Offset(LONG dx, LONG dy) { left += dx; right += dx; top += dy; bottom += dy; }
  void Inflate(LONG dx, LONG dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
  bool operator==(const TRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const TRect& o) const { return !(*this == o); }
};

inline TRect Rect(LONG l, LONG t, LONG r, LONG b) { return TRect(l, t, r, b); }
inline TRect Bounds(LONG l, LONG t, LONG w, LONG h) { return TRect(l, t, l + w, t + h); }
inline TPoint Point(LONG x, LONG y) { return TPoint(x, y); }

// A small set of enumeration values (up to 64), for the state and style
// sets of components and controls.
template <class E>
class Set {
 public:
  constexpr Set() = default;
  constexpr Set(std::initializer_list<E> items) {
    for (E e : items) bits_ |= Bit(e);
  }
  constexpr bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
  constexpr Set& Include(E e) { bits_ |= Bit(e); return *this; }
  constexpr Set& Exclude(E e) { bits_ &= ~Bit(e); return *this; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr uint64_t Bits() const { return bits_; }
  static constexpr Set FromBits(uint64_t b) { Set s; s.bits_ = b; return s; }
  constexpr Set operator+(Set o) const { return FromBits(bits_ | o.bits_); }
  constexpr Set operator-(Set o) const { return FromBits(bits_ & ~o.bits_); }
  constexpr Set operator*(Set o) const { return FromBits(bits_ & o.bits_); }
  constexpr Set& operator+=(Set o) { bits_ |= o.bits_; return *this; }
  constexpr Set& operator-=(Set o) { bits_ &= ~o.bits_; return *this; }
  constexpr bool operator==(const Set& o) const { return bits_ == o.bits_; }
  constexpr bool operator!=(const Set& o) const { return bits_ != o.bits_; }

 private:
  static constexpr uint64_t Bit(E e) { return uint64_t(1) << static_cast<unsigned>(e); }
  uint64_t bits_ = 0;
};

// A window message as the controls see it: the handler stores its answer
// in Result.
struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
  WORD WParamLo() const { return LOWORD(WParam); }
  WORD WParamHi() const { return HIWORD(WParam); }
  WORD LParamLo() const { return LOWORD(LParam); }
  WORD LParamHi() const { return HIWORD(LParam); }
};

class TObject;

// The list of event calls (tools/event_calls.py) builds with
// VANTREL_EVENT_CENSUS: the compiler then names every call's place.
//
// VANTREL_LAST_ACT marks the first declaration of a method (or function)
// whose last act is an event's call (TEvent::AsLastAct) or a call of
// another method so marked: after it, nothing of the component, its owner
// or its form is touched, and so must nothing be after each of its calls,
// unless the caller runs it as a frame of the component, stops on a free,
// runs it inside a run of setters, or is the object's own constructor. In
// the census the compiler names every call of it, and tools/last_acts.py
// proves each one so (the test last_acts).
//
// VANTREL_FRAME_ONLY marks a method that runs only as a frame of its
// object (inside an InOwnFrame or InDispatchFrame of it, or its message
// handling): the census names every call of it, and the check proves each
// one so; its own calls of its object's methods are then covered.
//
// VANTREL_OWN_FRAME marks the first declaration of a frame method: one that
// runs its body as a frame of its own object (InOwnFrame(this, ...), or of
// the component whose part its object is), or whose last act is a call of
// another such method on its object, and every virtual method that one of
// them overrides. InOwnFrame itself carries it. When a handler inside
// frees the object, the frame ends and InOwnFrame answers false: the
// caller's frame ends too only when it names the freed object, so a caller
// that runs no frame of the object must not go on with it, as after a last
// act. In the census the compiler names every call of InOwnFrame and of a
// frame method, and tools/last_acts.py proves each one (the code after an
// InOwnFrame in the frame method itself included).
#ifdef VANTREL_EVENT_CENSUS
#define VANTREL_EVENT_CALL_SITE [[deprecated("vantrel-event-call")]]
#define VANTREL_EVENT_LAST_ACT_SITE [[deprecated("vantrel-event-last-act")]]
#define VANTREL_LAST_ACT [[deprecated("vantrel-last-act")]]
#define VANTREL_FRAME_ONLY [[deprecated("vantrel-frame-only")]]
#define VANTREL_OWN_FRAME [[deprecated("vantrel-own-frame")]]
#else
#define VANTREL_EVENT_CALL_SITE
#define VANTREL_EVENT_LAST_ACT_SITE
#define VANTREL_LAST_ACT
#define VANTREL_FRAME_ONLY
#define VANTREL_OWN_FRAME
#endif

// What the test programs hook into the object model: their check of event
// calls, and the sweep that frees at one event call (tests/support). The
// program runs without them; each place tests one pointer.
namespace event_calls {
struct THooks {
  // An object began (its TObject part is made) or ends (its memory goes).
  void (*ObjectMade)(TObject* Object) noexcept;
  void (*ObjectGone)(TObject* Object) noexcept;
  // An event's handler is about to run.
  void (*Called)(const void* Event, const std::source_location& Site, bool LastAct) noexcept;
  // The handler returned, still counted as running: what its last
  // statement might do, before the dispatch resumes.
  void (*Returned)(const void* Event, const std::source_location& Site);
  // An object's Free began.
  void (*FreeBegun)(TObject* Object) noexcept;
  // The library refused What for Object, which is destroyed while its
  // memory is kept (base/Object.h): a handler whose sender it is, a window
  // for it. Nothing of the library should ask for either.
  void (*Refused)(const TObject* Object, const char* What) noexcept;
  // The memory kept for freed objects goes back (Begins, with the count of
  // objects), or has gone (the count is 0): the objects' ends come between.
  void (*Returning)(bool Begins, std::size_t Objects) noexcept;
  // Right after Called: the handler is handed Objects, its arguments in
  // order (an object, or nullptr for an argument that is none), the
  // sender included; Count of them; and Integers (nullptr: none), the
  // value of each argument of an integral type (0 for any other). The
  // sweep frees an item among them (an object of a collection or a list,
  // or the item at an index that an event hands: tools/index_events.py).
  void (*Handed)(const void* Event, const TObject* const* Objects, const long long* Integers,
                 std::size_t Count) noexcept;
  // A door's handler is about to run (ProgramDoor, TDoorCall below): as
  // Called, with Function the std::function whose target runs there, or
  // nullptr where any program's code may run (an override). Its end comes
  // as Returned.
  void (*DoorCalled)(const void* Door, const void* Function, const std::source_location& Site) noexcept;
};
inline constinit const THooks* gHooks = nullptr;
// How the memory of an object freed while library code runs on its thread
// goes (base/Object.h, TObject::Free). Off in the program: it stays until
// the thread's next release point, so that library code that still holds
// the object stands on valid memory and finds it inert. On in the test
// programs (their main sets it for every test) and in the sweep: it goes
// at once, and the frames that name the object keep what they need of it
// themselves, so that any later touch of it by the library is seen.
inline constinit bool gReleaseAtOnce = false;
// Whether Sender, an event's sender, is destroyed (base/Object.h): its
// events then run no handler. Always false while freed memory goes at once.
bool SenderDestroyed(const TObject* Sender) noexcept;
// The sender of an event whose arguments are Args: the first, when it is
// an object.
template <class First, class... Rest>
bool ArgumentsSenderDestroyed(const First& Sender, const Rest&...) noexcept {
  if constexpr (std::is_convertible_v<const First&, const TObject*>)
    return SenderDestroyed(Sender);
  else
    return false;
}
inline bool ArgumentsSenderDestroyed() noexcept { return false; }
// An event's argument as the hooks see it: the object it points to, or
// nullptr for an argument that points to none.
template <class T>
const TObject* HandedObject(const T& Argument) noexcept {
  if constexpr (std::is_pointer_v<T> && std::is_convertible_v<T, const TObject*>)
    return Argument;
  else
    return nullptr;
}
// An event's argument as an integer for the hooks: its value when its
// type is integral (a bool is none), else 0.
template <class T>
long long HandedInteger(const T& Argument) noexcept {
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
    return static_cast<long long>(Argument);
  else
    return 0;
}
// Tells the hooks (installed: the caller tests gHooks) what a handler of
// Event is handed.
template <class... A>
void Hand(const void* Event, const A&... Args) noexcept {
  if constexpr (sizeof...(A) > 0) {
    const TObject* const objects[] = {HandedObject(Args)...};
    const long long integers[] = {HandedInteger(Args)...};
    if (gHooks->Handed) gHooks->Handed(Event, objects, integers, sizeof...(A));
  }
}
// Marks Object (an event's argument) as handed to a handler
// (TObject::HandedOut).
void MarkHanded(const TObject* Object) noexcept;
template <class... A>
void MarkHandedArguments(const A&... Args) noexcept {
  (..., MarkHanded(HandedObject(Args)));
}
// Installs Hooks, or takes them off with nullptr (before the objects and
// threads that they watch begin).
inline void SetHooks(const THooks* Hooks) noexcept { gHooks = Hooks; }
// Tells the hooks that the library refused What for a destroyed Object.
inline void Refuse(const TObject* Object, const char* What) noexcept {
  if (gHooks && gHooks->Refused) gHooks->Refused(Object, What);
}
}  // namespace event_calls

// Counts an event's handler as running on the innermost dispatch frame
// (base/Object.h) while the handler runs: code of a control freed meanwhile
// is not resumed under a running handler. When the handler returns, the
// dispatch resumes, which ends the frame of a control that the handler
// freed (EControlFreed). A handler that raises is simply counted down.
// Event is the event's own address and Site the place of its call, for the
// test programs' hooks (event_calls above); LastAct marks a call that is
// its method's last act.
class TEventCall {
 public:
  TEventCall(const void* Event, const std::source_location& Site, bool LastAct) noexcept;
  // A door's call (ProgramDoor, TDoorCall): as an event's, told to the
  // hooks as a door whose handler is Function's target (nullptr: any
  // program's code).
  VANTREL_EVENT_CALL_SITE TEventCall(const void* Door, const void* Function, const std::source_location& Site) noexcept;
  ~TEventCall();
  TEventCall(const TEventCall&) = delete;
  TEventCall& operator=(const TEventCall&) = delete;
  // The handler returned.
  void Returned();

 private:
  std::ptrdiff_t FFrame;
  const void* FEvent;
  const std::source_location* FSite;
};

// A door by which a program's code takes part in the library's work
// besides an event's handler. A virtual method that a program overrides to
// take part (its library's implementation does nothing, or fires an event
// of its object) ends, in each of the library's implementations, in
// ProgramDoor: the program's override runs there in its place, or before
// or after it. Handed names the object whose method it is first, then the
// objects the method is handed (a list's row). It counts as an event's
// call made as its method's last act: the test programs' hooks hear of it
// (a sweep frees there as a program's override might), and its end is a
// resume point of the dispatch. The doors are listed from the headers and
// checked (tools/doors.py).
VANTREL_EVENT_LAST_ACT_SITE void ProgramDoor(std::initializer_list<const TObject*> Handed,
                                             const std::source_location& Site = std::source_location::current());

// A door whose code runs the object's own handling itself, as a replaced
// window procedure runs the control's (WindowProc): the hooks hear of it
// as of an event's call (a sweep frees once it returned), but it counts as
// no handler on the frame, so the object's own code inside stays covered
// by its frame.
class TDoorCall {
 public:
  VANTREL_EVENT_CALL_SITE TDoorCall(const void* Door, const void* Function,
                                    const std::source_location& Site = std::source_location::current()) noexcept;
  TDoorCall(const TDoorCall&) = delete;
  TDoorCall& operator=(const TDoorCall&) = delete;
  // The door's code returned.
  void Returned();

 private:
  const void* FDoor;
  const std::source_location* FSite;
};

template <class Signature>
class TEvent;

// An event: a handler that may be assigned (any callable, or nullptr to
// clear it), read, copied, tested and called like a std::function. The
// callable lives through each call even when the handler replaces the
// event or frees its control, and each call is a resume point of the
// dispatch (TEventCall). A call whose sender (the first argument, an
// object) is destroyed runs nothing (base/Object.h, TObject::Destroyed).
//
// A call of a component's event that goes on with the component afterwards
// runs inside a frame of the component: its message handling, or a method
// run as one (InOwnFrame, base/Object.h). A call after which its method
// touches nothing of the component, its owner or its form says so by
// AsLastAct. The test programs check every call for one of the two.
template <class R, class... A>
class TEvent<R(A...)> {
 public:
  using Function = std::function<R(A...)>;

  TEvent() noexcept = default;
  TEvent(std::nullptr_t) noexcept {}
  TEvent(const TEvent&) = default;
  TEvent(TEvent&&) noexcept = default;
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TEvent> &&
                                              std::is_constructible_v<Function, F&&>>>
  TEvent(F&& Handler) {
    Function f(std::forward<F>(Handler));
    if (f) FHandler = std::make_shared<const Function>(std::move(f));
  }
  TEvent& operator=(const TEvent&) = default;
  TEvent& operator=(TEvent&&) noexcept = default;
  TEvent& operator=(std::nullptr_t) noexcept {
    FHandler.reset();
    return *this;
  }
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, TEvent> &&
                                              std::is_constructible_v<Function, F&&>>>
  TEvent& operator=(F&& Handler) {
    return *this = TEvent(std::forward<F>(Handler));
  }

  explicit operator bool() const noexcept { return FHandler != nullptr; }
  // The handler as the callable type T it was made from, or nullptr.
  template <class T>
  const T* target() const noexcept {
    return FHandler ? FHandler->template target<T>() : nullptr;
  }
  friend bool operator==(const TEvent& E, std::nullptr_t) noexcept { return !E.FHandler; }

  VANTREL_EVENT_CALL_SITE R operator()(A... Args,
                                       const std::source_location& Site = std::source_location::current()) const {
    return Call(Site, false, std::forward<A>(Args)...);
  }
  // Calls the handler as its method's last act: after it returns, the
  // method touches nothing of the component whose event this is, nor of
  // its owner or form (it returns, or reads only its locals).
  VANTREL_EVENT_LAST_ACT_SITE R AsLastAct(A... Args,
                                          const std::source_location& Site = std::source_location::current()) const {
    return Call(Site, true, std::forward<A>(Args)...);
  }

 private:
  R Call(const std::source_location& Site, bool LastAct, A... Args) const {
    std::shared_ptr<const Function> handler = FHandler;
    if (!handler) throw std::bad_function_call();
    // No handler runs for a destroyed sender.
    if (event_calls::ArgumentsSenderDestroyed(Args...)) {
      if constexpr (std::is_void_v<R>)
        return;
      else
        return R{};
    }
    TEventCall call(this, Site, LastAct);
    event_calls::MarkHandedArguments(Args...);
    if (event_calls::gHooks) event_calls::Hand(this, Args...);
    if constexpr (std::is_void_v<R>) {
      (*handler)(std::forward<A>(Args)...);
      call.Returned();
    } else {
      R result = (*handler)(std::forward<A>(Args)...);
      call.Returned();
      return result;
    }
  }

  std::shared_ptr<const Function> FHandler;
};

// Events: sender first, answers by reference. Unassigned events are never
// called.
using TNotifyEvent = TEvent<void(TObject* Sender)>;

// Binds a member function as an event handler: Bind(this, &TForm1::Click).
template <class C, class R, class... A>
std::function<R(A...)> Bind(C* self, R (C::*method)(A...)) {
  return [self, method](A... args) -> R { return (self->*method)(std::forward<A>(args)...); };
}

// Text helpers used across layers. Positions here are 0-based; the
// 1-based string routines live in SysUtils.
String AnsiToWide(const AnsiString& s, UINT codePage = CP_ACP);
AnsiString WideToAnsi(const String& s, UINT codePage = CP_ACP);
