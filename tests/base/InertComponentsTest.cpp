// A destroyed component whose memory library code still holds is inert
// (base/Object.h, TObject::Free): for every component class a program can
// make, one is made (on a form, with some content), given counting
// handlers on its public events, drawn, freed inside library code in the
// program's way (its memory kept), and then every public method of its
// class and its bases is called on it, and every public method of each
// part a getter hands out (tools/inert_calls.py writes the calls). It
// holds no GDI object while it is kept, nothing may fault, no window,
// timer, hook, menu or image list may be made for it, none of its
// handlers may run, a part it held while it lived is still handed out
// (emptied), and a live argument that served another live object still
// serves it; its memory goes at the next loop's top, and nothing touches
// it after that (it is made on guarded pages).
#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "base/ActnList.h"
#include "base/ComboBox.h"
#include "base/ExtCtrls.h"
#include "base/Forms.h"
#include "base/GdiCount.h"
#include "base/Graphics.h"
#include "base/Image.h"
#include "base/ImgList.h"
#include "base/ListBox.h"
#include "base/ListView.h"
#include "base/Menus.h"
#include "base/Picture.h"
#include "base/RichEdit.h"
#include "base/StdCtrls.h"
#include "base/Streams.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/Gui.h"
#include "tests/support/InertCalls.h"
#include "ui/controls/listview/AdvListView.h"
#include "ui/controls/menus/AdvMenus.h"
#include "ui/draw/GdiPlus.h"
#include "ui/draw/PictureContainer.h"
#include "ui/toolbar/bars/AdvToolBarButton.h"
#include "ui/toolbar/bars/AdvToolBarCustomizer.h"
#include "ui/toolbar/bars/CustomizerBtnForm.h"
#include "ui/toolbar/bars/CustomizerForm.h"
#include "ui/toolbar/bars/LayoutStore.h"
#include "ui/toolbar/ribbon/AdvQuickAccessToolBar.h"
#include "ui/toolbar/ribbon/AdvToolBarPager.h"
#include "ui/toolbar/stylers/ToolBarStyler.h"
#include "update/UpdateDialogs.h"

// The slot through which the program calls the common controls' image
// list maker.
extern "C" HIMAGELIST(WINAPI* __imp_ImageList_Create)(int, int, UINT, int, int);

namespace inert_calls {

TCalls::~TCalls() {
  for (auto it = FMade.rbegin(); it != FMade.rend(); ++it) {
    if (Trace()) Trace()(typeid(**it).name());
    (*it)->Free();
  }
  if (FDC) {
    SelectObject(FDC, FOldBitmap);
    DeleteObject(FBitmap);
    DeleteDC(FDC);
  }
}

HDC TCalls::MemoryDC() {
  if (!FDC) {
    HDC screen = GetDC(nullptr);
    FDC = CreateCompatibleDC(screen);
    FBitmap = CreateCompatibleBitmap(screen, 64, 64);
    ReleaseDC(nullptr, screen);
    FOldBitmap = SelectObject(FDC, FBitmap);
  }
  return FDC;
}

TObject* MakeLive(const std::type_info& Type, TCalls& Calls) {
  TComponent* owner = Calls.Owner();
  // Made once per program: the test takes the one there is, and frees
  // nothing of it (it is no argument the calls may keep).
  if (Type == typeid(TApplication) || Type == typeid(TScreen)) return nullptr;
  // A plain object that a list given it may own (a list that owns its
  // objects frees it with itself): the test leaves it to the list.
  if (Type == typeid(TObject)) {
    TObject* object = New<TObject>();
    Calls.Lend(object);
    return object;
  }
  if (Type == typeid(TStrings)) return new TStringList();
  if (Type == typeid(TGraphic)) return new TBitmap();
  if (Type == typeid(TStream)) return new TMemoryStream();
  if (Type == typeid(TControl) || Type == typeid(TWinControl) || Type == typeid(TCustomControl) ||
      Type == typeid(TCustomPanel))
    return New<TPanel>(owner);
  if (Type == typeid(TGraphicControl) || Type == typeid(TCustomLabel)) return New<TLabel>(owner);
  if (Type == typeid(TCustomForm)) return New<TForm>(owner);
  if (Type == typeid(TCustomImageList)) return New<TImageList>(owner);
  if (Type == typeid(TMenu)) return New<TPopupMenu>(owner);
  if (Type == typeid(TCustomListView)) return New<TListView>(owner);
  // A row of a live list, which frees it.
  if (Type == typeid(TListItem)) {
    TListView* list = Calls.Live<TListView>();
    TListItem* row = list ? list->Items()->Add() : nullptr;
    if (row) Calls.Lend(row);
    return row;
  }
  if (Type == typeid(TBasicAction) || Type == typeid(TContainedAction) || Type == typeid(TCustomAction))
    return New<TAction>(owner);
  // A menu styler that serves a live menu, as a program's does, and still
  // serves it after the call.
  if (Type == typeid(TCustomAdvMenuStyler)) {
    auto* styler = New<TCustomAdvMenuStyler>(owner);
    auto* menu = New<TAdvPopupMenu>(owner);
    menu->SetMenuStyler(styler);
    auto stylerWatch = std::make_shared<TFreeWatch>(styler);
    auto menuWatch = std::make_shared<TFreeWatch>(menu);
    Calls.KeepsLink("a menu styler serving a live menu", [=] {
      return !stylerWatch->Freed() && !menuWatch->Freed() && styler->Menu() == menu &&
             menu->GetCurrentMenuStyler() == styler;
    });
    return styler;
  }
  return nullptr;
}

namespace {

// A store of settings in memory.
class TMemoryStore : public TLayoutStore {
 public:
  String ReadString(const String& Ident, const String& Default) override {
    auto it = FValues.find(Ident);
    return it == FValues.end() ? Default : it->second;
  }
  void WriteString(const String& Ident, const String& Value) override { FValues[Ident] = Value; }
  int ReadInteger(const String& Ident, int Default) override {
    return StrToIntDef(ReadString(Ident, IntToStr(Default)), Default);
  }
  void WriteInteger(const String& Ident, int Value) override { WriteString(Ident, IntToStr(Value)); }

 private:
  std::map<String, String> FValues;
};

}  // namespace

void* MakeStandIn(const std::type_info& Type) {
  static TMemoryStore store;
  if (Type == typeid(TLayoutStore)) return static_cast<TLayoutStore*>(&store);
  if (Type == typeid(TGPGraphics)) {
    // On a memory surface of its own, for the program's life.
    static HDC dc = [] {
      HDC screen = GetDC(nullptr);
      HDC memory = CreateCompatibleDC(screen);
      SelectObject(memory, CreateCompatibleBitmap(screen, 64, 64));
      ReleaseDC(nullptr, screen);
      return memory;
    }();
    static TGPGraphics graphics(dc);
    return &graphics;
  }
  return nullptr;
}

namespace {
template <class C, class... A>
TComponent* Guarded(TComponent* Owner, A... More) {
  return New<TFreedGuarded<C>>(Owner, More...);
}
}  // namespace

bool MakesWithMore(const std::type_info& Type) {
  return Type == typeid(TProgressForm) || Type == typeid(TCusBtnForm) || Type == typeid(TCustomizerForm);
}

TComponent* MakeWithMore(const std::type_info& Type, TComponent* Owner) {
  if (Type == typeid(TProgressForm)) return Guarded<TProgressForm>(Owner, 0);
  // The customizer of the dialogs, owned by the test's form: the one made
  // for a dialog before, when there is one.
  TAdvToolBarCustomizer* customizer = nullptr;
  for (int i = 0; i < Owner->ComponentCount() && !customizer; ++i)
    customizer = dynamic_cast<TAdvToolBarCustomizer*>(Owner->Components(i));
  const bool made = !customizer;
  if (made) customizer = New<TAdvToolBarCustomizer>(Owner);
  if (Type == typeid(TCusBtnForm)) return Guarded<TCusBtnForm>(Owner, customizer);
  if (Type == typeid(TCustomizerForm)) return Guarded<TCustomizerForm>(Owner, customizer);
  if (made) customizer->Free();
  return nullptr;
}

void Realize(TObject* Part) {
  try {
    if (auto* font = dynamic_cast<TFont*>(Part)) {
      font->Handle();
    } else if (auto* pen = dynamic_cast<TPen*>(Part)) {
      pen->Handle();
    } else if (auto* brush = dynamic_cast<TBrush*>(Part)) {
      brush->Handle();
    } else if (auto* canvas = dynamic_cast<TCanvas*>(Part)) {
      // A canvas with no device context of its own (one that is only put
      // on a painting's) still selects its font, pen and brush there.
      for (TObject* tool : {static_cast<TObject*>(canvas->Font()), static_cast<TObject*>(canvas->Pen()),
                            static_cast<TObject*>(canvas->Brush())})
        Realize(tool);
      if (canvas->Handle()) canvas->TextWidth(L"x");
    } else if (auto* bitmap = dynamic_cast<TBitmap*>(Part)) {
      if (bitmap->Empty()) bitmap->SetSize(8, 8);
      bitmap->Canvas()->TextWidth(L"x");
    } else if (auto* picture = dynamic_cast<TPicture*>(Part)) {
      if (!picture->Graphic()) picture->Bitmap();
      Realize(picture->Graphic());
    }
  } catch (...) {
    // A part that cannot be put to use so holds nothing more.
  }
}

int ThreadWindowCount() {
  struct TCount {
    static BOOL CALLBACK Child(HWND, LPARAM P) {
      ++*reinterpret_cast<int*>(P);
      return TRUE;
    }
    static BOOL CALLBACK Top(HWND W, LPARAM P) {
      ++*reinterpret_cast<int*>(P);
      EnumChildWindows(W, &Child, P);
      return TRUE;
    }
  };
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), &TCount::Top, reinterpret_cast<LPARAM>(&count));
  for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
       w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr))
    if (GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId()) ++count;
  return count;
}

}  // namespace inert_calls

namespace {

using inert_calls::TCalls;
using inert_calls::TClass;

// Names the call that faults, for the one who reads the output.
TCalls* gRunning = nullptr;
LONG CALLBACK NameTheFaultingCall(EXCEPTION_POINTERS* E) {
  if (E->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && gRunning && gRunning->Current())
    std::fprintf(stderr, "access violation in %s\n", gRunning->Current());
  return EXCEPTION_CONTINUE_SEARCH;
}

// The objects of the system made on demand for a caller that are no
// window (the window count sees those): timers, hooks, menus, image lists.
// The calls of the functions that make them are counted while the watch is
// on, by the program's import table, each with the call that made it.
struct TSystemMakes {
  bool On = false;
  std::vector<std::string> Calls;
  void Note(const char* What) {
    if (On) Calls.push_back(std::string(What) + " in " + (gRunning && gRunning->Current() ? gRunning->Current() : "?"));
  }
};
TSystemMakes gMakes;

UINT_PTR(WINAPI* RealSetTimer)(HWND, UINT_PTR, UINT, TIMERPROC) = nullptr;
HHOOK(WINAPI* RealSetWindowsHookExW)(int, HOOKPROC, HINSTANCE, DWORD) = nullptr;
HMENU(WINAPI* RealCreatePopupMenu)() = nullptr;
HMENU(WINAPI* RealCreateMenu)() = nullptr;
HIMAGELIST(WINAPI* RealImageListCreate)(int, int, UINT, int, int) = nullptr;

UINT_PTR WINAPI CountedSetTimer(HWND W, UINT_PTR Id, UINT Ms, TIMERPROC Proc) {
  gMakes.Note("SetTimer");
  return RealSetTimer(W, Id, Ms, Proc);
}
HHOOK WINAPI CountedSetWindowsHookExW(int Kind, HOOKPROC Proc, HINSTANCE Module, DWORD Thread) {
  gMakes.Note("SetWindowsHookExW");
  return RealSetWindowsHookExW(Kind, Proc, Module, Thread);
}
HMENU WINAPI CountedCreatePopupMenu() {
  gMakes.Note("CreatePopupMenu");
  return RealCreatePopupMenu();
}
HMENU WINAPI CountedCreateMenu() {
  gMakes.Note("CreateMenu");
  return RealCreateMenu();
}
HIMAGELIST WINAPI CountedImageListCreate(int W, int H, UINT Flags, int Initial, int Grow) {
  gMakes.Note("ImageList_Create");
  return RealImageListCreate(W, H, Flags, Initial, Grow);
}

// Points the program's import of Name (from Dll) at Hook; the function it
// pointed at goes to Real.
template <class F>
void Redirect(const char* Dll, const char* Name, F Hook, F& Real) {
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
    if (_stricmp(reinterpret_cast<char*>(base + d->Name), Dll) != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* named = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<char*>(named->Name), Name) != 0) continue;
      DWORD old = 0;
      VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &old);
      Real = reinterpret_cast<F>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(Hook);
      VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), old, &old);
      return;
    }
  }
}

void WatchSystemMakes() {
  static const bool done = [] {
    Redirect("user32.dll", "SetTimer", &CountedSetTimer, RealSetTimer);
    Redirect("user32.dll", "SetWindowsHookExW", &CountedSetWindowsHookExW, RealSetWindowsHookExW);
    Redirect("user32.dll", "CreatePopupMenu", &CountedCreatePopupMenu, RealCreatePopupMenu);
    Redirect("user32.dll", "CreateMenu", &CountedCreateMenu, RealCreateMenu);
    // The common controls are linked into the program: their import slot
    // is the program's own.
    DWORD old = 0;
    VirtualProtect(&__imp_ImageList_Create, sizeof(void*), PAGE_READWRITE, &old);
    RealImageListCreate = __imp_ImageList_Create;
    __imp_ImageList_Create = &CountedImageListCreate;
    VirtualProtect(&__imp_ImageList_Create, sizeof(void*), old, &old);
    return true;
  }();
  (void)done;
}

// Names the code that touches the freed component's guarded pages, for
// the one who reads the output.
LONG CALLBACK NameTheToucher(EXCEPTION_POINTERS* E) {
  if (E->ExceptionRecord->ExceptionCode == STATUS_GUARD_PAGE_VIOLATION)
    std::fprintf(stderr, "freed component touched by code at %p\n", E->ExceptionRecord->ExceptionAddress);
  return EXCEPTION_CONTINUE_SEARCH;
}

// Puts the component where a program uses it and gives it some content.
void PlaceAndFill(TComponent* Component, TForm* Form) {
  if (auto* bar = dynamic_cast<TAdvCustomQuickAccessToolBar*>(Component)) {
    // Its parent is a pager: the one made for a bar before, when there is
    // one.
    TAdvToolBarPager* pager = nullptr;
    for (int i = 0; i < Form->ControlCount() && !pager; ++i) pager = dynamic_cast<TAdvToolBarPager*>(Form->Controls(i));
    if (!pager) {
      pager = new TAdvToolBarPager(Form);
      pager->SetParent(Form);
    }
    bar->SetParent(pager);
  } else if (auto* control = dynamic_cast<TControl*>(Component); control && !dynamic_cast<TCustomForm*>(Component)) {
    control->SetParent(Form);
  }
  if (auto* list = dynamic_cast<TCustomListView*>(Component)) {
    // In rows, drawn item by item through the custom-draw handler.
    list->SetViewStyle(TViewStyle::vsReport);
    list->Columns()->Add()->SetCaption(L"Name");
    list->Items()->Add()->SetCaption(L"First");
    list->Items()->Add()->SetCaption(L"Second");
  }
  if (auto* combo = dynamic_cast<TCustomComboBox*>(Component)) combo->Items()->Add(L"First");
  if (auto* rich = dynamic_cast<TCustomRichEdit*>(Component)) rich->Lines()->Add(L"First");
  if (auto* edit = dynamic_cast<TCustomEdit*>(Component)) edit->SetText(L"First");
  if (auto* box = dynamic_cast<TListBox*>(Component)) box->Items()->Add(L"First");
  if (auto* menu = dynamic_cast<TMenu*>(Component)) {
    auto* item = new TMenuItem(Component);
    item->SetCaption(L"Item");
    menu->Items()->Add(item);
  }
  if (auto* image = dynamic_cast<TImage*>(Component)) {
    auto* bitmap = new TBitmap();
    bitmap->SetSize(8, 8);
    image->Picture()->SetGraphic(bitmap);
    bitmap->Free();
  }
  if (auto* pictures = dynamic_cast<TPictureContainer*>(Component)) pictures->Items()->Add()->SetName(L"one");
  if (auto* button = dynamic_cast<TAdvCustomToolBarButton*>(Component)) {
    // Glyphs: the disabled one is made from the first, the shade as it is
    // drawn.
    TBitmap glyph(16, 16);
    glyph.Canvas()->Brush()->SetColor(clRed);
    glyph.Canvas()->FillRect(TRect(2, 2, 14, 14));
    button->SetGlyph(&glyph);
    button->SetGlyphHot(&glyph);
    button->Picture()->Assign(&glyph);
    button->SetCaption(L"Glyph");
    button->SetShowCaption(true);
  }
  // The fonts that a program's drawing takes from the appearances and
  // settings the component holds make their handles.
  auto use = [](TFont* Font) {
    if (Font) Font->Handle();
  };
  if (auto* button = dynamic_cast<TAdvCustomToolBarButton*>(Component)) use(button->Appearance()->CaptionFont());
  if (auto* styler = dynamic_cast<TCustomAdvToolBarStyler*>(Component)) {
    use(styler->ButtonAppearance()->CaptionFont());
    use(styler->TabAppearance()->Font());
    use(styler->GroupAppearance()->Font());
    use(styler->GroupAppearance()->TabAppearance()->Font());
    use(styler->PagerCaption()->Font());
  }
  if (auto* pager = dynamic_cast<TAdvToolBarPager*>(Component)) {
    pager->UpdateAppearance();
    if (TTabAppearance* tab = pager->OwnTabAppearance()) use(tab->Font());
    TTabGroupItem* group = pager->TabGroups()->Add();
    group->SetCaption(L"Group");
    use(group->GroupAppearance()->Font());
    use(group->GroupAppearance()->TabAppearance()->Font());
  }
  if (auto* list = dynamic_cast<TAdvListView*>(Component)) {
    use(list->DetailView()->Font());
    use(list->PrintSettings()->Font());
    use(list->PrintSettings()->HeaderFont());
    use(list->PrintSettings()->FooterFont());
  }
}

// Draws what the component shows (its form, with it; a form itself, once
// it has a window) into a bitmap that goes at once.
void Draw(TComponent* Component, TForm* Form) {
  TWinControl* surface = Form;
  if (auto* form = dynamic_cast<TCustomForm*>(Component)) surface = form->HandleAllocated() ? form : nullptr;
  if (!surface) return;
  TBitmap* picture = PaintToBitmap(surface);
  picture->Free();
}

// The GDI objects that the library's wrappers hold, by kind (gdi_count).
struct TGdiObjects {
  long Kinds[gdi_count::KindCount] = {};
  static TGdiObjects Now() {
    TGdiObjects now;
    for (int i = 0; i < gdi_count::KindCount; ++i) now.Kinds[i] = gdi_count::Live(static_cast<gdi_count::TKind>(i));
    return now;
  }
  TGdiObjects operator-(const TGdiObjects& Before) const {
    TGdiObjects d;
    for (int i = 0; i < gdi_count::KindCount; ++i) d.Kinds[i] = Kinds[i] - Before.Kinds[i];
    return d;
  }
  long Total() const {
    long n = 0;
    for (long k : Kinds) n += k;
    return n;
  }
  std::string Text() const {
    static const char* names[gdi_count::KindCount] = {"fonts", "pens", "brushes", "bitmaps", "DCs", "icons",
                                                      "image lists"};
    std::string out;
    for (int i = 0; i < gdi_count::KindCount; ++i)
      if (Kinds[i]) out += (out.empty() ? "" : ", ") + std::to_string(Kinds[i]) + " " + names[i];
    return out;
  }
};

// The calls save and load files named by plain text arguments: they do so
// in a folder of the test's own, the current one while it lives.
struct TScratchFolder {
  std::filesystem::path Home = std::filesystem::current_path();
  std::filesystem::path Path =
      std::filesystem::temp_directory_path() / ("vantrel_inert_" + std::to_string(GetCurrentProcessId()));
  TScratchFolder() {
    std::filesystem::create_directories(Path);
    std::filesystem::current_path(Path);
  }
  ~TScratchFolder() {
    std::error_code ignored;
    std::filesystem::current_path(Home, ignored);
    std::filesystem::remove_all(Path, ignored);
  }
};

struct InertComponents : ::testing::TestWithParam<const TClass*> {};

TEST_P(InertComponents, EveryPublicMethodOfADestroyedOneIsSafeAndDoesNothing) {
  const TClass& k = *GetParam();
  // VANTREL_INERT_TRACE=1 names each call before it runs (one that hangs).
  if (std::getenv("VANTREL_INERT_TRACE"))
    TCalls::Trace() = [](const char* Name) { std::fprintf(stderr, "call %s\n", Name); };
  TReleaseDeferred deferred;
  TScratchFolder folder;
  WatchSystemMakes();
  PVOID toucher = nullptr;
  auto* form = new TForm(nullptr);
  form->SetBounds(40, 40, 400, 300);
  form->Show();
  PumpFor(5);
  {
    TCalls calls(form);
    // Made, placed and filled, with counting handlers on its events, and
    // drawn, as a program has one.
    auto prepare = [&] {
      TComponent* made = k.Make(form);
      PlaceAndFill(made, form);
      PumpFor(5);
      calls.SetHooking(true);
      k.Run(made, calls);
      calls.SetHooking(false);
      Draw(made, form);
      return made;
    };
    // A first one, made and freed the same way, makes what the library
    // shares among all (the system's fonts, glyphs drawn once): the count
    // below is of what the one freed holds.
    {
      TComponent* first = prepare();
      TDispatchBoundary library;
      first->Free();
    }
    Application->ProcessMessages();
    PumpFor(5);
    const TGdiObjects before = TGdiObjects::Now();
    TComponent* victim = prepare();
    auto* control = dynamic_cast<TWinControl*>(victim);
    int faults = 0, windowsBefore = 0, windowsAfter = 0;
    bool handleAfter = false;
    TGdiObjects held;
    {
      PVOID namer = AddVectoredExceptionHandler(1, &NameTheFaultingCall);
      TFaultWatch watch;
      gRunning = &calls;
      {
        // Library code runs: the memory of what it frees stays.
        TDispatchBoundary library;
        victim->Free();
        ASSERT_TRUE(victim->Destroyed());
        held = TGdiObjects::Now() - before;
        calls.ResetHandlers();
        windowsBefore = inert_calls::ThreadWindowCount();
        calls.SetWatchWindows(true);
        gMakes.Calls.clear();
        gMakes.On = true;
        k.Run(victim, calls);
        gMakes.On = false;
        calls.SetWatchWindows(false);
        windowsAfter = inert_calls::ThreadWindowCount();
        handleAfter = control && control->HandleAllocated();
        victim->Free();
      }
      gRunning = nullptr;
      faults = watch.Faults();
      RemoveVectoredExceptionHandler(namer);
    }
    EXPECT_GT(calls.Calls(), 0);
    // It holds nothing but memory: no GDI object of the library's.
    EXPECT_EQ(held.Total(), 0) << held.Text();
    EXPECT_EQ(faults, 0);
    EXPECT_FALSE(handleAfter);
    EXPECT_EQ(windowsAfter - windowsBefore - calls.WindowsOfArguments(), 0)
        << ::testing::PrintToString(calls.WindowCalls());
    EXPECT_EQ(calls.Handlers(), 0) << ::testing::PrintToString(calls.HandlerCalls());
    // Its parts stay until its memory goes.
    EXPECT_TRUE(calls.PartsGone().empty()) << ::testing::PrintToString(calls.PartsGone());
    // The live objects it was given keep what they served.
    EXPECT_TRUE(calls.LinksLost().empty()) << ::testing::PrintToString(calls.LinksLost());
    // Nor a timer, a hook, a menu or an image list.
    EXPECT_TRUE(gMakes.Calls.empty()) << ::testing::PrintToString(gMakes.Calls);
    // It and what it owned stay until the loop's top.
    EXPECT_GE(dispatch_frames::KeptCount(), 1u);
    toucher = AddVectoredExceptionHandler(1, &NameTheToucher);
    Application->ProcessMessages();
    EXPECT_EQ(dispatch_frames::KeptCount(), 0u);
  }
  form->Free();
  Application->ProcessMessages();
  // Nothing touched it after its memory went: the live objects it met
  // (arguments, its form and owner, other components) keep no link to it.
  if (toucher) RemoveVectoredExceptionHandler(toucher);
  EXPECT_EQ(FreedKeptCount(), 2);
  EXPECT_EQ(UsesOfFreedKept(), 0);
  ReleaseFreedKept();
}

std::vector<const TClass*> MadeClasses() {
  std::vector<const TClass*> out;
  for (const TClass& k : inert_calls::Classes())
    if (k.Make) out.push_back(&k);
  return out;
}

INSTANTIATE_TEST_SUITE_P(All, InertComponents, ::testing::ValuesIn(MadeClasses()),
                         [](const ::testing::TestParamInfo<const TClass*>& Info) {
                           return WideToAnsi(Info.param->Name);
                         });

// Every component class with public methods is made by the test above or
// covered through a class derived from it that is: the calls of an
// abstract class run on its concrete descendants.
TEST(InertComponentsCover, EveryComponentClassRunsThroughAMadeOne) {
  std::set<String> uncovered;
  for (const TClass& k : inert_calls::Classes()) {
    if (k.Make || k.Unmade) continue;
    bool covered = false;
    for (const TClass& d : inert_calls::Classes())
      for (const std::type_info* t : d.Chain)
        if (d.Make && *t == *k.Type) covered = true;
    if (!covered) uncovered.insert(k.Name);
  }
  EXPECT_TRUE(uncovered.empty()) << ::testing::PrintToString(std::vector<String>(uncovered.begin(), uncovered.end()));
}

}  // namespace
