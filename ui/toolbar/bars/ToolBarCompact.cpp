// A toolbar as a ribbon group: the sizing steps that switch up to three of
// its glow buttons between the large, label and glyph layouts, and the
// compact form, in which the group shows one large button that drops its
// items down in a compact window holding a clone of the group.
#include <deque>
#include <functional>
#include <memory>

#include "base/Forms.h"
#include "base/ImgList.h"
#include "ui/controls/buttons/AdvGlowButton.h"
#include "ui/toolbar/bars/AdvToolBar.h"
#include "ui/toolbar/bars/CompactWindow.h"
#include "ui/toolbar/bars/ToolBarHosts.h"

namespace {

// The glow button at Index of Bar's sequence list, still Bar's: a
// button's size handler may free another button of the sequence (its
// neighbour), which the list still names; that one is passed over.
TAdvCustomGlowButton* GlowAt(const TAdvCustomToolBar* Bar, TDbgList* List, int Index) {
  if (Index < 0 || Index >= List->Count()) return nullptr;
  auto* c = static_cast<TControl*>(List->Items(Index));
  for (int i = 0; i < Bar->ToolBarControlCount(); ++i)
    if (Bar->ToolBarControls(i) == c) return dynamic_cast<TAdvCustomGlowButton*>(c);
  return nullptr;
}

bool CanShrinkGlowButton(TAdvCustomGlowButton* B, TButtonSizeState S) {
  return B && B->AutoSize() && B->ButtonSizeState() == S && B->MinButtonSizeState() < S;
}

bool CanGrowGlowButton(TAdvCustomGlowButton* B, TButtonSizeState S) {
  return B && B->AutoSize() && B->ButtonSizeState() == S && B->ButtonSizeState() < B->MaxButtonSizeState();
}

// The button's width in State: set (Apply) or only worked out. The new
// state repaints the button, whose size handler may free it, its toolbar
// or its form: a freed button takes no room, and when the toolbar went too
// its step ends at its own frame.
int WidthIn(TAdvCustomGlowButton* B, TButtonSizeState State, bool Apply) {
  TFreeWatch watch(B);
  auto freed = [&] {
    if (!watch.Freed()) return false;
    dispatch_frames::Resume();
    return true;
  };
  TSize size{};
  if (Apply) {
    B->SetButtonSizeState(State);
    if (freed()) return 0;
    if (B->HandleAllocated()) return B->Width();
    // A button without a window (in a hidden drop-down) sizes itself only
    // when it first paints: it takes its measured width now.
    B->CalcButtonSize(State, size);
    if (freed()) return 0;
    B->SetWidth(size.cx);
    if (freed()) return 0;
    return B->Width();
  }
  B->CalcButtonSize(State, size);
  if (freed()) return 0;
  return size.cx;
}

// Sets two flags of a toolbar for the duration of a step and puts them
// back after, while the toolbar lives.
struct TKeepFlags {
  TFreeWatch Watch;
  bool &A, &B;
  bool OldA, OldB;
  TKeepFlags(TComponent* Owner, bool& a, bool& b) : Watch(Owner), A(a), B(b), OldA(a), OldB(b) { A = B = true; }
  ~TKeepFlags() {
    if (!Watch.Freed()) A = OldA, B = OldB;
  }
  TKeepFlags(const TKeepFlags&) = delete;
  TKeepFlags& operator=(const TKeepFlags&) = delete;
};

}  // namespace

// ---------------------------------------------------------------------------
// Sizing steps

int TAdvCustomToolBar::ShrinkButtons(TButtonSizeState& Target, bool Apply) {
  if (!FAutoPositionControls || !FAutoSize || !OnPageOrCompactWindow() || FCompact) return 0;
  int gain = 0;
  bool took = false;
  // The toolbar's own step (the page runs it, the program may too): a
  // button's size handler that frees the toolbar or its form ends it
  // there.
  if (!InOwnFrame(this, [&] {
    {
      TKeepFlags keep(this, FInternalControlPositioning, FInternalControlUpdation);
      TDbgList* seq = FSeqControlList;
      BuildSequenceList(seq, true);
      // Large to label: two or three neighbours become one column.
      for (int i = seq->Count() - 1; i >= 1 && !took; --i) {
        if (!CanShrinkGlowButton(GlowAt(this, seq, i), TButtonSizeState::bsLarge) ||
            !CanShrinkGlowButton(GlowAt(this, seq, i - 1), TButtonSizeState::bsLarge))
          continue;
        int total = 0, largest = 0;
        for (int j = i; j >= 0 && j >= i - 2; --j) {
          TAdvCustomGlowButton* b = GlowAt(this, seq, j);
          if (!CanShrinkGlowButton(b, TButtonSizeState::bsLarge)) break;
          total += b->Width();
          largest = Max<int>(largest, WidthIn(b, TButtonSizeState::bsLabel, Apply));
        }
        Target = TButtonSizeState::bsLabel;
        gain = total - largest;
        took = true;
      }
      // Label to glyph: one column of up to three.
      for (int i = seq->Count() - 1; i >= 1 && !took; --i) {
        if (!CanShrinkGlowButton(GlowAt(this, seq, i), TButtonSizeState::bsLabel) ||
            !CanShrinkGlowButton(GlowAt(this, seq, i - 1), TButtonSizeState::bsLabel))
          continue;
        int left = GlowAt(this, seq, i)->Left(), oldWidth = 0, newWidth = 0;
        for (int j = i; j >= 0 && j >= i - 2; --j) {
          TAdvCustomGlowButton* b = GlowAt(this, seq, j);
          if (!CanShrinkGlowButton(b, TButtonSizeState::bsLabel) || b->Left() != left) break;
          oldWidth = Max<int>(oldWidth, b->Width());
          newWidth = Max<int>(newWidth, WidthIn(b, TButtonSizeState::bsGlyph, Apply));
        }
        Target = TButtonSizeState::bsGlyph;
        gain = oldWidth - newWidth;
        took = true;
      }
    }
    if (Apply && took) PositionControls(true);
  }))
    return 0;
  // The signed gain: a step that widens the group gains nothing.
  dispatch_frames::Resume();
  return gain;
}

int TAdvCustomToolBar::GrowButtons(TButtonSizeState& Target, bool Apply) {
  if (!FAutoPositionControls || !FAutoSize || !OnPageOrCompactWindow() || FCompact) return 0;
  int cost = 0;
  bool took = false;
  // The toolbar's own step (the page runs it, the program may too): a
  // button's size handler that frees the toolbar or its form ends it
  // there.
  if (!InOwnFrame(this, [&] {
    {
      TKeepFlags keep(this, FInternalControlPositioning, FInternalControlUpdation);
      TDbgList* seq = FSeqControlList;
      BuildSequenceList(seq, true);
      // Glyph to label: one column.
      for (int i = seq->Count() - 1; i >= 1 && !took; --i) {
        if (!CanGrowGlowButton(GlowAt(this, seq, i), TButtonSizeState::bsGlyph) ||
            !CanGrowGlowButton(GlowAt(this, seq, i - 1), TButtonSizeState::bsGlyph))
          continue;
        int left = GlowAt(this, seq, i)->Left(), oldWidth = 0, newWidth = 0;
        for (int j = i; j >= 0 && j >= i - 2; --j) {
          TAdvCustomGlowButton* b = GlowAt(this, seq, j);
          if (!CanGrowGlowButton(b, TButtonSizeState::bsGlyph) || b->Left() != left) break;
          oldWidth = Max<int>(oldWidth, b->Width());
          newWidth = Max<int>(newWidth, WidthIn(b, TButtonSizeState::bsLabel, Apply));
        }
        Target = TButtonSizeState::bsLabel;
        cost = newWidth - oldWidth;
        took = true;
      }
      // Label to large: the column's buttons side by side.
      for (int i = seq->Count() - 1; i >= 1 && !took; --i) {
        if (!CanGrowGlowButton(GlowAt(this, seq, i), TButtonSizeState::bsLabel) ||
            !CanGrowGlowButton(GlowAt(this, seq, i - 1), TButtonSizeState::bsLabel))
          continue;
        int oldWidth = 0, sum = 0;
        for (int j = i; j >= 0 && j >= i - 2; --j) {
          TAdvCustomGlowButton* b = GlowAt(this, seq, j);
          if (!CanGrowGlowButton(b, TButtonSizeState::bsLabel)) break;
          oldWidth = Max<int>(oldWidth, b->Width());
          sum += WidthIn(b, TButtonSizeState::bsLarge, Apply);
        }
        Target = TButtonSizeState::bsLarge;
        cost = sum - oldWidth;
        took = true;
      }
    }
    if (Apply && took) PositionControls(true);
  }))
    return 0;
  dispatch_frames::Resume();
  return cost;
}

void TAdvCustomToolBar::ShrinkToSmallest() {
  // Each step runs handlers, which may free the toolbar: the steps run as
  // its own frame.
  InOwnFrame(this, [this] {
    TButtonSizeState target;
    for (int n = 0; n < 100 && ShrinkButtons(target, true) > 0; ++n) {
    }
  });
  dispatch_frames::Resume();
}

void TAdvCustomToolBar::GrowToLargest() {
  InOwnFrame(this, [this] {
    TButtonSizeState target;
    for (int n = 0; n < 100 && GrowButtons(target, true) > 0; ++n) {
    }
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// Widths

int TAdvCustomToolBar::GetFullWidth() {
  if (!FCompact || !PageOf(this) || !FSelfClone) return Width();
  if (FOldAutoPosition && FOldAutoSize && !FCompactSmallest) {
    // The copy's steps run its buttons' handlers, which may free this group
    // (and the copy with it), its page or its form: they run as the group's
    // own frame, and a group that went has no width.
    if (!InOwnFrame(this, [&] {
          TAdvCustomToolBar* clone = FSelfClone;
          if (!InOwnFrame(clone, [&] {
                clone->FAutoPositionControls = true;
                clone->FAutoSize = true;
                clone->ShrinkToSmallest();
                clone->FAutoPositionControls = false;
                clone->FAutoSize = false;
              }))
            return;
          FCompactSmallest = true;
        }))
      return 0;
  }
  // A copy that a handler freed alone leaves the group its own width.
  dispatch_frames::Resume();
  return FSelfClone ? FSelfClone->Width() : Width();
}

int TAdvCustomToolBar::GetCompactWidth() {
  if (!PageOf(this)) return Width();
  if (!FCompactBtn || FCompactCaption.empty()) return FCompactMinWidth;
  // The measure runs the button's handlers, which may free it with this
  // toolbar (its owner): the least width is read first, and a button that
  // went gives that.
  const int least = FCompactMinWidth;
  TSize size{};
  TFreeWatch button(FCompactBtn);
  FCompactBtn->CalcButtonSize(TButtonSizeState::bsLarge, size);
  if (button.Freed()) return least;
  return Max<int>(least, size.cx);
}

// ---------------------------------------------------------------------------
// The compact form

void TAdvCustomToolBar::SetCompact(bool Value) {
  if (Value == FCompact || !PageOf(this)) return;
  // The switch and the page's fitting after it run handlers that may free
  // the group, its page or its form: they run as the group's own frame.
  InOwnFrame(this, [&] {
    if (Value) {
      SwitchCompact(true);
      FCompactMode = true;
    } else {
      FCompactMode = false;
      SwitchCompact(false);
    }
    PageOf(this)->PageGroupsChanged();
  });
  dispatch_frames::Resume();
}

void TAdvCustomToolBar::SwitchCompact(bool Value) {
  if (Value == FCompact || !PageOf(this) || !FPropertiesLoaded || FCompactMode) return;
  // Entering and leaving the compact form size and move the group and its
  // buttons, whose handlers may free the group, its page or its form: the
  // switch runs as the group's own frame and ends there.
  InOwnFrame(this, [&] {
    if (Value)
      EnterCompact();
    else
      LeaveCompact();
  });
  dispatch_frames::Resume();
}

// Entering and leaving the compact form size and move the group, its copy
// and its items, whose handlers (a resize, a paint) may free an item, the
// compact button, the copy, the compact window or the group itself: each
// step leaves alone what went (the group forgets a copy, window or button
// that went, Notification), and the switch ends once the group went.

void TAdvCustomToolBar::EnterCompact() {
  TFreeWatch self(this);
  InOwnFrame(this, [&] {
    FCompactChanging = true;
    FOldAutoPosition = FAutoPositionControls;
    FOldAutoSize = FAutoSize;
    FOldAutoArrangeButtons = FAutoArrangeButtons;
    SetAutoPositionControls(false);
    SetAutoSize(false);
    SetAutoArrangeButtons(false);
    if (self.Freed()) return;
    if (!FCompactWindow) {
      auto* window = new TCompactWindow(this);
      FCompactWindow = window;
      if (!Name().empty()) window->SetName(Name() + L"_CompactWindow");
      window->SetParent(this);
      window->SetBorderIcons({});
      window->SetBorderStyle(TFormBorderStyle::bsNone);
      window->SetFormStyle(TFormStyle::fsStayOnTop);
      window->SetVisible(false);
      window->SetBounds(0, 0, 30, 30);
      // The new window has no handler yet: its font's change runs none.
      if (TCustomForm* form = GetParentForm(this)) window->Font()->Assign(form->Font());
      window->OnCloseQuery = OnCompactCloseQuery;
    }
    if (!FSelfClone && FCompactWindow) {
      auto* clone = new TAdvCustomToolBar(FCompactWindow);
      if (!Name().empty()) clone->SetName(Name() + L"_SelfClone");
      clone->SetParent(static_cast<TCompactWindow*>(FCompactWindow));
      clone->FSelfClone = this;
      // Each forgets the other when it goes first.
      clone->FreeNotification(this);
      if (OnDblClick) clone->OnDblClick = OnDblClick;
      if (OnKeyPress) clone->OnKeyPress = OnKeyPress;
      if (OnKeyDown) clone->OnKeyDown = OnKeyDown;
      if (OnKeyUp) clone->OnKeyUp = OnKeyUp;
      FSelfClone = clone;
    }
    if (auto* window = static_cast<TCompactWindow*>(FCompactWindow)) {
      window->SetAdvToolBar(FSelfClone);
      window->SetWindowSize();
    }
    if (self.Freed()) return;
    UpdateSelfClone(true);
    if (self.Freed()) return;
    SetWidth(GetCompactWidth());
    if (self.Freed()) return;
    auto* button = new TAdvGlowButton(this);
    FCompactBtn = button;
    SetUpCompactButton(button);
    if (self.Freed()) return;
    SetWidth(GetCompactWidth());
    if (self.Freed()) return;
    FCompactChanging = false;
    FCompact = true;
  });
  dispatch_frames::Resume();
}

void TAdvCustomToolBar::SetUpCompactButton(TAdvGlowButton* Button) {
  // Each step may run handlers that free the button (or the group with
  // it): the steps after that leave it alone.
  TFreeWatch watch(Button);
  const std::function<void()> steps[] = {
      [&] { Button->SetParent(this); },
      [&] {
        Button->SetFocusType(TFocusType::ftNone);
        Button->Picture()->Assign(FICompactPicture);
      },
      [&] {
        if (FICompactPicture->Empty() && FImages && FCompactImageIndex >= 0) SetCompactButtonImage();
      },
      [&] { Button->SetCaption(FCompactCaption); },
      [&] { Button->SetWideCaption(FWideCompactCaption); },
      [&] { Button->SetLayout(TButtonLayout::blGlyphTop); },
      [&] { Button->SetBounds(0, 0, GetCompactWidth(), Height()); },
      [&] { Button->SetVisible(true); },
      [&] { Button->Appearance()->Assign(FCurrentToolBarStyler->CompactGlowButtonAppearance()); },
      [&] {
        IToolBarPager* pager = GetOwnerPager();
        if (!pager || !pager->PagerTonesActive()) return;
        if (TGlowButtonAppearance* own = pager->PagerGlowButtonAppearance()) {
          TGlowButtonAppearance* a = Button->Appearance();
          ChangeOnce(a, [&] {
            a->SetColor(own->Color()), a->SetColorHot(own->ColorHot()), a->SetColorHotTo(own->ColorHotTo());
            a->SetColorMirrorHot(own->ColorMirrorHot()), a->SetColorMirrorHotTo(own->ColorMirrorHotTo());
            a->SetBorderColorHot(own->BorderColorHot());
            a->SetColorTo(clNone), a->SetColorMirror(clNone), a->SetColorMirrorTo(clNone);
            a->SetColorCheckedTo(clNone), a->SetColorMirrorChecked(clNone), a->SetColorMirrorCheckedTo(clNone);
          });
          // The one change runs the appearance's handlers, which may free
          // the button.
          if (watch.Freed()) return;
          // The appearance is the button's own: asked of the button again.
          if (!Button->Appearance()->SystemFont()) Button->Font()->SetColor(Button->Appearance()->TextColor());
        }
      },
      [&] {
        if (IToolBarPager* pager = GetOwnerPager(); pager && pager->PagerTonesActive())
          Button->SetRounded(pager->PagerTabRoundEdges());
      },
      [&] { Button->SetDropDownButton(true); },
      [&] { Button->SetDropDownPosition(TDropDownPosition::dpBottom); },
      [&] {
        Button->SetDropDownSplit(false);
        Button->OnClick = [this](TObject* Sender) { CompactButtonClick(Sender); };
        Button->SetStyle(TAdvButtonStyle::bsCheck);
        Button->SetShortCutHint(FCompactShortCutHint);
        Button->SetShortCutHintPos(TShortCutHintPos::shpBelowBottomCenter);
      },
      // The hint's notes and picture tell their change.
      [&] { Button->SetOfficeHint(FOfficeHint); },
  };
  for (const std::function<void()>& step : steps) {
    if (watch.Freed()) return;
    step();
  }
}

void TAdvCustomToolBar::SetCompactButtonImage() {
  if (!FCompactBtn) return;
  if (auto* list = dynamic_cast<TImageList*>(FImages)) {
    // The new image runs the button's handlers, which may free it.
    TAdvGlowButton* button = FCompactBtn;
    TFreeWatch watch(button);
    button->SetImages(list);
    if (watch.Freed()) return;
    button->SetImageIndex(FCompactImageIndex);
    if (watch.Freed()) return;
    button->Picture()->Assign(nullptr);
    return;
  }
  TBitmap bitmap(FImages->Width(), FImages->Height(), TPixelFormat::pf24bit);
  bitmap.Canvas()->Brush()->SetColor(clWhite);
  bitmap.Canvas()->FillRect(TRect(0, 0, bitmap.Width(), bitmap.Height()));
  TCustomImageList* source = !Enabled() && FDisabledImages ? FDisabledImages : FImages;
  source->Draw(bitmap.Canvas(), 0, 0, FCompactImageIndex, true);
  bitmap.SetTransparentColor(clWhite);
  TMemoryStream stream;
  bitmap.SaveToStream(&stream);
  stream.SetPosition(0);
  // The picture's change runs the button's handlers, which may free it.
  TAdvGlowButton* button = FCompactBtn;
  TFreeWatch watch(button);
  button->Picture()->LoadFromStream(&stream);
  if (watch.Freed()) return;
  button->SetImageIndex(-1);
}

void TAdvCustomToolBar::LeaveCompact() {
  TFreeWatch self(this);
  InOwnFrame(this, [&] {
    if (FCompactWindow) FCompactWindow->Hide();
    if (self.Freed()) return;
    FCompactChanging = true;
    TDbgList order;
    if (FSelfClone) order.AssignList(FSelfClone->FATBControls);
    SetWidth(GetFullWidth());
    if (self.Freed()) return;
    if (FSelfClone) SetShowCaption(FSelfClone->ShowCaption());
    SetAutoPositionControls(false);
    SetAutoSize(false);
    SetAutoArrangeButtons(false);
    if (self.Freed()) return;
    if (FCompactBtn) {
      TAdvGlowButton* b = FCompactBtn;
      FCompactBtn = nullptr;
      b->Free();
    }
    if (self.Freed()) return;
    if (TAdvCustomToolBar* clone = FSelfClone) {
      // The copy's items come back, each watched: a handler run by the move
      // of one may free it, another, the copy or the group. The look they
      // take is the group's styler's as it is now.
      const bool styled = FToolBarStyler != nullptr;
      const bool systemFont = styled && FToolBarStyler->GlowButtonAppearance()->SystemFont();
      std::deque<TFreeWatch> items;
      for (int i = 0; i < clone->ControlCount(); ++i) items.emplace_back(clone->Controls(i));
      for (const TFreeWatch& watch : items) {
        if (self.Freed()) return;
        auto* c = static_cast<TControl*>(watch.Component());
        if (!c || !FSelfClone || c->Parent() != FSelfClone) continue;
        auto* glow = dynamic_cast<TAdvCustomGlowButton*>(c);
        bool down = glow && glow->Down();
        int left = c->Left(), top = c->Top();
        c->SetParent(this);
        if (self.Freed()) return;
        if (watch.Freed()) continue;
        // The button's look runs its handlers: as the button's own frame.
        const bool looks = !glow || InOwnFrame(glow, [&] {
          if (styled) {
            glow->Appearance()->SetSystemFont(systemFont);
            glow->Font()->SetColor(glow->Appearance()->SystemFont() ? clWindowText : glow->Appearance()->TextColor());
          }
          glow->SetDown(false);
          if (watch.Freed()) return;
          glow->SetDown(down);
        });
        if (self.Freed()) return;
        if (!looks || watch.Freed()) continue;
        c->SetBounds(left, top, c->Width(), c->Height());
        if (self.Freed()) return;
      }
      if (self.Freed()) return;
    }
    // The order the copy had, unless an item went or came meanwhile.
    bool sameItems = FATBControls->Count() == order.Count();
    for (int i = 0; sameItems && i < order.Count(); ++i) sameItems = FATBControls->IndexOf(order.Items(i)) >= 0;
    if (sameItems) FATBControls->AssignList(&order);
    if (FCompactWindow) {
      TAdvCustomToolBar* clone = FSelfClone;
      TCustomForm* window = FCompactWindow;
      FSelfClone = nullptr;
      FCompactWindow = nullptr;
      // The window goes last, unless a handler of the copy's last change
      // took it along.
      TRestoreWhileAlive closeWindow(window, [window] { window->Free(); });
      if (clone) {
        clone->RemoveFreeNotification(this);
        TFreeWatch copy(clone);
        clone->SetToolBarStyler(nullptr);
        if (!copy.Freed()) clone->Free();
      }
    } else if (FSelfClone) {
      FSelfClone->RemoveFreeNotification(this);
      FSelfClone = nullptr;
    }
    if (self.Freed()) return;
    FCompact = false;
    SetAutoPositionControls(FOldAutoPosition);
    SetAutoSize(FOldAutoSize);
    SetAutoArrangeButtons(FOldAutoArrangeButtons);
    if (self.Freed()) return;
    FCompactChanging = false;
  });
  dispatch_frames::Resume();
}

void TAdvCustomToolBar::UpdateSelfClone(bool MoveItems) {
  TAdvCustomToolBar* clone = FSelfClone;
  if (!clone) return;
  // The copy's setters run its handlers, which may free the copy, or the
  // group with its compact window and the copy: the update runs as the
  // copy's own frame, each item's look as the item's.
  InOwnFrame(clone, [&] {
    clone->SetToolBarStyler(FToolBarStyler);
    clone->FAutoPositionControls = false;
    clone->FAutoSize = false;
    clone->SetAutoArrangeButtons(false);
    clone->SetAllowFloating(FAllowFloating);
    clone->SetAutoOptionMenu(FAutoOptionMenu);
    clone->SetToolBarCaption(FCaption);
    clone->SetCaptionFont(FCaptionFont);
    clone->SetCaptionHeight(FCaptionHeight);
    clone->SetCaptionPosition(FCaptionPosition);
    clone->SetCaptionAlignment(FCaptionAlignment);
    clone->SetShowRightHandle(FShowRightHandle);
    clone->SetShowClose(FShowClose);
    clone->SetShowOptionIndicator(FShowOptionIndicator);
    clone->SetEnabled(Enabled());
    clone->SetImages(FImages);
    clone->SetDisabledImages(FDisabledImages);
    clone->SetShowHint(ShowHint());
    clone->Font()->Assign(Font());
    clone->SetOptionMenu(FOptionMenu);
    IToolBarPage* page = PageOf(this);
    IToolBarPager* pager = page ? page->PageParentPager() : nullptr;
    if (FParentOptionPicture && pager) {
      clone->SetOptionPicture(pager->PagerOptionPicture());
      clone->SetOptionDisabledPicture(pager->PagerOptionDisabledPicture());
    } else {
      clone->SetOptionPicture(FIOptionPicture);
      clone->SetOptionDisabledPicture(FIOptionDisabledPicture);
    }
    clone->SetParentOptionPicture(false);
    clone->OnOptionClick = OnOptionClick;
    if (!MoveItems) return;
    TDbgList order;
    order.AssignList(FATBControls);
    // The moves run handlers (a resize) that may free an item, the copy or
    // the group: what went is left alone, and the move ends once the copy or
    // the group went.
    TFreeWatch self(this), copy(clone);
    auto ended = [&] { return self.Freed() || copy.Freed(); };
    // The clone takes the group's size: no size rule of a new toolbar holds it.
    clone->Constraints()->SetLimits(0, 0, 0, 0);
    clone->SetBounds(clone->Left(), clone->Top(), Width(), Height());
    if (ended()) return;
    clone->SetShowCaption(FShowCaption);
    if (ended()) return;
    SetShowCaption(false);
    if (ended()) return;
    std::deque<TFreeWatch> items;
    for (int i = ControlCount() - 1; i >= 0; --i) items.emplace_back(Controls(i));
    for (const TFreeWatch& watch : items) {
      if (ended()) return;
      auto* c = static_cast<TControl*>(watch.Component());
      if (!c || c->Parent() != this || IsClass(c, L"TCompactWindow")) continue;
      auto* glow = dynamic_cast<TAdvGlowButton*>(c);
      bool down = glow && glow->Down();
      int left = c->Left(), top = c->Top();
      c->SetParent(clone);
      if (self.Freed() || copy.Freed()) return;
      if (watch.Freed()) continue;
      c->SetBounds(left, top, c->Width(), c->Height());
      if (self.Freed() || copy.Freed()) return;
      if (watch.Freed()) continue;
      if (glow && FToolBarStyler) {
        // The button's look runs its handlers: as the button's own frame.
        TGlowButtonAppearance* look = FToolBarStyler->GlowButtonAppearance();
        bool systemFont = look->SystemFont();
        TColor text = systemFont ? clWindowText : look->TextColor();
        InOwnFrame(glow, [&] {
          glow->Appearance()->SetSystemFont(systemFont);
          glow->Font()->SetColor(text);
          glow->SetDown(down);
        });
        if (self.Freed() || copy.Freed()) return;
      }
    }
    if (ended()) return;
    bool sameItems = clone->FATBControls->Count() == order.Count();
    for (int i = 0; sameItems && i < order.Count(); ++i) sameItems = clone->FATBControls->IndexOf(order.Items(i)) >= 0;
    if (sameItems) clone->FATBControls->AssignList(&order);
    if (!clone->FCtrlVisList) clone->FCtrlVisList = new TDbgList();
    clone->FCtrlVisList->Clear();
    for (int i = 0; i < clone->FATBControls->Count(); ++i)
      clone->FCtrlVisList->Add(static_cast<TControl*>(clone->FATBControls->Items(i))->Visible() ? clone : nullptr);
  });
}

void TAdvCustomToolBar::CompactButtonClick(TObject* Sender) {
  if (!FCompact || !FCompactWindow) return;
  auto* window = static_cast<TCompactWindow*>(FCompactWindow);
  // The copy's sizing, the window's font, size and showing and OnCompactShow
  // run handlers, which may free the window, the copy or the group: the
  // drop runs as the group's own frame, and nothing drops once the window
  // or the copy went.
  TFreeWatch windowLives(window);
  InOwnFrame(this, [&] {
    window->SetScaled(false);
    window->SetPixelsPerInch(DPIPixelsPerInch);
    bool onPage = PageOf(this) != nullptr;
    TAdvCustomToolBar* clone = FSelfClone;
    if (clone && FOldAutoPosition && FOldAutoSize && onPage && FCompactSmallest) {
      if (!InOwnFrame(clone, [&] {
            clone->BuildSequenceList(clone->FSeqControlList, true);
            clone->FAutoPositionControls = FOldAutoPosition;
            clone->FAutoSize = FOldAutoSize;
            clone->GrowToLargest();
          }))
        return;
      FCompactSmallest = false;
    }
    clone = FSelfClone;
    if (clone && FOldAutoPosition && onPage) {
      TDbgList* vis = clone->FCtrlVisList;
      bool changed = !vis || vis->Count() != clone->FATBControls->Count();
      for (int i = 0; !changed && i < vis->Count(); ++i)
        changed = (vis->Items(i) != nullptr) != static_cast<TControl*>(clone->FATBControls->Items(i))->Visible();
      if (changed) {
        if (!vis) clone->FCtrlVisList = vis = new TDbgList();
        vis->Clear();
        for (int i = 0; i < clone->FATBControls->Count(); ++i)
          vis->Add(static_cast<TControl*>(clone->FATBControls->Items(i))->Visible() ? clone : nullptr);
        bool old = clone->FAutoPositionControls;
        clone->FAutoPositionControls = true;
        if (!InOwnFrame(clone, [&] { clone->PositionControls(FOldAutoSize); })) return;
        clone->FAutoPositionControls = old;
      }
    }
    TPoint p = Parent() ? Parent()->ClientToScreen(TPoint(Left(), Top() + Height() + 1)) : TPoint(Left(), Top());
    RECT work{};
    HMONITOR monitor = MonitorFromPoint(p, MONITOR_DEFAULTTONULL);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (monitor && GetMonitorInfoW(monitor, &info))
      work = info.rcWork;
    else
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The window's font runs its handlers, which may free the window or,
    // with it, the toolbar: nothing drops then.
    if (TCustomForm* form = GetParentForm(this)) window->Font()->Assign(form->Font());
    if (windowLives.Freed()) return;
    window->SetDropDownButton(dynamic_cast<TAdvGlowButton*>(static_cast<TObject*>(Sender)));
    clone = FSelfClone;
    if (clone) {
      bool old = clone->FAutoSize;
      clone->FAutoSize = true;
      if (!InOwnFrame(clone, [&] { clone->AutoSizeToolBar(); })) return;
      clone->FAutoSize = old;
    }
    window->SetWindowSize();
    if (windowLives.Freed()) return;
    if (p.x + window->Width() > work.right && p.x < work.right) p.x = work.right - window->Width();
    int w = window->Width(), h = window->Height();
    window->SetBounds(p.x, p.y, 1, 1);
    if (windowLives.Freed()) return;
    // OnCompactShow may free the group (its page closing, say): the group's
    // own frame ends then. It may also take the group out of its compact
    // form: the window went with it and nothing drops. From the floating
    // ribbon: the drop-down taking the activation must not make the
    // floating ribbon hide and take the group away.
    THeldWindowHide held(PageOf(this));
    DoCompactShow();
    if (windowLives.Freed()) return;
    window->SetVisible(true);
    if (windowLives.Freed()) return;
    window->SetBounds(p.x, p.y, w, h);
    if (windowLives.Freed()) return;
    window->SetRoundRegion();
  });
  dispatch_frames::Resume();
}

void TAdvCustomToolBar::HideCompactWindow() {
  if (FCompact && FCompactWindow && FCompactWindow->Visible()) FCompactWindow->Hide();
}

void TAdvCustomToolBar::PostCompactWindowHide() {
  if (HandleAllocated()) PostMessageW(Handle(), WM_TBCOMPACTWINHIDE, 0, 0);
}

void TAdvCustomToolBar::NotifyCompactClosed() {
  if (IsDesigning()) return;
  if (IToolBarPage* page = PageOf(this)) {
    IToolBarPager* pager = page->PageParentPager();
    if (!pager) pager = page->PageMinimizedWindowPager();
    if (pager) pager->PagerCompactClosed(FCompactBtn);
    return;
  }
  if (IsClass(FParent, L"TCompactWindow") && FSelfClone)
    if (IToolBarPage* page = PageOf(FSelfClone))
      if (IToolBarPager* pager = page->PageParentPager()) pager->PagerCompactClosed(FSelfClone->FCompactBtn);
}

void TAdvCustomToolBar::UpdateControlsVisibility() {
  if (FInternalControlPositioning || !FCompact || !FSelfClone || IsLoading() || IsDesigning()) return;
  if (!FOldAutoPosition || !FOldAutoSize || !PageOf(this)) return;
  if (FCompactChanging || FSelfClone->FCompactChanging || !FCompactSmallest) return;
  FSelfClone->BuildSequenceList(FSelfClone->FSeqControlList, true);
  FSelfClone->FAutoPositionControls = FOldAutoPosition;
  FSelfClone->FAutoSize = FOldAutoSize;
  if (FParent && FParent->HandleAllocated()) SendMessageW(FParent->Handle(), WM_SIZE, 0, 0);
}

void TAdvCustomToolBar::UpdateCompactButtonAppearance() {
  if (FCompact && FCompactBtn && FCurrentToolBarStyler)
    FCompactBtn->Appearance()->Assign(FCurrentToolBarStyler->CompactGlowButtonAppearance());
}

void TAdvCustomToolBar::SetCompactCaption(const String& Value) {
  if (FCompactCaption == Value) return;
  FCompactCaption = Value;
  if (FCompactBtn && FCompactBtn->Caption() != Value) FCompactBtn->SetCaption(Value);
}

void TAdvCustomToolBar::CompactPictureChanged() {
  InOwnFrame(this, [&] {
    if (FCompact && FCompactBtn) FCompactBtn->Picture()->Assign(FICompactPicture);
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvCustomToolBar::SetCompactImageIndex(int Value) {
  if (FCompactImageIndex == Value) return;
  FCompactImageIndex = Value;
  // The button's new image runs its handlers, which may free the toolbar.
  InOwnFrame(this, [&] {
    if (FCompact && FCompactBtn && PageOf(this) && !IsLoading() && !IsDesigning()) {
      if (!FICompactPicture->Empty() || !FImages || Value < 0) {
        if (Value < 0) FCompactBtn->SetImageIndex(Value);
      } else {
        SetCompactButtonImage();
      }
    }
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TAdvCustomToolBar::SetOnCompactCloseQuery(TCloseQueryEvent Value) {
  OnCompactCloseQuery = Value;
  if (FCompact && FCompactWindow) FCompactWindow->OnCloseQuery = Value;
}
