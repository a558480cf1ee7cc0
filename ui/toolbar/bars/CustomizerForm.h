// The customizer dialog: lists a toolbar's items and the customizer's
// commands; the user reorders items, inserts commands as toolbar buttons or
// glow buttons, inserts separators, deletes items, clears the toolbar,
// edits one item in the button dialog and changes the toolbar's caption,
// glyph position and large icons. It never touches the toolbar: OK writes
// the result into the user's section of the customizer's INI file, which
// the customizer then applies; Reset ends it with mrReset, on which the
// customizer restores the designed layout.
#pragma once

#include <vector>

#include "base/Button.h"
#include "base/ComboBox.h"
#include "base/Forms.h"
#include "base/GroupBox.h"
#include "base/ListBox.h"
#include "ui/controls/buttons/AdvGlowButton.h"

class TAdvToolBarCustomizer;
class TATBItemProp;
class TIniFile;

// The result of the dialog's Reset button.
constexpr TModalResult mrReset = 100;

class TCustomizerForm : public TForm {
  VANTREL_CLASS(TCustomizerForm)
 public:
  // Builds the controls at their designed places.
  TCustomizerForm(TComponent* AOwner, TAdvToolBarCustomizer* Customizer);

  // Fills the lists from the toolbar and the commands.
  VANTREL_OWN_FRAME void LoadComponents();
  // Show or hide the caption edit and the glyph position box with their
  // labels (the first is not named SetCaption: that sets the form's text).
  VANTREL_LAST_ACT void SetCaptionEdit(bool Value);
  VANTREL_LAST_ACT void SetGlyphPosition(bool Value);
  VANTREL_OWN_FRAME void ArrangeOptionsGroup();
  VANTREL_LAST_ACT void UpdateButtons();
  // An edit happened (not while loading).
  void SetModified();
  bool Modified() const { return FModified; }
  // Writes the rows into the user's section of the customizer's file.
  VANTREL_OWN_FRAME void SaveCustomizedLayout();
  TATBItemProp* Row(int Index);
  // A row's item that is freed while the dialog runs (by OnCanShow,
  // OnBeforeDisplay or anything else that runs meanwhile) is named by its
  // row no more; nor is a freed control of those that follow the selected
  // row (UpdateButtons passes over it).
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TGroupBox* GroupBox1 = nullptr;
  TLabel* LblToolbarItems = nullptr;
  TListBox* LstBxToolBarItems = nullptr;
  TAdvGlowButton* TopButton = nullptr;
  TAdvGlowButton* UpButton = nullptr;
  TAdvGlowButton* DownButton = nullptr;
  TAdvGlowButton* BottomButton = nullptr;
  TAdvGlowButton* AddButton = nullptr;
  TAdvGlowButton* AddGlowButton = nullptr;
  TAdvGlowButton* SeparatorButton = nullptr;
  TAdvGlowButton* DeleteButton = nullptr;
  TAdvGlowButton* ClearButton = nullptr;
  TAdvGlowButton* BtnEdit = nullptr;
  TLabel* LblCommands = nullptr;
  TListBox* LstBxCommand = nullptr;
  TComboBox* CmBxIcon = nullptr;
  TGroupBox* GroupBox2 = nullptr;
  TLabel* LblCaption = nullptr;
  TEdit* EdtCaption = nullptr;
  TLabel* LblGlphPos = nullptr;
  TComboBox* CmBxGlphPos = nullptr;
  TCheckBox* ChkLargeIcon = nullptr;
  TButton* BtnOk = nullptr;
  TButton* BtnCancel = nullptr;
  TButton* BtnReset = nullptr;

  // The handlers, as the controls call them (tests call them too).
  VANTREL_LAST_ACT void TopButtonClick(TObject* Sender);
  VANTREL_LAST_ACT void UpButtonClick(TObject* Sender);
  VANTREL_LAST_ACT void DownButtonClick(TObject* Sender);
  VANTREL_LAST_ACT void BottomButtonClick(TObject* Sender);
  VANTREL_LAST_ACT void AddButtonClick(TObject* Sender);
  VANTREL_LAST_ACT void AddGlowButtonClick(TObject* Sender);
  VANTREL_LAST_ACT void SeparatorButtonClick(TObject* Sender);
  VANTREL_LAST_ACT void DeleteButtonClick(TObject* Sender);
  VANTREL_LAST_ACT void ClearButtonClick(TObject* Sender);
  VANTREL_OWN_FRAME void BtnEditClick(TObject* Sender);
  VANTREL_OWN_FRAME void OkBitBtnClick(TObject* Sender);
  VANTREL_LAST_ACT void LstBxCommandClick(TObject* Sender);
  VANTREL_OWN_FRAME void LstBxToolBarItemsDblClick(TObject* Sender);
  // The item list accepts a drag from itself (while rows may be reordered)
  // and from the command list; a drop at client point (X, Y) moves the
  // dragged row onto the row there, or inserts the selected command after
  // the selected row.
  void LstBxToolBarItemsDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
  VANTREL_LAST_ACT void LstBxToolBarItemsDragDrop(TObject* Sender, TObject* Source, int X, int Y);

 protected:
  void Destroy() override;

 private:
  void LstBxToolBarItemsDrawItem(TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState State);
  void CmBxIconDrawItem(TWinControl* Control, int Index, const TRect& Rect, TOwnerDrawState State);
  VANTREL_LAST_ACT void InsertCommand(bool Glow);
  VANTREL_LAST_ACT void InsertRow(const String& Text, TATBItemProp* Prop);
  // A row of a toolbar item is kept only while its item lives: a row with
  // a record whose item was freed, or one without a record whose item's
  // Name no longer names an item of the toolbar, is written no more.
  bool RowLives(int Index);
  VANTREL_LAST_ACT void MoveRow(int From, int To);
  void WriteRows(TIniFile& Ini, const String& Section);
  TAdvGlowButton* SpeedButton(const wchar_t* Name, int Top, int Glyph, const String& Hint,
                              void (TCustomizerForm::*Handler)(TObject*));
  TCustomImageList* ToolBarImages() const;

  bool FModified = false;
  bool FLoading = true;
  bool FCanEditBtn = false;
  TAdvToolBarCustomizer* FToolBarCustomizer;
  TCustomImageList* FGlyphs = nullptr;
  TCustomImageList* FDisabledGlyphs = nullptr;
};

// The customizer dialog while it is shown, else nil.
TCustomizerForm* CustomizerForm();

// Prepares, places and runs the customizer dialog for a customizer and acts
// on its result; registered as the customizer's dialog runner by
// InitCustomizerDialogsUnit.
VANTREL_LAST_ACT void ShowCustomizerDialog(TAdvToolBarCustomizer* Customizer);
// What it does before the dialog shows: texts, which controls and buttons
// show and where, the lists filled. False when a handler freed the dialog.
VANTREL_LAST_ACT bool PrepareCustomizerDialog(TCustomizerForm* Form, TAdvToolBarCustomizer* Customizer);
VANTREL_LAST_ACT void InitCustomizerDialogsUnit();
void FiniCustomizerDialogsUnit();
