// Standard controls: edit field, check box and label.
#pragma once

#include "base/Controls.h"

// bsSingle, the default, gives the field a sunken client edge; any change remakes the window.
enum class TEditBorderStyle { bsNone, bsSingle };

// Keeps its settings and selection in fields while no window exists and replays them when one is
// made; once a window exists, the selection getters ask the control.
class TCustomEdit : public TWinControl {
  VANTREL_CLASS(TCustomEdit)
 public:
  explicit TCustomEdit(TComponent* AOwner);

  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  wchar_t PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(wchar_t Value);
  TEditBorderStyle BorderStyle() const { return FBorderStyle; }
  VANTREL_OWN_FRAME void SetBorderStyle(TEditBorderStyle Value);
  int SelStart();
  void SetSelStart(int Value);
  int SelLength();
  void SetSelLength(int Value);
  String SelText();
  // Makes the window when there is none, then puts Value in place of the selection.
  VANTREL_OWN_FRAME void SetSelText(const String& Value);
  void SelectAll();
  // Scrolls the field so that the caret is in view.
  void ScrollCaret();
  VANTREL_OWN_FRAME void Clear() { SetText(L""); }

  // Fires once for every change of the text, typed or assigned.
  TNotifyEvent OnChange;

  void Dispatch(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  VANTREL_OWN_FRAME void TextChanged() override;
  VANTREL_OWN_FRAME virtual void Change();
  // True for the memo, whose control sends no EN_CHANGE for assigned text, so TextChanged reports
  // the change itself.
  virtual bool MultiLine() const { return false; }

 private:
  // 0 leaves the edit control its own largest limit.
  int FMaxLength = 0;
  bool FReadOnly = false;
  // 0 shows the text plainly; any other character masks each character typed.
  wchar_t FPasswordChar = 0;
  TEditBorderStyle FBorderStyle = TEditBorderStyle::bsSingle;
  // Selection kept for a window that does not exist yet; SetSelStart resets the length to 0.
  int FSelStart = 0;
  int FSelLength = 0;
};

class TEdit : public TCustomEdit {
  VANTREL_CLASS(TEdit)
 public:
  using TCustomEdit::TCustomEdit;
};

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line edit field.
class TCustomMemo : public TCustomEdit {
  VANTREL_CLASS(TCustomMemo)
 public:
  explicit TCustomMemo(TComponent* AOwner);

  TScrollStyle ScrollBars() const { return FScrollBars; }
  VANTREL_OWN_FRAME void SetScrollBars(TScrollStyle Value);
  bool WordWrap() const { return FWordWrap; }
  VANTREL_OWN_FRAME void SetWordWrap(bool Value);

 protected:
  void CreateParams(TCreateParams& Params) override;
  bool MultiLine() const override { return true; }

 private:
  TScrollStyle FScrollBars = TScrollStyle::ssNone;
  // On by default, which drops ES_AUTOHSCROLL so long lines wrap at the memo's width.
  bool FWordWrap = true;
};

class TMemo : public TCustomMemo {
  VANTREL_CLASS(TMemo)
 public:
  using TCustomMemo::TCustomMemo;
};

// The order matches the system's BST_ check values, which CreateWnd and SetState send by a plain
// cast.
enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
enum class TLeftRight { taLeftJustify, taRightJustify };

class TCustomCheckBox : public TWinControl {
  VANTREL_CLASS(TCustomCheckBox)
 public:
  explicit TCustomCheckBox(TComponent* AOwner);

  // False for grayed as well as for unchecked.
  bool Checked() const { return FState == TCheckBoxState::cbChecked; }
  // A new value fires OnClick, as a click on the box does.
  VANTREL_OWN_FRAME void SetChecked(bool Value);
  TCheckBoxState State() const { return FState; }
  VANTREL_OWN_FRAME void SetState(TCheckBoxState Value);
  bool AllowGrayed() const { return FAllowGrayed; }
  // Affects only later toggles; a grayed state already set stays.
  void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
  TLeftRight Alignment() const { return FAlignment; }
  VANTREL_OWN_FRAME void SetAlignment(TLeftRight Value);

  void Dispatch(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // Runs on each click the system reports, steps to the next state and fires Click through
  // SetState.
  VANTREL_OWN_FRAME virtual void Toggle();

 private:
  TCheckBoxState FState = TCheckBoxState::cbUnchecked;
  bool FAllowGrayed = false;
  // Right-justified by default: the caption stands to the right of the box.
  TLeftRight FAlignment = TLeftRight::taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
  VANTREL_CLASS(TCheckBox)
 public:
  using TCustomCheckBox::TCustomCheckBox;
};

enum class TTextLayout { tlTop, tlCenter, tlBottom };

// A painted label with no window of its own: it draws its text with DrawText flags, sizes itself
// to the text when AutoSize is on, and hands its '&' key to FocusControl.
class TCustomLabel : public TGraphicControl {
  VANTREL_CLASS(TCustomLabel)
 public:
  explicit TCustomLabel(TComponent* AOwner);

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool AutoSize() const { return FAutoSize; }
  VANTREL_OWN_FRAME void SetAutoSize(bool Value);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  bool WordWrap() const { return FWordWrap; }
  VANTREL_OWN_FRAME void SetWordWrap(bool Value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  VANTREL_OWN_FRAME void SetShowAccelChar(bool Value);
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);

  VANTREL_LAST_ACT void Dispatch(TMessage& Message) override;

 protected:
  VANTREL_LAST_ACT void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  VANTREL_FRAME_ONLY void Loaded() override;
  VANTREL_OWN_FRAME void TextChanged() override;
  // Sizes the label to its text when AutoSize is on.
  VANTREL_OWN_FRAME virtual void AdjustBounds();
  // Shared by painting and measuring, so the measured size matches what Paint draws.
  UINT DrawTextFlags() const;

 private:
  TAlignment FAlignment = TAlignment::taLeftJustify;
  // On by default; changes of text, font, wrap or accelerator setting then resize the label.
  bool FAutoSize = true;
  TTextLayout FLayout = TTextLayout::tlTop;
  bool FTransparent = false;
  bool FWordWrap = false;
  bool FShowAccelChar = true;
  // Cleared by Notification when that control is removed.
  TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
  VANTREL_CLASS(TLabel)
 public:
  using TCustomLabel::TCustomLabel;
};
