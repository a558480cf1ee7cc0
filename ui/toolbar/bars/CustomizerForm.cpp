#include "ui/toolbar/bars/CustomizerForm.h"

#include <algorithm>
#include <deque>

#include "base/Dialogs.h"
#include "base/ImgList.h"
#include "base/IniFiles.h"
#include "ui/draw/GdipPicture.h"
#include "ui/toolbar/bars/AdvToolBarCustomizer.h"
#include "ui/toolbar/bars/CustomizerBtnForm.h"

namespace {

TCustomizerForm* gCustomizerForm = nullptr;


bool IsToolBarButton(TControl* C) { return C && C->ClassName() == String(L"TAdvToolBarButton"); }

String Key(int I, const wchar_t* Suffix = L"") { return L"Name" + std::to_wstring(I) + Suffix; }

// The glyphs of the ten speed buttons, 16 x 16 on a fuchsia mask.
enum { gTop, gUp, gDown, gBottom, gAdd, gAddGlow, gSeparator, gDelete, gClear, gEdit, gCount };

// Disabled glyphs are drawn in grey.
void DrawGlyph(TCanvas* C, int Glyph, bool Disabled) {
  auto ink = [&](TColor Color) { return Disabled ? clGray : Color; };
  C->Brush()->SetColor(clFuchsia);
  C->FillRect(TRect(0, 0, 16, 16));
  C->Pen()->SetColor(ink(clBlack));
  C->Brush()->SetColor(ink(clBlack));
  auto tri = [&](int Tip, int Dir) {  // a filled triangle, 7 rows
    for (int r = 0; r < 5; ++r) C->FillRect(TRect(8 - r, Tip + Dir * r, 9 + r, Tip + Dir * r + 1));
  };
  switch (Glyph) {
    case gTop: C->FillRect(TRect(3, 3, 14, 5)); tri(6, 1); break;
    case gUp: tri(5, 1); break;
    case gDown: tri(10, -1); break;
    case gBottom: tri(9, -1); C->FillRect(TRect(3, 11, 14, 13)); break;
    case gAdd: C->FillRect(TRect(7, 3, 10, 14)); C->FillRect(TRect(3, 7, 14, 10)); break;
    case gAddGlow:
      C->Brush()->SetColor(ink(static_cast<TColor>(0x40C0FF)));
      C->Ellipse(1, 1, 15, 15);
      C->Brush()->SetColor(ink(clBlack));
      C->FillRect(TRect(7, 4, 9, 12));
      C->FillRect(TRect(4, 7, 12, 9));
      break;
    case gSeparator: C->FillRect(TRect(7, 2, 9, 14)); break;
    case gDelete:
    case gClear:
      C->Pen()->SetColor(ink(Glyph == gDelete ? clMaroon : clRed));
      for (int d = 0; d < 2; ++d) {
        C->MoveTo(4 + d, 4);
        C->LineTo(13 + d, 13);
        C->MoveTo(12 + d, 4);
        C->LineTo(3 + d, 13);
      }
      if (Glyph == gClear) {
        C->Brush()->SetColor(ink(clRed));
        C->FrameRect(TRect(1, 1, 15, 15));
      }
      break;
    case gEdit:
      C->Brush()->SetColor(ink(clNavy));
      for (int k = 0; k < 9; ++k) C->FillRect(TRect(11 - k, 3 + k, 14 - k, 5 + k));
      break;
    default: break;
  }
}

// Adds a line to a list box as the box's own frame: the change runs its
// handlers, which may free the box or the dialog. Whether the box lives.
VANTREL_LAST_ACT bool AddLineAlive(TListBox* Box, const String& Text, TObject* Obj) {
  return InOwnFrame(Box, [&] { Box->Items()->AddObject(Text, Obj); });
}

// Shows or hides one of the dialog's controls as its own frame: the change
// runs its handlers, which may free it or the dialog. Whether it lives.
VANTREL_LAST_ACT bool ShowAlive(TControl* C, bool Visible) {
  return InOwnFrame(C, [&] { C->SetVisible(Visible); });
}

// Enables or disables one of the dialog's controls as its own frame.
// Whether it lives; one that went before (none) is passed over.
VANTREL_LAST_ACT bool EnableAlive(TControl* C, bool Enabled) {
  if (!C) return true;
  return InOwnFrame(C, [&] { C->SetEnabled(Enabled); });
}

// Moves one of the dialog's controls to L, T (its size kept) as its own
// frame. Whether it lives.
VANTREL_LAST_ACT bool PlaceAlive(TControl* C, int L, int T) {
  const bool lives = InOwnFrame(C, [&] { C->SetBounds(L, T, C->Width(), C->Height()); });
  dispatch_frames::Resume();
  return lives;
}

// Moves a control of a dialog made here, which nobody else holds yet, to
// L, T (its size kept).
VANTREL_LAST_ACT void MoveControl(TControl* C, int L, int T) { C->SetBounds(L, T, C->Width(), C->Height()); }

// Puts a shown control of a dialog made here at V, under the one before,
// and V under it.
VANTREL_LAST_ACT void StackControl(TControl* C, int& V) {
  if (!C->Visible()) return;
  const int top = V, height = C->Height();
  V += height;
  C->SetBounds(C->Left(), top, C->Width(), height);
}

}  // namespace

TCustomizerForm* CustomizerForm() { return gCustomizerForm; }

// ---------------------------------------------------------------------------
// Building the dialog

TAdvGlowButton* TCustomizerForm::SpeedButton(const wchar_t* Name, int Top, int Glyph, const String& Hint,
                                             void (TCustomizerForm::*Handler)(TObject*)) {
  // Made here, with no handler until its click is given last.
  auto* b = new TAdvGlowButton(this);
  b->SetName(Name);
  b->SetParent(GroupBox1);
  b->SetBounds(173, Top, 23, 22);
  b->SetImages(FGlyphs);
  b->SetDisabledImages(FDisabledGlyphs);
  b->SetImageIndex(Glyph);
  b->SetCaption(L"");
  b->SetHint(Hint);
  b->SetShowHint(true);
  b->OnClick = [this, Handler](TObject* S) { (this->*Handler)(S); };
  return b;
}

TCustomizerForm::TCustomizerForm(TComponent* AOwner, TAdvToolBarCustomizer* Customizer)
    : TForm(AOwner), FToolBarCustomizer(Customizer) {
  TDialogSettings* ds = Customizer->DialogSettings();
  SetUpDialogFrame(this, 387, 363, ds->Caption());

  FGlyphs = new TCustomImageList(this, 16, 16);
  FDisabledGlyphs = new TCustomImageList(this, 16, 16);
  for (int g = 0; g < gCount; ++g)
    for (TCustomImageList* list : {FGlyphs, FDisabledGlyphs}) {
      TBitmap bmp(16, 16, TPixelFormat::pf24bit);
      DrawGlyph(bmp.Canvas(), g, list == FDisabledGlyphs);
      list->AddMasked(&bmp, clFuchsia);
    }

  GroupBox1 = PlaceDialogControl<TGroupBox>(this, this, L"GroupBox1", 9, 3, 369, 253);
  LblToolbarItems = PlaceDialogControl<TLabel>(GroupBox1, this, L"LblToolbarItems", 9, 10);
  LblToolbarItems->SetCaption(ds->ToolBarLabel());
  LstBxToolBarItems = PlaceDialogControl<TListBox>(GroupBox1, this, L"LstBxToolBarItems", 7, 26, 162, 219);
  LstBxToolBarItems->SetStyle(TListBoxStyle::lbOwnerDrawFixed);
  LstBxToolBarItems->SetItemHeight(20);
  LstBxToolBarItems->OnDrawItem = [this](TWinControl* C, int I, const TRect& R, TOwnerDrawState S) {
    LstBxToolBarItemsDrawItem(C, I, R, S);
  };
  LstBxToolBarItems->OnClick = [this](TObject*) { UpdateButtons(); };
  LstBxToolBarItems->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { UpdateButtons(); };
  // Rows drag with the mouse within the list, and commands from the command
  // list onto it (the item list's drag mode follows ReOrder).
  LstBxToolBarItems->SetDragMode(TDragMode::dmAutomatic);
  LstBxToolBarItems->OnDragOver = [this](TObject* S, TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    LstBxToolBarItemsDragOver(S, Source, X, Y, State, Accept);
  };
  LstBxToolBarItems->OnDragDrop = [this](TObject* S, TObject* Source, int X, int Y) {
    LstBxToolBarItemsDragDrop(S, Source, X, Y);
  };
  LstBxToolBarItems->OnDblClick = [this](TObject* S) { LstBxToolBarItemsDblClick(S); };

  TopButton = SpeedButton(L"TopButton", 26, gTop, ds->TopHint(), &TCustomizerForm::TopButtonClick);
  UpButton = SpeedButton(L"UpButton", 48, gUp, ds->UpHint(), &TCustomizerForm::UpButtonClick);
  DownButton = SpeedButton(L"DownButton", 70, gDown, ds->DownHint(), &TCustomizerForm::DownButtonClick);
  BottomButton = SpeedButton(L"BottomButton", 92, gBottom, ds->BottomHint(), &TCustomizerForm::BottomButtonClick);
  AddButton = SpeedButton(L"AddButton", 114, gAdd, ds->AddHint(), &TCustomizerForm::AddButtonClick);
  AddGlowButton =
      SpeedButton(L"AddGlowButton", 136, gAddGlow, ds->AddGlowButtonHint(), &TCustomizerForm::AddGlowButtonClick);
  SeparatorButton = SpeedButton(L"SeparatorButton", 158, gSeparator, ds->AddSeparatorHint(),
                                &TCustomizerForm::SeparatorButtonClick);
  DeleteButton = SpeedButton(L"DeleteButton", 180, gDelete, ds->DeleteHint(), &TCustomizerForm::DeleteButtonClick);
  ClearButton = SpeedButton(L"ClearButton", 202, gClear, ds->DeleteAllHint(), &TCustomizerForm::ClearButtonClick);
  BtnEdit = SpeedButton(L"BtnEdit", 224, gEdit, ds->EditHint(), &TCustomizerForm::BtnEditClick);

  LblCommands = PlaceDialogControl<TLabel>(GroupBox1, this, L"LblCommands", 201, 10);
  LblCommands->SetCaption(ds->CommandLabel());
  LstBxCommand = PlaceDialogControl<TListBox>(GroupBox1, this, L"LstBxCommand", 199, 26, 162, 193);
  LstBxCommand->SetItemHeight(13);
  LstBxCommand->OnClick = [this](TObject* S) { LstBxCommandClick(S); };
  LstBxCommand->SetDragMode(TDragMode::dmAutomatic);
  CmBxIcon = PlaceDialogControl<TComboBox>(GroupBox1, this, L"CmBxIcon", 199, 223, 162, 22);
  CmBxIcon->SetStyle(TComboBoxStyle::csOwnerDrawFixed);
  CmBxIcon->SetItemHeight(16);
  CmBxIcon->OnDrawItem = [this](TWinControl* C, int I, const TRect& R, TOwnerDrawState S) {
    CmBxIconDrawItem(C, I, R, S);
  };

  GroupBox2 = PlaceDialogControl<TGroupBox>(this, this, L"GroupBox2", 9, 258, 369, 65);
  LblCaption = PlaceDialogControl<TLabel>(GroupBox2, this, L"LblCaption", 7, 20);
  LblCaption->SetCaption(ds->CaptionLabel());
  EdtCaption = PlaceDialogControl<TEdit>(GroupBox2, this, L"EdtCaption", 64, 16, 103, 21);
  EdtCaption->OnChange = [this](TObject*) { SetModified(); };
  LblGlphPos = PlaceDialogControl<TLabel>(GroupBox2, this, L"LblGlphPos", 200, 21);
  LblGlphPos->SetCaption(ds->GlyphPosLabel());
  CmBxGlphPos = PlaceDialogControl<TComboBox>(GroupBox2, this, L"CmBxGlphPos", 301, 16, 60, 21);
  for (const String& s : {ds->GlyphPositionLeftCaption(), ds->GlyphPositionTopCaption(),
                          ds->GlyphPositionRightCaption(), ds->GlyphPositionBottomCaption()})
    CmBxGlphPos->Items()->Add(s);
  CmBxGlphPos->OnChange = [this](TObject*) { SetModified(); };
  ChkLargeIcon = PlaceDialogControl<TCheckBox>(GroupBox2, this, L"ChkLargeIcon", 7, 43, 162, 16);
  ChkLargeIcon->SetCaption(ds->LargeIconCheck());
  ChkLargeIcon->OnClick = [this](TObject*) { SetModified(); };

  BtnOk = PlaceDialogControl<TButton>(this, this, L"BtnOk", 122, 333, 75, 25);
  BtnOk->SetCaption(ds->OKButtonCaption());
  BtnOk->SetHint(ds->OKButtonHint());
  BtnOk->SetDefault(true);
  BtnOk->OnClick = [this](TObject* S) { OkBitBtnClick(S); };
  BtnCancel = PlaceDialogControl<TButton>(this, this, L"BtnCancel", 197, 333, 75, 25);
  BtnCancel->SetCaption(ds->CancelButtonCaption());
  BtnCancel->SetHint(ds->CancelButtonHint());
  BtnCancel->SetCancel(true);
  BtnCancel->SetModalResult(mrCancel);
  BtnReset = PlaceDialogControl<TButton>(this, this, L"BtnReset", 303, 334, 75, 24);
  BtnReset->SetCaption(ds->ResetButtonCaption());
  BtnReset->SetHint(ds->ResetButtonHint());
  BtnReset->SetModalResult(mrReset);
}

void TCustomizerForm::Destroy() {
  for (int i = 0; LstBxToolBarItems && i < LstBxToolBarItems->Items()->Count(); ++i) {
    if (TATBItemProp* p = Row(i)) p->Free();
    LstBxToolBarItems->Items()->SetObjects(i, nullptr);
  }
  TForm::Destroy();
}

TATBItemProp* TCustomizerForm::Row(int Index) {
  // The item list goes with the dialog: a destroyed dialog has no rows.
  if (!LstBxToolBarItems) return nullptr;
  return static_cast<TATBItemProp*>(LstBxToolBarItems->Items()->Objects(Index));
}

void TCustomizerForm::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove) return;
  // The item list goes with the form, before its other controls.
  if (AComponent == LstBxToolBarItems) LstBxToolBarItems = nullptr;
  // The controls that follow the selected row, one of which a handler may
  // free while the dialog shows (a drop target's, say): named no more, they
  // are passed over.
  auto forget = [AComponent](auto*& Control) {
    if (Control == AComponent) Control = nullptr;
  };
  forget(TopButton);
  forget(UpButton);
  forget(DownButton);
  forget(BottomButton);
  forget(AddButton);
  forget(DeleteButton);
  forget(ClearButton);
  forget(BtnEdit);
  forget(LstBxCommand);
  if (!LstBxToolBarItems) return;
  TStrings* rows = LstBxToolBarItems->Items();
  for (int i = 0; i < rows->Count(); ++i)
    if (TATBItemProp* p = Row(i); p && p->ATBItem == AComponent) p->ATBItem = nullptr;
}

bool TCustomizerForm::RowLives(int Index) {
  TATBItemProp* p = Row(Index);
  if (!p) return FToolBarCustomizer->FindToolBarControl(LstBxToolBarItems->Items()->Strings(Index)) != nullptr;
  return p->ATBItem || p->IsATBButton || p->IsGlowButton || p->IsSeparator;
}

TCustomImageList* TCustomizerForm::ToolBarImages() const {
  TAdvCustomToolBar* t = FToolBarCustomizer ? FToolBarCustomizer->AdvToolBar() : nullptr;
  return t ? t->Images() : nullptr;
}

// ---------------------------------------------------------------------------
// Filling and arranging

void TCustomizerForm::LoadComponents() {
  // The lists' and the controls' changes run their handlers, which may free
  // them, the dialog or the toolbar's items: the filling runs as the
  // dialog's own frame, each control's change as that control's, and stops
  // once one went.
  InOwnFrame(this, [this] {
    TAdvCustomToolBar* t = FToolBarCustomizer ? FToolBarCustomizer->AdvToolBar() : nullptr;
    if (!t) return;
    TCustomImageList* images = t->Images();
    const String caption = t->ToolBarCaption();
    int glyphPosition = 0;
    for (int i = 0; i < t->ToolBarControlCount(); ++i)
      if (IsToolBarButton(t->ToolBarControls(i))) {
        glyphPosition = static_cast<int>(static_cast<TAdvToolBarButton*>(t->ToolBarControls(i))->GlyphPosition());
        break;
      }
    const bool large = FToolBarCustomizer->LargeImages() && FToolBarCustomizer->LargeImages() == images;
    // The toolbar's items, each watched: a line's handlers may free one.
    std::deque<TFreeWatch> items;
    for (int i = 0; i < t->ToolBarControlCount(); ++i) items.emplace_back(t->ToolBarControls(i));
    if (images) LstBxToolBarItems->SetItemHeight(images->Height() + 3);
    TStrings* rows = LstBxToolBarItems->Items();
    for (const TFreeWatch& watch : items) {
      auto* c = static_cast<TControl*>(watch.Component());
      if (!c) continue;
      if (IsToolBarButton(c)) {
        auto* b = static_cast<TAdvToolBarButton*>(c);
        auto* p = new TATBItemProp;
        p->ATBItem = b;
        p->CommandID = b->FCommandID;
        p->CustomizerCreated = b->FCustomizerCreated;
        p->Caption = b->Text();
        p->Hint = b->Hint();
        p->Visible = b->Visible();
        p->ImageIndex = b->ImageIndex();
        p->ForceImageIndex = b->ForceImageIndex();
        p->ShowCaption = b->ShowCaption();
        b->FreeNotification(this);
        if (!AddLineAlive(LstBxToolBarItems, b->Text(), p)) return;
      } else if (dynamic_cast<TAdvToolBarSeparator*>(c)) {
        auto* p = new TATBItemProp;
        p->ATBItem = c;
        c->FreeNotification(this);
        if (!AddLineAlive(LstBxToolBarItems, L"Separator", p)) return;
      } else if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(c)) {
        auto* p = new TATBItemProp;
        p->ATBItem = g;
        p->CommandID = g->FCommandID;
        p->CustomizerCreated = g->FCustomizerCreated;
        p->Caption = g->Text();
        p->Hint = g->Hint();
        p->Visible = g->Visible();
        p->ImageIndex = g->ImageIndex();
        p->ShowCaption = g->ShowCaption();
        g->FreeNotification(this);
        if (!AddLineAlive(LstBxToolBarItems, g->Text(), p)) return;
      } else if (!AddLineAlive(LstBxToolBarItems, c->Name(), nullptr)) {
        return;
      }
    }
    TATBCommands* commands = FToolBarCustomizer->Commands();
    for (int i = 0; i < commands->Count(); ++i) {
      TATBCommand* cmd = commands->Items(i);
      if (!AddLineAlive(LstBxCommand, cmd->Caption(),
                        reinterpret_cast<TObject*>(static_cast<intptr_t>(cmd->ItemIndex() + 1))))
        return;
    }
    // The image list is watched too: a handler above may have freed it.
    TFreeWatch imageList(images);
    TCustomImageList* icons = imageList.Freed() ? nullptr : images;
    TDialogSettings* ds = FToolBarCustomizer->DialogSettings();
    const bool iconsShown = icons && icons->Count() > 0 && ds->EditGlyphVisible();
    if (!InOwnFrame(CmBxIcon, [&] {
          FillIconBox(CmBxIcon, icons, ds->GlyphEditNoneIconCaption());
          CmBxIcon->SetVisible(iconsShown);
        }))
      return;
    if (LstBxCommand) {
      if (!InOwnFrame(LstBxCommand, [&] {
            LstBxCommand->SetBounds(LstBxCommand->Left(), LstBxCommand->Top(), LstBxCommand->Width(),
                                    iconsShown ? 193 : 219);
          }))
        return;
    }
    if (!InOwnFrame(EdtCaption, [&] { EdtCaption->SetText(caption); })) return;
    CmBxGlphPos->SetItemIndex(glyphPosition);
    if (!InOwnFrame(ChkLargeIcon, [&] { ChkLargeIcon->SetChecked(large); })) return;
    if (LstBxCommand && commands->Count() > 0) {
      LstBxCommand->SetItemIndex(0);
      LstBxCommandClick(LstBxCommand);
    }
    if (rows->Count() > 0) LstBxToolBarItems->SetItemIndex(0);
    TButtonProperties* bp = FToolBarCustomizer->ButtonProperties();
    FCanEditBtn = bp->Caption() || bp->Hint() || bp->Glyph() || bp->ShowCaption() || bp->Visible();
    ArrangeOptionsGroup();
    UpdateButtons();
    FLoading = false;
  });
  dispatch_frames::Resume();
}

void TCustomizerForm::SetCaptionEdit(bool Value) {
  // Each control's change runs its handlers, which may free it or the
  // dialog.
  if (!ShowAlive(EdtCaption, Value)) return;
  LblCaption->SetVisible(Value);
}

void TCustomizerForm::SetGlyphPosition(bool Value) {
  if (!ShowAlive(CmBxGlphPos, Value)) return;
  LblGlphPos->SetVisible(Value);
}

void TCustomizerForm::ArrangeOptionsGroup() {
  // Each control's change runs its handlers, which may free it or the
  // dialog: the arranging runs as the dialog's own frame, each control's
  // change as that control's, and stops once one went.
  InOwnFrame(this, [this] {
    if (!ShowAlive(LblCaption, EdtCaption->Visible())) return;
    if (!ShowAlive(LblGlphPos, CmBxGlphPos->Visible())) return;
    const bool large = ChkLargeIcon->Visible();
    if (large) {
      if (!PlaceAlive(ChkLargeIcon, 50, 43)) return;
    }
    if (!EdtCaption->Visible()) {
      if (CmBxGlphPos->Visible()) {
        if (!PlaceAlive(LblGlphPos, 6, LblGlphPos->Top())) return;
        if (!PlaceAlive(CmBxGlphPos, 6 + LblGlphPos->Width() + 5, CmBxGlphPos->Top())) return;
        if (large) {
          if (!PlaceAlive(ChkLargeIcon, 200, 19)) return;
        }
      } else if (large) {
        if (!PlaceAlive(ChkLargeIcon, 7, 16)) return;
      }
    } else if (!CmBxGlphPos->Visible() && large) {
      if (!PlaceAlive(ChkLargeIcon, 200, 19)) return;
    }
    if (!PlaceAlive(EdtCaption, LblCaption->Left() + LblCaption->Width() + 5, EdtCaption->Top())) return;
    if (!PlaceAlive(LblGlphPos, CmBxGlphPos->Left() - 5 - LblGlphPos->Width(), LblGlphPos->Top())) return;
    const bool group = EdtCaption->Visible() || CmBxGlphPos->Visible() || large;
    if (!GroupBox2->Visible() || group) return;
    const int h = GroupBox2->Height();
    if (!ShowAlive(GroupBox2, false)) return;
    SetClientHeight(ClientHeight() - h);
    if (!PlaceAlive(BtnOk, BtnOk->Left(), BtnOk->Top() - h)) return;
    if (!PlaceAlive(BtnCancel, BtnCancel->Left(), BtnCancel->Top() - h)) return;
    PlaceAlive(BtnReset, BtnReset->Left(), BtnOk->Top());
  });
  dispatch_frames::Resume();
}

void TCustomizerForm::UpdateButtons() {
  if (Destroyed()) return;
  int n = LstBxToolBarItems->Items()->Count();
  int s = LstBxToolBarItems->ItemIndex();
  bool r = FToolBarCustomizer->Options()->ReOrder();
  bool edit = false;
  if (FCanEditBtn && s >= 0) {
    if (TATBItemProp* p = Row(s))
      edit = IsToolBarButton(p->ATBItem) || dynamic_cast<TAdvCustomGlowButton*>(p->ATBItem) || p->IsATBButton ||
             p->IsGlowButton;
  }
  const bool command = LstBxCommand && LstBxCommand->ItemIndex() >= 0;
  // Each button's change runs its handlers, which may free it or the
  // dialog: the rest stays as it was then.
  if (!EnableAlive(BtnEdit, edit)) return;
  if (!EnableAlive(TopButton, s > 0 && r)) return;
  if (!EnableAlive(UpButton, s > 0 && r)) return;
  if (!EnableAlive(DownButton, s >= 0 && s < n - 1 && r)) return;
  if (!EnableAlive(BottomButton, s >= 0 && s < n - 1 && r)) return;
  if (!EnableAlive(AddButton, command)) return;
  if (!EnableAlive(DeleteButton, s >= 0)) return;
  if (ClearButton) ClearButton->SetEnabled(n > 0);
}

void TCustomizerForm::SetModified() {
  if (!FLoading) FModified = true;
}

// ---------------------------------------------------------------------------
// Editing the rows

void TCustomizerForm::MoveRow(int From, int To) {
  TListBox* box = LstBxToolBarItems;
  String text = box->Items()->Strings(From);
  TObject* obj = box->Items()->Objects(From);
  // The box's change runs its handlers, which may free it or the dialog.
  if (!InOwnFrame(box, [&] {
        box->Items()->Delete(From);
        box->Items()->InsertObject(To, text, obj);
        box->SetItemIndex(To);
      }))
    return;
  SetModified();
  UpdateButtons();
}

void TCustomizerForm::TopButtonClick(TObject*) {
  if (Destroyed()) return;
  int s = LstBxToolBarItems->ItemIndex();
  if (s >= 0) MoveRow(s, 0);
}

void TCustomizerForm::BottomButtonClick(TObject*) {
  if (Destroyed()) return;
  int s = LstBxToolBarItems->ItemIndex();
  if (s >= 0) MoveRow(s, LstBxToolBarItems->Items()->Count() - 1);
}

void TCustomizerForm::UpButtonClick(TObject*) {
  if (Destroyed()) return;
  int s = LstBxToolBarItems->ItemIndex();
  if (s > 0) MoveRow(s, s - 1);
}

void TCustomizerForm::DownButtonClick(TObject*) {
  if (Destroyed()) return;
  int s = LstBxToolBarItems->ItemIndex();
  if (s >= 0 && s < LstBxToolBarItems->Items()->Count() - 1) MoveRow(s, s + 1);
}

void TCustomizerForm::InsertRow(const String& Text, TATBItemProp* Prop) {
  TStrings* rows = LstBxToolBarItems->Items();
  int s = LstBxToolBarItems->ItemIndex();
  int at = s < 0 || s == rows->Count() - 1 ? rows->Count() : s + 1;
  // The box's change runs its handlers, which may free it or the dialog.
  TListBox* box = LstBxToolBarItems;
  if (!InOwnFrame(box, [&] {
        box->Items()->InsertObject(at, Text, Prop);
        box->SetItemIndex(at);
      }))
    return;
  SetModified();
  UpdateButtons();
}

void TCustomizerForm::InsertCommand(bool Glow) {
  if (Destroyed() || !LstBxCommand) return;
  int c = LstBxCommand->ItemIndex();
  if (c < 0) return;
  auto* p = new TATBItemProp;
  p->CustomizerCreated = true;
  p->IsATBButton = !Glow;
  p->IsGlowButton = Glow;
  int icon = CmBxIcon->ItemIndex();
  p->ImageIndex = icon < 0 || icon == CmBxIcon->Items()->Count() - 1 ? -1 : icon;
  p->ForceImageIndex = true;
  p->Caption = LstBxCommand->Items()->Strings(c);
  p->Hint = p->Caption;
  p->Visible = true;
  p->CommandID = c;
  InsertRow(p->Caption, p);
}

void TCustomizerForm::AddButtonClick(TObject*) { InsertCommand(false); }
void TCustomizerForm::AddGlowButtonClick(TObject*) { InsertCommand(true); }

void TCustomizerForm::SeparatorButtonClick(TObject*) {
  if (Destroyed()) return;
  auto* p = new TATBItemProp;
  p->CustomizerCreated = true;
  p->IsSeparator = true;
  // Unique among the toolbar's components and the separators inserted in
  // this run of the dialog.
  std::vector<String> taken;
  for (int i = 0; i < LstBxToolBarItems->Items()->Count(); ++i)
    if (TATBItemProp* r = Row(i); r && r->IsSeparator) taken.push_back(r->Caption);
  p->Caption = UniqueItemName(FToolBarCustomizer->AdvToolBar(), L"AdvToolBarSeparator", taken);
  InsertRow(L"Separator", p);
}

void TCustomizerForm::DeleteButtonClick(TObject*) {
  if (Destroyed()) return;
  TStrings* rows = LstBxToolBarItems->Items();
  int s = LstBxToolBarItems->ItemIndex();
  if (s < 0 || rows->Count() == 0) return;
  // The box's change runs its handlers, which may free it or the dialog;
  // the row's data goes either way, once the row is out of the box.
  TOwned<TATBItemProp> data(Row(s));
  TListBox* box = LstBxToolBarItems;
  if (!InOwnFrame(box, [&] {
        box->Items()->Delete(s);
        box->SetItemIndex(std::min(s, box->Items()->Count() - 1));
      }))
    return;
  SetModified();
  UpdateButtons();
}

void TCustomizerForm::ClearButtonClick(TObject*) {
  if (Destroyed()) return;
  int answer = MessageDlg(L"Are you sure that you want to clear ToolBar?", TMsgDlgType::mtConfirmation,
                          {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0);
  if (answer == mrNo) return;
  // The box's change runs its handlers, which may free it or the dialog;
  // each row's data goes either way.
  TListBox* box = LstBxToolBarItems;
  // Each row's data goes when the next row's is taken, the last one's at
  // the end.
  TOwned<TATBItemProp> data;
  if (!InOwnFrame(box, [&] {
        while (box->Items()->Count() > 0) {
          data = Row(box->Items()->Count() - 1);
          box->Items()->Delete(box->Items()->Count() - 1);
        }
      }))
    return;
  SetModified();
  UpdateButtons();
}

void TCustomizerForm::LstBxCommandClick(TObject*) {
  // Named no more once freed (with the dialog, or alone).
  if (!LstBxCommand) return;
  int c = LstBxCommand->ItemIndex();
  if (c >= 0) {
    int icon = static_cast<int>(reinterpret_cast<intptr_t>(LstBxCommand->Items()->Objects(c))) - 1;
    if (icon < 0) icon = CmBxIcon->Items()->Count() - 1;
    if (icon >= 0 && icon < CmBxIcon->Items()->Count()) CmBxIcon->SetItemIndex(icon);
  }
  UpdateButtons();
}

void TCustomizerForm::LstBxToolBarItemsDblClick(TObject* Sender) {
  if (BtnEdit && BtnEdit->Enabled() && BtnEdit->Visible()) BtnEditClick(Sender);
}

void TCustomizerForm::LstBxToolBarItemsDragOver(TObject*, TObject* Source, int, int, TDragState, bool& Accept) {
  Accept = Source == LstBxCommand || (Source == LstBxToolBarItems && FToolBarCustomizer->Options()->ReOrder());
}

void TCustomizerForm::LstBxToolBarItemsDragDrop(TObject* Sender, TObject* Source, int X, int Y) {
  if (Destroyed()) return;
  bool accept = true;
  LstBxToolBarItemsDragOver(Sender, Source, X, Y, TDragState::dsDragMove, accept);
  if (!accept) return;
  if (Source == LstBxToolBarItems) {
    // The dragged row is the selected one (the press selected it); it moves
    // only when dropped on another row.
    int from = LstBxToolBarItems->ItemIndex();
    int to = LstBxToolBarItems->ItemAtPos(TPoint(X, Y));
    if (from < 0 || to < 0 || from == to) return;
    MoveRow(from, to);
  } else if (LstBxCommand && LstBxCommand->ItemIndex() >= 0) {
    // The new button goes after the selected row, wherever it was dropped.
    AddButtonClick(Source);
  }
}

// ---------------------------------------------------------------------------
// Painting the rows

void TCustomizerForm::LstBxToolBarItemsDrawItem(TWinControl*, int Index, const TRect& Rect, TOwnerDrawState) {
  TCanvas* c = LstBxToolBarItems->Canvas();
  c->FillRect(Rect);
  TCustomImageList* images = ToolBarImages();
  int x = 2;
  if (TATBItemProp* p = Row(Index)) {
    TControl* item = p->ATBItem;
    auto image = [&](TCustomImageList* List, int I) {
      List->Draw(c, Rect.left + 2, Rect.top + 2, I);
      x += List->Width() + 8;
    };
    if (IsToolBarButton(item)) {
      auto* b = static_cast<TAdvToolBarButton*>(item);
      if (b->Glyph() && !b->Glyph()->Empty()) {
        c->Draw(Rect.left + 2, Rect.top + 2, b->Glyph());
        x += b->Glyph()->Width();
      } else if (b->ImageIndex() >= 0 && images) {
        image(images, p->ImageIndex);
      } else if (images) {
        x += images->Width() + 8;
      }
    } else if (dynamic_cast<TAdvToolBarSeparator*>(item) || p->IsSeparator) {
      x += 8;
    } else if (auto* g = dynamic_cast<TAdvCustomGlowButton*>(item)) {
      if (g->Picture() && !g->Picture()->Empty()) {
        c->Draw(Rect.left + 2, Rect.top + 2, g->Picture());
        x += g->Picture()->Width();
      } else if (g->ImageIndex() >= 0 && g->Images()) {
        image(g->Images(), p->ImageIndex);
      }
    } else if ((p->IsATBButton || p->IsGlowButton) && images && p->ImageIndex >= 0) {
      image(images, p->ImageIndex);
    }
  }
  x += 8;
  int h = c->TextHeight(L"Wg");
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  c->TextOut(Rect.left + x, Rect.top + (LstBxToolBarItems->ItemHeight() - h) / 2,
             LstBxToolBarItems->Items()->Strings(Index));
}

void TCustomizerForm::CmBxIconDrawItem(TWinControl*, int Index, const TRect& Rect, TOwnerDrawState) {
  DrawIconEntry(CmBxIcon, ToolBarImages(), Index, Rect, L"Wg");
}

// ---------------------------------------------------------------------------
// The button dialog

void TCustomizerForm::BtnEditClick(TObject*) {
  // The dialog's loop is this form's own: a handler that frees the form,
  // the customizer or the dialog meanwhile ends it without touching them.
  InOwnFrame(this, [&] {
    TButtonProperties* bp = FToolBarCustomizer->ButtonProperties();
    TCustomImageList* images = ToolBarImages();
    TCusBtnForm* f = new TCusBtnForm(this, FToolBarCustomizer);
    SetCusBtnForm(f);
    // The dialog goes at the end, unless what freed the customizer's form
    // (its owner) took it along.
    struct Done {
      TCusBtnForm* F;
      TFreeWatch Watch;
      ~Done() {
        SetCusBtnForm(nullptr);
        if (!Watch.Freed()) F->Free();
      }
    } done{f, TFreeWatch(f)};
    f->CmBxGlyph->SetVisible(false);
    if (bp->Glyph() && images) {
      FillIconBox(f->CmBxGlyph, images, FToolBarCustomizer->DialogSettings()->GlyphEditNoneIconCaption());
      f->CmBxGlyph->SetVisible(true);
    }
    int s = LstBxToolBarItems->ItemIndex();
    TATBItemProp* p = s >= 0 ? Row(s) : nullptr;
    if (p) {
      f->EdtBtnCaption->SetText(p->Caption);
      f->EdtBtnHint->SetText(p->Hint);
      f->ChkBtnShowCap->SetChecked(p->ShowCaption);
      f->ChkBtnVis->SetChecked(p->Visible);
      auto* glow = dynamic_cast<TAdvCustomGlowButton*>(p->ATBItem);
      bool enabled = !(glow && !glow->FCustomizerCreated);
      f->CmBxGlyph->SetEnabled(enabled);
      if (!enabled)
        f->CmBxGlyph->SetItemIndex(-1);
      else if (p->ImageIndex < f->CmBxGlyph->Items()->Count())
        f->CmBxGlyph->SetItemIndex(p->ImageIndex);
    }
    f->EdtBtnCaption->SetEnabled(bp->Caption());
    f->EdtBtnHint->SetVisible(bp->Hint());
    f->LblBtnHint->SetVisible(bp->Hint());
    f->CmBxGlyph->SetVisible(f->CmBxGlyph->Visible() && bp->Glyph());
    f->LblGlyph->SetVisible(f->CmBxGlyph->Visible());
    f->ChkBtnShowCap->SetVisible(bp->ShowCaption());
    f->ChkBtnVis->SetVisible(bp->Visible());
    if (!f->ChkBtnShowCap->Visible() && f->ChkBtnVis->Visible()) MoveControl(f->ChkBtnVis, 139, 11);
    int w = f->LblBtnCaption->Width();
    if (f->EdtBtnHint->Visible()) w = std::max(w, f->LblBtnHint->Width());
    if (f->CmBxGlyph->Visible()) w = std::max(w, f->LblGlyph->Width());
    if (w > 0) {
      int x = w + 12;
      MoveControl(f->EdtBtnCaption, x, f->EdtBtnCaption->Top());
      MoveControl(f->EdtBtnHint, x, f->EdtBtnHint->Top());
      MoveControl(f->CmBxGlyph, x, f->CmBxGlyph->Top());
      MoveControl(f->LblBtnCaption, x - 5 - f->LblBtnCaption->Width(), f->LblBtnCaption->Top());
      MoveControl(f->LblBtnHint, x - 5 - f->LblBtnHint->Width(), f->LblBtnHint->Top());
      MoveControl(f->LblGlyph, x - 5 - f->LblGlyph->Width(), f->LblGlyph->Top());
      int cx = std::max(f->ChkBtnShowCap->Left(), x + f->EdtBtnCaption->Width() + 4);
      MoveControl(f->ChkBtnShowCap, cx, f->ChkBtnShowCap->Top());
      MoveControl(f->ChkBtnVis, cx, f->ChkBtnVis->Top());
      int right = f->ChkBtnShowCap->Left() + f->ChkBtnShowCap->Width();
      if (right >= f->GroupBox1->Width()) {
        f->GroupBox1->SetBounds(f->GroupBox1->Left(), f->GroupBox1->Top(), right + 3, f->GroupBox1->Height());
        if (f->GroupBox1->Left() + f->GroupBox1->Width() >= f->Width())
          f->SetBounds(f->Left(), f->Top(), f->GroupBox1->Left() + f->GroupBox1->Width() + 6, f->Height());
      }
      MoveControl(f->BtnOk, f->Width() / 2 - f->BtnOk->Width(), f->BtnOk->Top());
      MoveControl(f->BtnCancel, f->BtnOk->Left() + f->BtnOk->Width(), f->BtnCancel->Top());
    }
    TPoint at = ClientToScreen(TPoint(75, 120));
    f->SetBounds(at.x, at.y, f->Width(), f->Height());
    if (f->ShowModal() != mrOk || !p) return;
    // The row may have gone while the dialog ran.
    if (s >= LstBxToolBarItems->Items()->Count() || Row(s) != p) return;
    if (!(IsToolBarButton(p->ATBItem) || dynamic_cast<TAdvCustomGlowButton*>(p->ATBItem) || p->IsATBButton ||
          p->IsGlowButton))
      return;
    p->Caption = f->EdtBtnCaption->Text();
    p->Hint = f->EdtBtnHint->Text();
    p->Visible = f->ChkBtnVis->Checked();
    p->ShowCaption = f->ChkBtnShowCap->Checked();
    if (bp->Glyph() && f->CmBxGlyph->Enabled()) {
      int sel = f->CmBxGlyph->ItemIndex();
      if (sel != p->ImageIndex) p->ForceImageIndex = true;
      p->ImageIndex = sel < 0 || sel == f->CmBxGlyph->Items()->Count() - 1 ? -1 : sel;
    }
    LstBxToolBarItems->Items()->SetStrings(s, p->Caption);
    SetModified();
  });
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// OK: the user's section

void TCustomizerForm::OkBitBtnClick(TObject*) {
  // Writing the rows names the toolbar's items, whose handlers may free the
  // dialog: the click runs as its own frame.
  InOwnFrame(this, [this] {
    SaveCustomizedLayout();
    SetModalResult(mrOk);
  });
  dispatch_frames::Resume();
}

void TCustomizerForm::SaveCustomizedLayout() {
  TAdvToolBarCustomizer* cz = FToolBarCustomizer;
  // A destroyed dialog's rows are gone: it leaves the user's section alone.
  if (Destroyed() || !cz || !cz->EnablePersistence() || cz->FileName().empty()) return;
  // An item without a Name could not be found again on loading. The naming
  // runs the items' handlers, which may free the customizer with this
  // dialog, or the toolbar: it comes before the user's section is erased,
  // so that a dialog freed there leaves the section as it was, and what the
  // rows need is read after it.
  if (!InOwnFrame(this, [cz] { cz->NameUnnamedItems(); })) return;
  const String file = cz->FileName();
  TIniFile ini(file);
  const String section = cz->UserSection();
  ini.EraseSection(section);
  WriteRows(ini, section);
  dispatch_frames::Resume();
}

void TCustomizerForm::WriteRows(TIniFile& Ini, const String& S) {
  TAdvToolBarCustomizer* cz = FToolBarCustomizer;
  // Nil when the toolbar was freed while the dialog ran: its items went
  // with it, and only the rows inserted in the dialog are left to write.
  TAdvCustomToolBar* t = cz->AdvToolBar();
  TButtonProperties* bp = cz->ButtonProperties();
  TStrings* rows = LstBxToolBarItems->Items();
  // Only the rows whose items live are written, numbered without gaps.
  std::vector<int> living;
  for (int i = 0; i < rows->Count(); ++i)
    if (RowLives(i)) living.push_back(i);
  // Names of the listed items may not be given to new ones.
  std::vector<String> taken;
  for (int i : living)
    if (TATBItemProp* p = Row(i); p && p->ATBItem) taken.push_back(p->ATBItem->Name());
  auto fresh = [&](const String& Base) {
    String name = UniqueItemName(t, Base, taken);
    taken.push_back(name);
    return name;
  };
  if (EdtCaption->Visible()) Ini.WriteString(S, L"ATBCaption", EdtCaption->Text());
  if (CmBxGlphPos->Visible()) Ini.WriteInteger(S, L"GlyphPosition", CmBxGlphPos->ItemIndex());
  if (ChkLargeIcon->Visible()) Ini.WriteBool(S, L"LargeIcon", ChkLargeIcon->Checked());
  Ini.WriteInteger(S, L"ToolBarItemCount", static_cast<int>(living.size()));
  auto button = [&](int I, TATBItemProp* P, const wchar_t* Class, bool Command) {
    Ini.WriteString(S, Key(I, L".ClassName"), Class);
    if (Command) Ini.WriteInteger(S, Key(I, L".CommandID"), P->CommandID);
    if (bp->Glyph()) {
      Ini.WriteInteger(S, Key(I, L".ImageIndex"), P->ImageIndex);
      Ini.WriteBool(S, Key(I, L".ForceImageIndex"), P->ForceImageIndex);
    }
    if (bp->Visible()) Ini.WriteBool(S, Key(I, L".Visible"), P->Visible);
    if (bp->ShowCaption()) Ini.WriteBool(S, Key(I, L".ShowCaption"), P->ShowCaption);
    if (bp->Caption()) Ini.WriteString(S, Key(I, L".Caption"), P->Caption);
    if (bp->Hint()) Ini.WriteString(S, Key(I, L".Hint"), P->Hint);
  };
  for (size_t k = 0; k < living.size(); ++k) {
    const int row = living[k];
    const int i = static_cast<int>(k);
    TATBItemProp* p = Row(row);
    if (!p) {
      Ini.WriteString(S, Key(i), rows->Strings(row));
      Ini.WriteString(S, Key(i, L".ClassName"), L"-1");
    } else if (TControl* item = p->ATBItem) {
      Ini.WriteString(S, Key(i), item->Name());
      if (IsToolBarButton(item))
        button(i, p, L"ADVTOOLBARBUTTON", p->CustomizerCreated);
      else if (dynamic_cast<TAdvToolBarSeparator*>(item))
        Ini.WriteString(S, Key(i, L".ClassName"), L"ADVTOOLBARSEPARATOR");
      else if (dynamic_cast<TAdvCustomGlowButton*>(item))
        button(i, p, L"ADVCUSTOMGLOWBUTTON", p->CustomizerCreated);
      else
        Ini.WriteString(S, Key(i, L".ClassName"), L"-1");
    } else if (p->IsATBButton) {
      Ini.WriteString(S, Key(i), fresh(L"ADVTOOLBARBUTTON"));
      button(i, p, L"ADVTOOLBARBUTTON", true);
    } else if (p->IsGlowButton) {
      // Named after the command, with a number that no other item has, so
      // two glow buttons of one command both come back.
      const String base = rows->Strings(row);
      Ini.WriteString(S, Key(i), fresh(IsValidIdent(base) ? base : String(L"AdvGlowButton")));
      button(i, p, L"ADVCUSTOMGLOWBUTTON", true);
    } else if (p->IsSeparator) {
      bool free = IsValidIdent(p->Caption) &&
                  std::none_of(taken.begin(), taken.end(), [&](const String& n) { return SameText(n, p->Caption); }) &&
                  !cz->FindToolBarControl(p->Caption) && !(t && t->Owner() && t->Owner()->FindComponent(p->Caption));
      String name = free ? p->Caption : fresh(L"AdvToolBarSeparator");
      if (free) taken.push_back(name);
      Ini.WriteString(S, Key(i), name);
      Ini.WriteString(S, Key(i, L".ClassName"), L"ADVTOOLBARSEPARATOR");
    }
  }
  dispatch_frames::Resume();
}

// ---------------------------------------------------------------------------
// Running the dialog

bool PrepareCustomizerDialog(TCustomizerForm* f, TAdvToolBarCustomizer* Customizer) {
  // The controls' changes run their handlers, which may free the dialog:
  // the preparing runs as its own frame.
  return InOwnFrame(f, [&] {
    TDialogSettings* ds = Customizer->DialogSettings();
    TCustomizedOptions* o = Customizer->Options();
    f->SetCaptionEdit(ds->EditCaption());
    f->SetGlyphPosition(ds->EditGlyphPosition());
    f->ChkLargeIcon->SetVisible(ds->LargeIcon() && Customizer->LargeImages());
    f->LoadComponents();
    f->CmBxIcon->SetEnabled(ds->EditGlyph());
    // Without reordering the item list never drags (commands still drop on
    // it).
    const bool reorder = o->ReOrder();
    f->LstBxToolBarItems->SetDragMode(reorder ? TDragMode::dmAutomatic : TDragMode::dmManual);
    f->TopButton->SetVisible(reorder);
    f->UpButton->SetVisible(reorder);
    f->DownButton->SetVisible(reorder);
    f->BottomButton->SetVisible(reorder);
    f->DeleteButton->SetVisible(o->Delete());
    f->ClearButton->SetVisible(o->DeleteAll());
    f->AddButton->SetVisible(o->AddButton() && Customizer->Commands()->Count() > 0);
    f->SeparatorButton->SetVisible(o->AddSeparator());
    f->AddGlowButton->SetVisible(o->AddGlowButton());
    f->BtnEdit->SetVisible(o->EditButton());
    int v = f->TopButton->Visible() ? f->BottomButton->Top() + f->BottomButton->Height() : f->TopButton->Top();
    StackControl(f->AddButton, v);
    StackControl(f->AddGlowButton, v);
    StackControl(f->SeparatorButton, v);
    StackControl(f->DeleteButton, v);
    StackControl(f->ClearButton, v);
    StackControl(f->BtnEdit, v);
  });
}

void ShowCustomizerDialog(TAdvToolBarCustomizer* Customizer) {
  TAdvCustomToolBar* t = Customizer ? Customizer->AdvToolBar() : nullptr;
  if (!t || gCustomizerForm) return;
  TCustomizerForm* f = new TCustomizerForm(Customizer, Customizer);
  gCustomizerForm = f;
  // The dialog goes at the end, unless what freed the customizer (its
  // owner) took it along.
  struct Done {
    TCustomizerForm* F;
    TFreeWatch Watch;
    ~Done() {
      gCustomizerForm = nullptr;
      if (!Watch.Freed()) F->Free();
    }
  } done{f, TFreeWatch(f)};
  // The customizer's handlers and the dialog's loop run as the customizer's
  // own and the dialog's: one that frees either ends the dialog here.
  InOwnFrame(Customizer, [&] {
    InOwnFrame(f, [&] {
      if (!PrepareCustomizerDialog(f, Customizer)) return;
      auto screen = [&](int X, int Y) {
        return t->Parent() ? t->Parent()->ClientToScreen(TPoint(X, Y)) : TPoint(X, Y);
      };
      TPoint p = screen(t->Left() + t->Width() - 12, t->Top() + t->Height() + 1);
      RECT work{};
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
      if (p.y + f->Height() + 2 > work.bottom) p.y = work.bottom - f->Height() - 2;
      if (p.x + f->Width() > work.right)
        p.x = t->Position() == TDockAlign::daRight ? screen(t->Left() - f->Width(), 0).x : work.right - f->Width();
      bool canShow = true;
      int x = p.x, y = p.y;
      if (Customizer->OnCanShow) Customizer->OnCanShow(Customizer, x, y, canShow);
      if (!canShow) return;
      f->SetBounds(x, y, f->Width(), f->Height());
      if (Customizer->OnBeforeDisplay) Customizer->OnBeforeDisplay(Customizer);
      TModalResult r = f->ShowModal();
      if (r == mrOk) {
        if (f->Modified()) {
          Customizer->LoadCustomizedLayout();
          if (Customizer->OnAfterPost) Customizer->OnAfterPost(Customizer);
        }
      } else if (r == mrReset) {
        Customizer->RestoreDesignedLayout();
      }
    });
  });
}

void InitCustomizerDialogsUnit() { SetCustomizerDialogRunner(ShowCustomizerDialog); }
void FiniCustomizerDialogsUnit() { SetCustomizerDialogRunner(nullptr); }
