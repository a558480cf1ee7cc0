// The check of event calls and the record of their places, without
// GoogleTest (the test main's listener and the fuzz runner use it).
//
// While it runs, every object's beginning and end is known (a table of the
// live objects by address), and every call of an event is looked at:
// - The event of a component (a member of it, of a part it holds by
//   value, or of a persistent object it owns: GetOwner leads to it) must
//   be called where the innermost dispatch frame covers the component (a
//   frame of it, or of one freed with it, on which no handler runs), or
//   as its method's last act (TEvent::AsLastAct). A call that breaks this
//   is kept as a fault.
// - Every place is recorded with the shapes its calls took, the events of
//   objects that are no component too; and for the sweep (Sweep.h), per
//   place and each way it was reached (the frames that called it and the
//   code that ran its handler, which tells a program's handler from the
//   library's own link), a test that reached it so with each kind of free
//   that applied, chosen by a rule that is the same on every machine
//   (WriteSites).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class TObject;
class TComponent;
namespace neighbours {
struct TOwner;
}

namespace event_check {

// How a call was covered, per place (tools/event_calls.py reads the bits).
enum class TShape { InFrame, OwnFrame, LastAct, Uncovered, Object };

struct TFault {
  std::string Site;       // file:line of the call
  std::string Function;   // the calling function
  std::string Component;  // the class of the component whose event it is
  std::string Frame;      // what the innermost frame was
};

// The kinds of free of the sweep: the object whose event it is (or the
// component that holds it), its parent, its form or top owner, its
// neighbours: the control before it and the one after it in its parent's
// list of controls, and the item that the handler is handed: an object
// that is no component and that a collection or a list holds (a list's
// row or column, a status panel, a collection's item), freed from its
// owner. An item that is a component (a toolbar's button, a menu's item)
// is the component kind's, as its events are its own or its owner's.
enum class TFreeKind { Component, Parent, Form, Before, After, Item };
constexpr int kFreeKinds = 6;
const char* FreeKindName(TFreeKind Kind);
bool FreeKindByName(const std::string& Name, TFreeKind& Kind);

// Installs the hooks (once, before any object is made that it should
// know). BlockSize tells the size of the heap block that starts at an
// address (0 when none does).
void Start(std::size_t (*BlockSize)(const void* Start));
bool Started();

// The faults found since the last call, each place once.
std::vector<TFault> TakeFaults();

// The running test, for the record of places (empty: none runs).
void BeginTest(const std::string& Name);
void EndTest(long long Milliseconds);

// Appends every place seen to File, a line for each way it was reached
// (the code addresses of the frames that called it, from the event's call
// outward through the test's code, as offsets into the program joined by
// ".", 0 for code of another module; then ">" and the offset of the code
// that ran the handler, 0 where unknown; "-" where no test reached it):
//   <place> TAB <shapes> TAB <function> TAB <program> TAB <way> TAB then
//   for each kind of free <test> TAB <rank> ("-" TAB "0" where no test
//   reached the place that way with that kind applying). The test is the
//   one of lowest rank, then first by name: rank 0, its handler there freed
//   nothing; 1, it freed something; 2, it freed the object of that kind.
void WriteSites(const char* File);

// The place of a call as the record names it: "base/Menus.cpp:329".
std::string PlaceOf(const char* File, unsigned Line);

// What the sweep frees for an event at Event by Kind, or nullptr when the
// kind does not apply there (no such object, one already being freed, the
// same object as a narrower kind, a call on another thread than the
// application's). Why says what was found. The item kind names the first
// item among what the call under way of Event handed its handler, else
// the item at the first index it handed that names one of the event's
// object's items (IndexEvents.h); Owner, when given, learns the item's
// owner then (Neighbours.h).
TObject* FreeTarget(const void* Event, TFreeKind Kind, std::string& Why, neighbours::TOwner* Owner = nullptr);

// Whether Object lives and is not being freed.
bool Lives(const TObject* Object);

// Frees Target, which FreeTarget named, as a program's handler would: a
// list's row through its list's Delete, anything else (a collection's
// item leaves its collection) through Free.
void FreeAsAHandlerWould(TObject* Target);

}  // namespace event_check
