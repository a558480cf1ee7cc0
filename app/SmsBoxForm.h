// What the in-box and the out-box share: a header strip with a picture and
// the window's name in a reflection label at the right, the list of
// messages in report view with alternating row colours, a splitter, and the
// bottom panel with one message's text; the list's styled popup menu and
// the window's settings store.
#pragma once

#include <functional>
#include <initializer_list>

#include "app/OvFormSR.h"
#include "app/TaskbarForm.h"
#include "base/ExtCtrls.h"
#include "base/Forms.h"
#include "base/Image.h"
#include "base/RichEdit.h"
#include "base/Splitter.h"
#include "base/StdCtrls.h"
#include "ui/controls/listview/AdvListView.h"

class TAdvPopupMenu;
class TAdvReflectionLabel;
class TMenuItem;

// How one box looks.
struct TSmsBoxLayout {
  const wchar_t* Name;     // the window's component name
  const wchar_t* Caption;
  int MinWidth, MinHeight;
  const wchar_t* Title;    // the reflection label's text
  TColor TitleColor;
  TColor TextColor;        // background of the message's text
  TColor OddRowColor;      // background of odd rows; even rows are white
  int PanelHeight;         // the bottom panel's height at design
};

// One column of the list; the column with AutoSize takes the width that
// the others leave.
struct TSmsBoxColumn {
  const wchar_t* Caption;
  int Width;
  TAlignment Alignment;
  bool AutoSize;
};

class TSmsBoxForm : public TTaskbarForm {
  VANTREL_CLASS(TSmsBoxForm)
 public:
  TPanel* Panel2;  // header strip
  TImage* Image1;  // the header's picture
  TAdvReflectionLabel* AdvReflectionLabel1;  // the window's name, at the right
  TAdvListView* ListView1;
  TSplitter* Splitter1;
  TPanel* Panel1;  // bottom panel
  TRichEdit* Memo1;  // one message's text
  TAdvPopupMenu* PopupMenu1;
  TOvFormSR* OvFormSR1;

  // Removes every message.
  VANTREL_LAST_ACT void ClearClick(TObject* Sender);
  // The bytes of text the rows hold (captions and sub-items, two a
  // character), kept as rows come, change and go.
  size_t TextBytesKept() const { return FTextBytes; }

 protected:
  // Builds the common parts while loading; the box's own constructor adds
  // its controls and ends the loading.
  TSmsBoxForm(TComponent* AOwner, const TSmsBoxLayout& Layout, std::initializer_list<TSmsBoxColumn> Columns);
  // Appends an item to the list's popup menu.
  TMenuItem* AddMenuItem(const wchar_t* Name, const wchar_t* Caption, int ImageIndex, TNotifyEvent OnClick);
  // Appends "Clear", which removes every message.
  TMenuItem* AddClearItem();
  // A new row at the top with an empty caption and these sub-items. Rows
  // come, change and go only through these calls, which keep the count of
  // their text.
  TListItem* AddRow(std::initializer_list<String> SubItems);
  // Changes sub-item Index of Row.
  void SetRowText(TListItem* Row, int Index, const String& Value);
  // Runs Change, the changes a message makes to the list (a row added,
  // the oldest dropped, the selection moved), inside one update of the
  // list: the platform list lays out its scroll bar and draws once for the
  // message instead of once for every row that comes or goes. The change
  // runs in the list's own frame: false when a handler freed the list (or
  // what holds it), and the caller then leaves the box alone.
  VANTREL_LAST_ACT bool InOneUpdate(const std::function<void()>& Change);
  // Keeps the list within the box limit (KeepLimits.h) once Row has been
  // added or has grown: drops the oldest read rows first, then the oldest
  // of the others, never Row, each with a line in the main window's log
  // naming Box ("In-box"). When the selected row goes, so does what the
  // window shows of it (SelectedRowDropped).
  void KeepWithinLimit(TListItem* Row, const String& Box);
  // The selected row was dropped: its text leaves the text panel.
  VANTREL_LAST_ACT virtual void SelectedRowDropped();
  // Whether a row was read: read rows are the first to go.
  virtual bool RowRead(TListItem* Row) { return true; }
  // What the log calls a dropped row, read or not.
  virtual String DroppedRow(bool Read) { return L"the oldest message"; }
  // Draws the box's pictures (header, list images); runs once, when the
  // window is first shown, so that a start with the box hidden draws none.
  virtual void DrawPictures() {}
  VANTREL_OWN_FRAME void DoShow() override;
  // Forgets the settings store once it is freed.
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void ListView1Resize(TObject* Sender);
  void ListView1AdvancedCustomDrawItem(TCustomListView* Sender, TListItem* Item, TCustomDrawState State,
                                       TCustomDrawStage Stage, bool& DefaultDraw);

  TColor FOddRowColor;
  size_t FTextBytes = 0;
  int FFillColumn = -1;  // the column that takes the rest of the width
  int FFixedWidth = 0;   // the width of the other columns
  bool FPicturesDrawn = false;
};
