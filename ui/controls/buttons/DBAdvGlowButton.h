// The data-aware glow button: a click performs one data set operation
// (first, prior, next, last, insert, append, delete, edit, post, cancel,
// refresh), optionally after a confirmation; the button shows the
// operation's glyph and follows the data set's position and editing state
// with its enabled state.
#pragma once

#include "base/DB.h"
#include "base/Dialogs.h"
#include "ui/controls/buttons/AdvGlowButton.h"

enum class TDBGlowButtonType {
  dbCustom, dbFirst, dbPrior, dbNext, dbLast, dbInsert, dbAppend, dbDelete, dbEdit, dbPost, dbCancel, dbRefresh
};
enum class TDBBDisableControl { drBOF, drEOF, drReadonly, drNotEditing, drEditing, drEmpty, drEvent };
using TDBBDisableControls = Set<TDBBDisableControl>;

using TBeforeActionEvent = TEvent<void(TObject* Sender, bool& DoAction)>;
using TAfterActionEvent = TEvent<void(TObject* Sender, bool& ShowException)>;
using TGetConfirmEvent =
    TEvent<void(TObject* Sender, String& Question, TMsgDlgButtons& Buttons, int& HelpCtx)>;
using TGetEnabledEvent = TEvent<void(TObject* Sender, bool& Enabled)>;

// The button's link: each of its three notifications fires the matching
// event with the link as sender.
class TDBGlowButtonDataLink : public TDataLink {
  VANTREL_CLASS(TDBGlowButtonDataLink)
 public:
  explicit TDBGlowButtonDataLink(TComponent* AButton) : FButton(AButton) {}
  TNotifyEvent OnEditingChanged;
  TNotifyEvent OnDataSetChanged;
  TNotifyEvent OnActiveChanged;
  // The button: a handler that frees it frees the link, whose work ends.
  TPersistent* GetOwner() override { return FButton; }

 protected:
  // Each hook fires its event as its last act on the button, and ends in
  // its door while the button (and so the link) lives; the caller looks at
  // its button's free watch before it goes on.
  VANTREL_LAST_ACT void EditingChanged() override {
    TFreeWatch button(FButton);
    if (OnEditingChanged) OnEditingChanged.AsLastAct(this);
    if (button.Freed()) return;
    ProgramDoor({this});
  }
  VANTREL_LAST_ACT void DataSetChanged() override {
    TFreeWatch button(FButton);
    if (OnDataSetChanged) OnDataSetChanged.AsLastAct(this);
    if (button.Freed()) return;
    ProgramDoor({this});
  }
  VANTREL_LAST_ACT void ActiveChanged() override {
    TFreeWatch button(FButton);
    if (OnActiveChanged) OnActiveChanged.AsLastAct(this);
    if (button.Freed()) return;
    ProgramDoor({this});
  }

 private:
  TComponent* FButton;
};

class TDBAdvGlowButton : public TAdvCustomGlowButton {
  VANTREL_CLASS(TDBAdvGlowButton)
 public:
  explicit TDBAdvGlowButton(TComponent* AOwner);

  VANTREL_OWN_FRAME void Click() override;
  VANTREL_FRAME_ONLY void Loaded() override;
  VANTREL_OWN_FRAME void Notification(TComponent* AComponent, TOperation Operation) override;
  void Dispatch(TMessage& Message) override;

  bool AutoDisable() const { return FAutoDisable; }
  void SetAutoDisable(bool Value) { FAutoDisable = Value; }
  bool ConfirmAction() const { return FConfirmAction; }
  void SetConfirmAction(bool Value) { FConfirmAction = Value; }
  const String& ConfirmActionString() const { return FConfirmActionString; }
  void SetConfirmActionString(const String& Value) { FConfirmActionString = Value; }
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  VANTREL_OWN_FRAME void SetDataSource(TDataSource* Value);
  TDBGlowButtonType DBButtonType() const { return FDBButtonType; }
  VANTREL_OWN_FRAME void SetDBButtonType(TDBGlowButtonType Value);
  TDBBDisableControls DisableControl() const { return FDisableControls; }
  void SetDisableControl(TDBBDisableControls Value) { FDisableControls = Value; }
  TDBGlowButtonDataLink* DataLink() const { return FDataLink; }
  // The fallback image list with the loaded glyph, nullptr until one was
  // loaded.
  TCustomImageList* GlyphImages() const { return FInternalImages; }

  TBeforeActionEvent OnBeforeAction;
  TAfterActionEvent OnAfterAction;
  TGetConfirmEvent OnGetConfirm;
  TGetEnabledEvent OnGetEnabled;
  TNotifyEvent OnEnabledChanged;

  // New virtual operations.
  VANTREL_OWN_FRAME virtual void DoBeforeAction(bool& DoAction);
  VANTREL_OWN_FRAME virtual void GetConfirm(String& Question, TMsgDlgButtons& Buttons, int& HelpCtx);
  VANTREL_OWN_FRAME virtual bool AskConfirmation();
  VANTREL_OWN_FRAME virtual void DoAction();
  VANTREL_OWN_FRAME virtual void UpdateEnabled();
  VANTREL_OWN_FRAME virtual void LoadGlyph();

 protected:
  void Destroy() override;

 private:
  // The enabled state from the data set's position and editing state (or
  // off without an active link), then OnEnabledChanged when it changed from
  // Was.
  VANTREL_FRAME_ONLY void ApplyEnabled(bool Was);
  // DoAction's work, run as the button's own frame.
  VANTREL_FRAME_ONLY void RunAction();

  TOwned<TDBGlowButtonDataLink> FDataLink;
  bool FAutoDisable = true;
  TDBBDisableControls FDisableControls;
  TDBGlowButtonType FDBButtonType = TDBGlowButtonType::dbCustom;
  bool FConfirmAction = false;
  String FConfirmActionString;
  bool FInProcUpdateEnabled = false;
};
