/*
 * Builds the in-box window on the shared message-box form, adding its image list, the accept check
 * box, the reply menu item and the event bindings before EndLoading. The dispatcher calls AddSMS
 * for each forwarded message and reads AcceptIncoming. Clicks mark rows read, and a reply fills
 * and raises the global frmNewSMS window. The split height and the accept option are kept in
 * OvFormSR1's store: read in FormCreate, written in FormClose and on each click of the check box.
 */
#include "app/InBoxForm.h"

#include "app/ContactSearch.h"
#include "app/MainForm.h"
#include "app/NewSmsForm.h"
#include "app/OvTools.h"
#include "app/SmsImages.h"
#include "base/DisplayText.h"
#include "ui/controls/menus/AdvMenus.h"

TfrmSmsInBox* frmSmsInBox = nullptr;

TfrmSmsInBox::TfrmSmsInBox(TComponent* AOwner)
    : TSmsBoxForm(AOwner,
                  {L"frmSmsInBox", L"Vantrel InBox", 370, 330, L"In BOX", 0x0080FF, 0xC1FFFF, 0xC1FFFF, 120},
                  {{L"", 25, TAlignment::taLeftJustify, false},
                   {L"Number", 120, TAlignment::taRightJustify, false},
                   {L"Name", 150, TAlignment::taLeftJustify, true},
                   {L"", 0, TAlignment::taLeftJustify, false}}) {
  ImageList1 = new TImageList(this);
  ImageList1->SetName(L"ImageList1");
  // The list view's row images and the popup menu's images come from this one list; its pictures
  // are drawn later, in DrawPictures.
  ListView1->SetSmallImages(ImageList1);

  CheckBox1 = new TCheckBox(this);
  CheckBox1->SetName(L"CheckBox1");
  CheckBox1->SetParent(Panel2);
  CheckBox1->SetBounds(44, 9, 170, 17);
  CheckBox1->SetCaption(L"Accept incomming messages");
  CheckBox1->SetChecked(true);
  CheckBox1->OnClick = Bind(this, &TfrmSmsInBox::CheckBox1Click);

  ListView1->OnClick = Bind(this, &TfrmSmsInBox::ListView1Click);
  ListView1->OnDblClick = Bind(this, &TfrmSmsInBox::ListView1DblClick);

  PopupMenu1->SetImages(ImageList1);
  PopupMenu1->OnPopup = Bind(this, &TfrmSmsInBox::PopupMenu1Popup);
  miReply = AddMenuItem(L"miReply", L"Reply", ReplyImage, Bind(this, &TfrmSmsInBox::ReplyClick));
  AddMenuItem(L"N1", L"-", -1, nullptr);
  miClear = AddClearItem();

  OnCreate = Bind(this, &TfrmSmsInBox::FormCreate);
  OnClose = Bind(this, &TfrmSmsInBox::FormClose);
  EndLoading();
}

void TfrmSmsInBox::DrawPictures() {
  FillInBoxImages(ImageList1);
  DrawInBoxPicture(Image1->Picture());
}

void TfrmSmsInBox::FormCreate(TObject*) {
  // Without the settings store nothing is read, and the panel and the check box keep the values
  // they were given at construction.
  if (!OvFormSR1) return;
  // The bottom panel is never lower than 100.
  Panel1->SetHeight(Max(OvFormSR1->ReadRegINI(L"inbox_split", 120), 100));
  // The new height runs the panel's handlers: the store may be gone.
  if (OvFormSR1) SetCheckedSilently(CheckBox1, OvFormSR1->ReadRegINI(L"accept_inc_mess", true));
}

void TfrmSmsInBox::FormClose(TObject*, TCloseAction&) {
  // Without the store, closing saves neither the split height nor the window position.
  if (!OvFormSR1) return;
  OvFormSR1->SaveRegINI(L"inbox_split", Panel1->Height());
  OvFormSR1->SavePos();
}

void TfrmSmsInBox::CheckBox1Click(TObject*) {
  // The option is written on each click, not only when the window closes.
  if (OvFormSR1) OvFormSR1->SaveRegINI(L"accept_inc_mess", CheckBox1->Checked());
}

void TfrmSmsInBox::Destroy() {
  // The global is cleared only when it points at this box, so freeing any other instance leaves it
  // alone.
  if (frmSmsInBox == this) frmSmsInBox = nullptr;
  TSmsBoxForm::Destroy();
}

void TfrmSmsInBox::AddSMS(const String& number, const String& body) {
  // Without the phone book lists, the name column stays empty; otherwise the name comes from an
  // exact number match, with the country-code second try.
  String name = ContactNames && ContactNumbers ? ContactNameOf(*ContactNames, *ContactNumbers, number) : String();
  InOneUpdate([&] {
    TListItem* item = AddRow({number, name, body});
    item->SetImageIndex(UnreadImage);
    KeepWithinLimit(item, L"In-box");
    Memo1->SetText(SafeDisplayText(body, DisplayTextPanel));
    // Index 0 is the row just added, since the newest message goes on top.
    ListView1->SetItemIndex(0);
  });
}

void TfrmSmsInBox::ListView1Click(TObject*) {
  // Selected() is asked only when the view has rows, so a click on an empty list leaves the memo
  // and the images as they are.
  TListItem* item = ListView1 && ListView1->Items()->Count() > 0 ? ListView1->Selected() : nullptr;
  if (!item) return;
  // The row turns read only once its body is shown, through the same SafeDisplayText filter that
  // AddSMS uses.
  Memo1->SetText(SafeDisplayText(item->SubItems()->Strings(ibBody), DisplayTextPanel));
  item->SetImageIndex(ReadImage);
}

void TfrmSmsInBox::ReplyToSelected() {
  TListItem* item = ListView1 && ListView1->Items()->Count() > 0 ? ListView1->Selected() : nullptr;
  if (!item || !frmNewSMS) return;
  item->SetImageIndex(ReadImage);
  // The local copy is what is watched, because the handlers may clear frmNewSMS itself.
  TfrmNewSMS* window = frmNewSMS;
  // The number, the show and the restore run the window's handlers, which
  // may free it: a freed window is left alone.
  TFreeWatch watch(window);
  // The address is taken from the number sub-item, not from the name column.
  window->Edit1->SetText(item->SubItems()->Strings(ibNumber));
  if (watch.Freed()) return;
  // RestorePos runs before Show, so the window appears at its saved place.
  if (window->OvFormSR1) window->OvFormSR1->RestorePos();
  window->Show();
  if (watch.Freed()) return;
  window->SetWindowState(TWindowState::wsNormal);
  if (watch.Freed()) return;
  // Foreground and focus come last, only for a window that has outlived all three steps.
  SetForegroundWindow(window->Handle());
  window->SetMemoFocus();
}

void TfrmSmsInBox::ListView1DblClick(TObject*) { ReplyToSelected(); }

void TfrmSmsInBox::ReplyClick(TObject*) { ReplyToSelected(); }

// Reply is enabled only while at least one row is selected; the Clear item is left as it is.
void TfrmSmsInBox::PopupMenu1Popup(TObject*) { miReply->SetEnabled(ListView1->SelCount() > 0); }
