// An Assign of the toolbar's appearances and of the styler sets its values
// as one run of setters: one notice at its end, with every value in, and
// a handler of that notice may free the object, which is touched no more.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/FreedMemory.h"
#include "tests/toolbar/stylers/StylerDoubles.h"
#include "ui/toolbar/stylers/RibbonAppearances.h"
#include "ui/toolbar/stylers/ToolBarStyler.h"

using AdvToolBar::TVistaBackground;
using G = TGDIPGradient;

namespace {

// An Assign into T from a source whose every notifying value differs from
// a new T's (Differ makes it so): the target tells exactly one change, its
// handler seeing every value copied (Copied), and a target whose handler
// frees it is touched no more afterwards.
template <class T>
void CheckAssignTellsOnce(const char* Name, const std::function<void(T&)>& Differ,
                          const std::function<bool(const T&)>& Copied) {
  SCOPED_TRACE(Name);
  T source;
  Differ(source);
  // The target lives on the heap, as a toolbar's or styler's own does.
  auto* heapTarget = new T();
  T& target = *heapTarget;
  int told = 0;
  bool sawAll = false;
  target.OnChange = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &target);
    ++told;
    sawAll = Copied(target);
  };
  target.Assign(&source);
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(sawAll);
  EXPECT_TRUE(Copied(target));
  // The same values again: nothing changes, nothing is told.
  told = 0;
  target.Assign(&source);
  EXPECT_EQ(told, 0);
  heapTarget->Free();

  auto* kept = new TFreedKept<T>();
  int keptTold = 0;
  kept->OnChange = [&](TObject*) {
    ++keptTold;
    kept->Free();
  };
  EXPECT_EQ(WatchFreed([&] { kept->Assign(&source); }), (TFreedAfter{1, 0, 0}));
  EXPECT_EQ(keptTold, 1);
}

}  // namespace

TEST(AssignOnce, EachAppearanceTellsItsChangeOnceWithTheValuesCopied) {
  CheckAssignTellsOnce<TCaptionAppearance>(
      "TCaptionAppearance",
      [](TCaptionAppearance& s) {
        s.SetCaptionColor(1);
        s.SetCaptionColorHotTo(2);
        s.SetCaptionTextColorHot(3);
      },
      [](const TCaptionAppearance& t) {
        return t.CaptionColor() == 1 && t.CaptionColorHotTo() == 2 && t.CaptionTextColorHot() == 3;
      });
  CheckAssignTellsOnce<TContainerAppearance>(
      "TContainerAppearance",
      [](TContainerAppearance& s) {
        s.SetLineColor(4);
        s.SetLine3D(false);
      },
      [](const TContainerAppearance& t) { return t.LineColor() == 4 && !t.Line3D(); });
  CheckAssignTellsOnce<TTabAppearance>(
      "TTabAppearance",
      [](TTabAppearance& s) {
        s.SetColorHot(5);
        s.SetTextColor(6);
        s.SetTextColorHot(7);
        s.BackGround()->SetColor(8);
      },
      [](const TTabAppearance& t) {
        return t.ColorHot() == 5 && t.TextColor() == 6 && t.TextColorHot() == 7 && t.BackGround()->Color() == 8;
      });
  CheckAssignTellsOnce<TVistaBackground>(
      "TVistaBackground",
      [](TVistaBackground& s) {
        s.SetColor(9);
        s.SetGradient(G::ggRadial);
        s.SetGradientMirror(G::ggDiagonalForward);
      },
      [](const TVistaBackground& t) {
        return t.Color() == 9 && t.Gradient() == G::ggRadial && t.GradientMirror() == G::ggDiagonalForward;
      });
  CheckAssignTellsOnce<TVistaPageBackground>(
      "TVistaPageBackground",
      [](TVistaPageBackground& s) {
        s.SetShadowColor(10);
        s.SetGradient(G::ggRadial);
        s.SetGradientMirror(G::ggRadial);
      },
      [](const TVistaPageBackground& t) {
        return t.ShadowColor() == 10 && t.Gradient() == G::ggRadial && t.GradientMirror() == G::ggRadial;
      });
  CheckAssignTellsOnce<TVistaTextBackground>(
      "TVistaTextBackground",
      [](TVistaTextBackground& s) {
        s.SetGradient(G::ggRadial);
        s.SetGradientMirror(G::ggRadial);
        s.SetTextColor(11);
        s.SetTextColorExtended(12);
      },
      [](const TVistaTextBackground& t) {
        return t.Gradient() == G::ggRadial && t.GradientMirror() == G::ggRadial && t.TextColor() == 11 &&
               t.TextColorExtended() == 12;
      });
  // The nested appearances tell their changes through the group's own.
  CheckAssignTellsOnce<TGroupAppearance>(
      "TGroupAppearance",
      [](TGroupAppearance& s) {
        s.CaptionAppearance()->SetCaptionColorHotTo(13);
        s.PageAppearance()->SetGradient(G::ggRadial);
        s.TabAppearance()->SetTextColor(14);
        s.SetGradient(G::ggRadial);
        s.SetGradientMirror(G::ggRadial);
        s.SetColor(15);
      },
      [](const TGroupAppearance& t) {
        return t.CaptionAppearance()->CaptionColorHotTo() == 13 && t.PageAppearance()->Gradient() == G::ggRadial &&
               t.TabAppearance()->TextColor() == 14 && t.Gradient() == G::ggRadial &&
               t.GradientMirror() == G::ggRadial && t.Color() == 15;
      });
}

// The group appearance's run holds the notices of its nested appearances
// too: a handler of the group that frees it while the first nested one is
// copied would leave the rest of the copy on freed memory.
TEST(AssignOnce, AGroupWhoseHandlerFreesItIsTouchedNoMoreWhateverNestedPartChanged) {
  const std::pair<const char*, std::function<void(TGroupAppearance&)>> parts[] = {
      {"caption", [](TGroupAppearance& s) { s.CaptionAppearance()->SetCaptionTextColorHot(1); }},
      {"page", [](TGroupAppearance& s) { s.PageAppearance()->SetGradientMirror(G::ggRadial); }},
      {"tab", [](TGroupAppearance& s) { s.TabAppearance()->SetTextColorHot(2); }},
      {"tab background", [](TGroupAppearance& s) { s.TabAppearance()->BackGround()->SetSteps(3); }},
  };
  for (const auto& [name, differ] : parts) {
    SCOPED_TRACE(name);
    TGroupAppearance source;
    differ(source);
    source.SetGradient(G::ggRadial);
    // A handler that frees nothing hears the one change too.
    auto* target = new TGroupAppearance();
    int heard = 0;
    target->OnChange = [&](TObject*) { ++heard; };
    target->Assign(&source);
    EXPECT_EQ(heard, 1);
    target->Free();
    auto* kept = new TFreedKept<TGroupAppearance>();
    int told = 0;
    kept->OnChange = [&](TObject*) {
      ++told;
      kept->Free();
    };
    EXPECT_EQ(WatchFreed([&] { kept->Assign(&source); }), (TFreedAfter{1, 0, 0}));
    EXPECT_EQ(told, 1);
  }
}

namespace {

// A styler with a named toolbar and pager registered.
struct StylerAssign : ::testing::Test {
  TComponent* Owner = new TComponent(nullptr);
  TFakeToolBar* Bar = Named<TFakeToolBar>(L"Bar");
  TFakePager* Pager = Named<TFakePager>(L"Pager");
  ~StylerAssign() override { Owner->Free(); }

  template <class T>
  T* Named(const wchar_t* Name) {
    auto* c = new T(Owner);
    c->SetName(Name);
    return c;
  }
  // A source whose every broadcasting value differs from a new styler's.
  TCustomAdvToolBarStyler* Source() {
    auto* s = new TCustomAdvToolBarStyler(Owner);
    s->SetBackGroundTransparent(false);
    s->SetBackGroundDisplay(TBackGroundDisplay::bdStretch);
    s->SetDragGripStyle(TDragGripStyle::dsNone);
    s->SetFloatingWindowBorderColor(1);
    s->SetFloatingWindowBorderWidth(4);
    s->CaptionAppearance()->SetCaptionColorHotTo(2);
    s->SetShowShadow(false);
    s->SetShow3D(false);
    return s;
  }
};

}  // namespace

// Every setting of the copy broadcast on its own before: now each receiver
// hears each kind that came once, in the order the kinds first came, and
// every value is in when it does.
TEST_F(StylerAssign, AStylersAssignBroadcastsOnceWithEveryKindThatCame) {
  auto* styler = new TCustomAdvToolBarStyler(Owner);
  styler->AddControl(Bar);
  Pager->SetToolBarStyler(styler);
  TCustomAdvToolBarStyler* source = Source();
  bool sawAll = true;
  Bar->OnApply = [&] {
    sawAll = sawAll && !styler->BackGroundTransparent() && styler->DragGripStyle() == TDragGripStyle::dsNone &&
             styler->FloatingWindowBorderWidth() == 4 && styler->CaptionAppearance()->CaptionColorHotTo() == 2 &&
             !styler->Show3D();
  };
  StylerLog.clear();
  styler->Assign(source);
  EXPECT_EQ(StylerLog, (std::vector<std::string>{"Bar:1", "Bar:5", "Bar:2", "Pager:1", "Pager:5", "Pager:2"}));
  EXPECT_TRUE(sawAll);
  EXPECT_EQ(styler->UpdateCount(), 0);
  // A plain update bracket still drops what it held.
  StylerLog.clear();
  styler->BeginUpdate();
  styler->SetBorderColor(9);
  styler->EndUpdate();
  EXPECT_EQ(StylerLog, std::vector<std::string>{});
}

// The broadcast at the end of the copy is its last act: a receiver that
// frees the styler ends it, and the styler is touched no more.
TEST_F(StylerAssign, AReceiverThatFreesTheStylerDuringItsAssignLeavesItUntouched) {
  auto* kept = new TFreedKept<TCustomAdvToolBarStyler>(Owner);
  kept->AddControl(Bar);
  kept->AddControl(Pager);
  TCustomAdvToolBarStyler* source = Source();
  int heard = 0;
  Bar->OnApply = [&] {
    if (heard++ == 0) kept->Free();
  };
  StylerLog.clear();
  TFreedAfter after = WatchFreed([&] { kept->Assign(source); });
  EXPECT_EQ(after, (TFreedAfter{1, 0, 0}));
  EXPECT_EQ(StylerLog, std::vector<std::string>{"Bar:1"});
}
