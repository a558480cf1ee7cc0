#include "ui/controls/buttons/DBAdvGlowButton.h"

#include "base/Forms.h"

namespace {
using T = TDBGlowButtonType;
using R = TDBBDisableControl;

const wchar_t* GlyphName(T Type) {
  switch (Type) {
    case T::dbFirst: return L"DBIMGFIRST";
    case T::dbPrior: return L"DBIMGPRIOR";
    case T::dbNext: return L"DBIMGNEXT";
    case T::dbLast: return L"DBIMGLAST";
    case T::dbInsert: case T::dbAppend: return L"DBIMGINSERT";
    case T::dbDelete: return L"DBIMGDELETE";
    case T::dbEdit: return L"DBIMGEDIT";
    case T::dbPost: return L"DBIMGPOST";
    case T::dbCancel: return L"DBIMGCANCEL";
    case T::dbRefresh: return L"DBIMGREFRESH";
    case T::dbCustom: break;
  }
  return nullptr;
}
}  // namespace

TDBAdvGlowButton::TDBAdvGlowButton(TComponent* AOwner) : TAdvCustomGlowButton(AOwner) {
  FDataLink = new TDBGlowButtonDataLink(this);
  auto changed = [this](TObject*) { UpdateEnabled(); };
  FDataLink->OnEditingChanged = changed;
  FDataLink->OnDataSetChanged = changed;
  FDataLink->OnActiveChanged = changed;
}

void TDBAdvGlowButton::Destroy() {
  // The link stays until the memory goes, unhooked and out of its source:
  // code that still holds the destroyed button reads it.
  FDataLink->OnEditingChanged = nullptr;
  FDataLink->OnDataSetChanged = nullptr;
  FDataLink->OnActiveChanged = nullptr;
  FDataLink->SetDataSource(nullptr);
  if (FInternalImages) {
    TCustomImageList* list = FInternalImages;
    FInternalImages = nullptr;
    list->Free();
  }
  TAdvCustomGlowButton::Destroy();
}

void TDBAdvGlowButton::Loaded() {
  TAdvCustomGlowButton::Loaded();
  if (ImageIndex() <= 0) LoadGlyph();
  UpdateEnabled();
}

void TDBAdvGlowButton::Notification(TComponent* AComponent, TOperation Operation) {
  // The glow button's part and the source's release run handlers that may
  // free the button: the rest follows as the button's own frame.
  InOwnFrame(this, [&] {
    TAdvCustomGlowButton::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove) return;
    if (AComponent == FInternalImages) FInternalImages = nullptr;
    if (FDataLink && AComponent == static_cast<TComponent*>(FDataLink->DataSource())) SetDataSource(nullptr);
  });
  dispatch_frames::Resume();
}

void TDBAdvGlowButton::SetDataSource(TDataSource* Value) {
  TDataSource* old = FDataLink->DataSource();
  // A destroyed button links to no source again.
  if (old == Value || Destroyed()) return;
  if (old && !old->IsDestroying()) old->RemoveFreeNotification(this);
  // Linked both ways before the link's change: its hooks (the state's
  // change, OnEnabledChanged) may free the button, which then lets the
  // source go as it ends. The change runs as the button's frame.
  if (Value) Value->FreeNotification(this);
  InOwnFrame(this, [&] {
    FDataLink->SetDataSource(Value);
    if (!IsLoading()) UpdateEnabled();
  });
  dispatch_frames::Resume();
}

void TDBAdvGlowButton::SetDBButtonType(TDBGlowButtonType Value) {
  if (Value == FDBButtonType) return;
  if (Value == T::dbDelete && FConfirmActionString.empty()) FConfirmActionString = L"Delete record?";
  FDBButtonType = Value;
  switch (Value) {
    case T::dbFirst: case T::dbPrior: FDisableControls = {R::drBOF, R::drEditing, R::drEmpty}; break;
    case T::dbNext: case T::dbLast: FDisableControls = {R::drEOF, R::drEditing, R::drEmpty}; break;
    case T::dbInsert: case T::dbAppend: FDisableControls = {R::drReadonly, R::drEditing}; break;
    case T::dbDelete: case T::dbEdit: FDisableControls = {R::drReadonly, R::drEditing, R::drEmpty}; break;
    case T::dbPost: case T::dbCancel: FDisableControls = {R::drNotEditing}; break;
    case T::dbRefresh: FDisableControls = {R::drEditing}; break;
    case T::dbCustom: break;
  }
  // The glyph's list tells its change, whose handlers may free the button:
  // the last step.
  if (!ComponentState().Contains(TComponentStateItem::csReading) && !IsLoading()) LoadGlyph();
}

void TDBAdvGlowButton::Click() {
  // The glow button's click (its hook, the action or OnClick) may free the
  // button or its form: the data-set operation follows only on a button
  // that lives.
  const bool lives = InOwnFrame(this, [&] {
    TAdvCustomGlowButton::Click();
    DoAction();
  });
  if (!lives) return;
  ProgramDoor({this});
}

// The steps of the click below are the button's own methods too, and the
// program may call each: a handler that frees the button or its form ends
// them there.
void TDBAdvGlowButton::DoBeforeAction(bool& DoAction) {
  const bool lives = InOwnFrame(this, [&] {
    if (!IsDesigning() && OnBeforeAction) OnBeforeAction(this, DoAction);
  });
  if (!lives) return;
  ProgramDoor({this});
}

void TDBAdvGlowButton::GetConfirm(String& Question, TMsgDlgButtons& Buttons, int& HelpCtx) {
  Question.clear();
  if (!FConfirmAction) return;
  Question = FConfirmActionString;
  Buttons = {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel};
  HelpCtx = 0;
  const bool lives = InOwnFrame(this, [&] {
    if (OnGetConfirm) OnGetConfirm(this, Question, Buttons, HelpCtx);
  });
  if (!lives) return;
  ProgramDoor({this});
}

bool TDBAdvGlowButton::AskConfirmation() {
  // A destroyed button asks nothing and confirms nothing.
  if (Destroyed()) return false;
  String question;
  TMsgDlgButtons buttons;
  int help = 0;
  GetConfirm(question, buttons, help);
  if (question.empty()) return true;
  int r = MessageDlgPos(question, TMsgDlgType::mtConfirmation, buttons, help, -1, -1);
  return r == mrOk || r == mrYes;
}

void TDBAdvGlowButton::DoAction() {
  InOwnFrame(this, [&] { RunAction(); });
  dispatch_frames::Resume();
}

void TDBAdvGlowButton::RunAction() {
  if (!AskConfirmation()) return;
  bool doAction = FDBButtonType != T::dbCustom;
  try {
    DoBeforeAction(doAction);
    TDataSource* source = FDataLink->DataSource();
    if (doAction && source && source->State() != TDataSetState::dsInactive && source->DataSet()) {
      TDataSet* d = source->DataSet();
      switch (FDBButtonType) {
        case T::dbFirst: d->First(); break;
        case T::dbPrior: d->Prior(); break;
        case T::dbNext: d->Next(); break;
        case T::dbLast: d->Last(); break;
        case T::dbInsert: d->Insert(); break;
        case T::dbAppend: d->Append(); break;
        case T::dbDelete: d->Delete(); break;
        case T::dbEdit: d->Edit(); break;
        case T::dbPost: d->Post(); break;
        case T::dbCancel: d->Cancel(); break;
        case T::dbRefresh: d->Refresh(); break;
        case T::dbCustom: break;
      }
      // The data set's tellings may have freed the button (a link's hook):
      // its frame ends here, before OnAfterAction.
      dispatch_frames::Resume();
    }
  } catch (const EControlFreed&) {
    // A handler freed the button: its frame ends, and OnAfterAction is not
    // told of a freed button.
    throw;
  } catch (...) {
    dispatch_frames::Resume();
    bool show = true;
    if (OnAfterAction) OnAfterAction(this, show);
    if (show) throw;
    return;
  }
  if (doAction && OnAfterAction) {
    bool show = false;
    OnAfterAction(this, show);
  }
}

void TDBAdvGlowButton::UpdateEnabled() {
  if (IsDesigning() || IsDestroying() || !FAutoDisable) return;
  // Run by data-set changes from anywhere: OnGetEnabled, the enabled change
  // and OnEnabledChanged may free the button or its form, which ends it
  // there (its running mark included).
  InOwnFrame(this, [&] {
    bool was = Enabled();
    WithFlagSet(this, FInProcUpdateEnabled, [&] { ApplyEnabled(was); });
    LoadGlyph();
  });
  dispatch_frames::Resume();
}

void TDBAdvGlowButton::ApplyEnabled(bool Was) {
  if (FDataLink->Active()) {
    TDataSet* d = FDataLink->DataSet();
    TDBBDisableControls reasons;
    if (d->Bof()) reasons.Include(R::drBOF);
    if (d->Eof()) reasons.Include(R::drEOF);
    if (!d->CanModify()) reasons.Include(R::drReadonly);
    if (d->Bof() && d->Eof()) reasons.Include(R::drEmpty);
    reasons.Include(FDataLink->Editing() ? R::drEditing : R::drNotEditing);
    TDBBDisableControls checked = FDisableControls;
    checked.Exclude(R::drEvent);
    bool enabled = (checked * reasons).Empty();
    if (FDisableControls.Contains(R::drEvent) && OnGetEnabled) OnGetEnabled(this, enabled);
    SetEnabled(enabled);
  } else {
    SetEnabled(false);
  }
  if (Enabled() != Was && OnEnabledChanged) OnEnabledChanged(this);
}

void TDBAdvGlowButton::LoadGlyph() {
  if (IsLoading() || Images() || (!Enabled() && DisabledImages()) || FDBButtonType == T::dbCustom) return;
  // The list tells each change, and its handlers may free it or the button
  // (which frees the list with it): the loading runs as the button's own
  // frame and stops when the list went.
  InOwnFrame(this, [&] {
    if (!FInternalImages) {
      auto* made = new TImageList(this, 16, 16);
      made->SetMasked(true);
      made->SetDrawingStyle(TDrawingStyle::dsTransparent);
      FInternalImages = made;
    }
    TFreeWatch list(FInternalImages);
    FInternalImages->Clear();
    if (list.Freed()) return;
    String name = GlyphName(FDBButtonType);
    if (!Enabled()) name += L"D";
    TBitmap glyph(16, 16);
    glyph.LoadFromResourceName(GetModuleHandleW(nullptr), name);
    glyph.SetTransparent(true);
    FInternalImages->AddMasked(&glyph, 0x00FF00FF);
    if (list.Freed()) return;
    FImageIndex = 0;
    Invalidate();
  });
  dispatch_frames::Resume();
}

void TDBAdvGlowButton::Dispatch(TMessage& Message) {
  if (Message.Msg == CM_ENABLEDCHANGED) {
    TAdvCustomGlowButton::Dispatch(Message);
    if (!FInProcUpdateEnabled && !IsLoading() && !IsDestroying()) UpdateEnabled();
    return;
  }
  TAdvCustomGlowButton::Dispatch(Message);
}
