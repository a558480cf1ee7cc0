/*
 * Wraps a system image list that Handle() creates on first use from the width, height, colour
 * depth and mask settings. Changing the size, mask or colour depth frees the handle, so the next
 * use builds a new, empty list. Each change of the images goes through Change(), which only marks
 * FChanged between BeginUpdate and EndUpdate; otherwise it tells each registered TChangeLink, then
 * OnChange. A link keeps its list in FSender and unregisters itself when destroyed, and the list's
 * Destroy clears every link's sender before it goes.
 */
#include "base/ImgList.h"

#include <commctrl.h>

#include <algorithm>

#include "base/GdiCount.h"

// The platform's record with its x86_64 size.
static_assert(sizeof(IMAGELISTDRAWPARAMS) == 88);

TChangeLink::~TChangeLink() {
  // Deleting a link directly still runs Destroy, so it leaves its list's client vector.
  DestroyFromDestructor([this] { TChangeLink::Destroy(); });
}

void TChangeLink::Destroy() {
  if (FSender) FSender->UnRegisterChanges(this);
  FSender = nullptr;
  TObject::Destroy();
}

void TChangeLink::Change() {
  if (OnChange) OnChange.AsLastAct(FSender);
}

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

TCustomImageList::TCustomImageList(TComponent* AOwner, int AWidth, int AHeight) : TComponent(AOwner) {
  // Sizes below 1 become 1: (0, -5) gives a 1 x 1 list.
  FWidth = Max(AWidth, 1);
  FHeight = Max(AHeight, 1);
}

void TCustomImageList::Destroy() {
  // Links outlive the list in their owners: cut them loose first.
  for (TChangeLink* link : FClients) link->SetSender(nullptr);
  FClients.clear();
  FreeHandle();
  TComponent::Destroy();
}

void TCustomImageList::FreeHandle() {
  if (FHandle && ImageList_Destroy(FHandle)) gdi_count::Deleted(gdi_count::TKind::ImageList);
  FHandle = nullptr;
}

UINT TCustomImageList::CreateFlags() const {
  // Indexed in TColorDepth's order, so the default cd32Bit (index 5) gives ILC_COLOR32.
  static const UINT depths[] = {ILC_COLORDDB, ILC_COLOR4, ILC_COLOR8, ILC_COLOR16, ILC_COLOR24, ILC_COLOR32};
  UINT flags = depths[static_cast<int>(FColorDepth)];
  if (FMasked) flags |= ILC_MASK;
  return flags;
}

void TCustomImageList::CreateImageList() {
  FHandle = gdi_count::Counted(ImageList_Create(FWidth, FHeight, CreateFlags(), 4, 4), gdi_count::TKind::ImageList);
  if (!FHandle) throw EOutOfResources(L"Cannot create the image list");
  // clNone becomes CLR_NONE, so images are drawn transparently rather than over a filled
  // background.
  ImageList_SetBkColor(FHandle, FBkColor == clNone ? CLR_NONE : static_cast<COLORREF>(ColorToRGB(FBkColor)));
}

HIMAGELIST TCustomImageList::Handle() {
  if (!FHandle && !FreeBegun()) CreateImageList();
  return FHandle;
}

// Count never creates the handle: a list without one holds no images.
int TCustomImageList::Count() { return FHandle ? ImageList_GetImageCount(FHandle) : 0; }

void TCustomImageList::SetSize(int AWidth, int AHeight) {
  AWidth = Max(AWidth, 1);
  AHeight = Max(AHeight, 1);
  if (AWidth == FWidth && AHeight == FHeight) return;
  FWidth = AWidth;
  FHeight = AHeight;
  // Without a handle there are no images to lose, so no change is announced; with one, the images
  // go and clients are told.
  if (FHandle) {
    FreeHandle();
    Change();
  }
}

void TCustomImageList::SetWidth(int Value) { SetSize(Value, FHeight); }
void TCustomImageList::SetHeight(int Value) { SetSize(FWidth, Value); }

void TCustomImageList::SetMasked(bool Value) {
  if (Value == FMasked) return;
  FMasked = Value;
  if (FHandle) {
    FreeHandle();
    Change();
  }
}

void TCustomImageList::SetColorDepth(TColorDepth Value) {
  if (Value == FColorDepth) return;
  FColorDepth = Value;
  if (FHandle) {
    FreeHandle();
    Change();
  }
}

void TCustomImageList::SetBkColor(TColor Value) {
  FBkColor = Value;
  if (FHandle) ImageList_SetBkColor(FHandle, Value == clNone ? CLR_NONE : static_cast<COLORREF>(ColorToRGB(Value)));
  // Change fires even when there is no handle and the colour is unchanged.
  Change();
}

namespace {
// A device-dependent copy of a picture, as ImageList_Add wants it.
HBITMAP CopyForList(TBitmap* Image) {
  if (!Image || Image->Empty()) return nullptr;
  // Width and height 0 keep the picture's size. ImageList_Add copies the bitmap, so the caller
  // deletes this copy right after adding.
  return static_cast<HBITMAP>(CopyImage(Image->Handle(), IMAGE_BITMAP, 0, 0, 0));
}
}  // namespace

int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
  HBITMAP img = CopyForList(Image);
  if (!img) return -1;
  // The mask is copied as monochrome, the form the image list expects for a mask.
  HBITMAP mask = Mask && !Mask->Empty() ? static_cast<HBITMAP>(CopyImage(Mask->Handle(), IMAGE_BITMAP, 0, 0, LR_MONOCHROME)) : nullptr;
  int index = ImageList_Add(Handle(), img, mask);
  DeleteObject(img);
  if (mask) DeleteObject(mask);
  if (index >= 0) Change();
  return index;
}

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
  // An unmasked list has no mask to build, so MaskColor is ignored.
  if (!FMasked) return Add(Image, nullptr);
  HBITMAP img = CopyForList(Image);
  if (!img) return -1;
  int index = ImageList_AddMasked(Handle(), img, static_cast<COLORREF>(ColorToRGB(MaskColor)));
  DeleteObject(img);
  if (index >= 0) Change();
  return index;
}

int TCustomImageList::AddIcon(TIcon* Image) {
  if (!Image || Image->Empty()) return -1;
  int index = ImageList_AddIcon(Handle(), Image->Handle());
  if (index >= 0) Change();
  return index;
}

void TCustomImageList::Replace(int Index, TBitmap* Image, TBitmap* Mask) {
  // Count() is 0 without a handle, so Replace on a list that was never filled always throws.
  if (Index < 0 || Index >= Count()) throw EInvalidOperation(L"Invalid image list index %d", {Index});
  HBITMAP img = CopyForList(Image);
  HBITMAP mask = Mask && !Mask->Empty() ? static_cast<HBITMAP>(CopyImage(Mask->Handle(), IMAGE_BITMAP, 0, 0, LR_MONOCHROME)) : nullptr;
  ImageList_Replace(FHandle, Index, img, mask);
  if (img) DeleteObject(img);
  if (mask) DeleteObject(mask);
  // Change fires even when Image was empty and no copy was made.
  Change();
}

void TCustomImageList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw EInvalidOperation(L"Invalid image list index %d", {Index});
  ImageList_Remove(FHandle, Index);
  Change();
}

void TCustomImageList::Clear() {
  if (FHandle && Count() > 0) {
    // Index -1 removes every image in one call.
    ImageList_Remove(FHandle, -1);
    Change();
  }
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled) {
  Draw(Canvas, X, Y, Index, FDrawingStyle, FImageType, Enabled);
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, TDrawingStyle ADrawingStyle,
                            TImageType AImageType, bool Enabled) {
  // Drawing never creates the handle; a list without one draws nothing.
  if (!FHandle || Index < 0 || Index >= Count() || !Canvas) return;
  // Indexed in TDrawingStyle's order: dsNormal (index 2) gives ILD_NORMAL.
  static const UINT styles[] = {ILD_FOCUS, ILD_SELECTED, ILD_NORMAL, ILD_TRANSPARENT};
  UINT style = styles[static_cast<int>(ADrawingStyle)];
  if (AImageType == TImageType::itMask) style |= ILD_MASK;
  // The platform's record with its real size: a shorter one makes comctl32
  // ignore fState, and the disabled look is lost.
  IMAGELISTDRAWPARAMS p{};
  p.cbSize = sizeof(IMAGELISTDRAWPARAMS);
  p.himl = FHandle;
  p.i = Index;
  p.hdcDst = Canvas->Handle();
  p.x = X;
  p.y = Y;
  p.rgbBk = CLR_DEFAULT;
  p.rgbFg = FBlendColor == clNone ? CLR_DEFAULT : static_cast<COLORREF>(ColorToRGB(FBlendColor));
  p.fStyle = style;
  // ILS_SATURATE gives the greyed look of a disabled image.
  p.fState = Enabled ? ILS_NORMAL : ILS_SATURATE;
  ImageList_DrawIndirect(&p);
}

bool TCustomImageList::GetBitmap(int Index, TBitmap* Image) {
  if (!Image || Index < 0 || Index >= Count()) return false;
  // The bitmap's notice may free it, or this list: both are left alone
  // then.
  bool drawn = false;
  InOwnFrame(this, [&] {
    TLifeWatch life(Image->LifeMarks());
    // Resizing the bitmap may fire its change notice, and a handler there may free it; the watch
    // stops the draw in that case.
    Image->SetSize(FWidth, FHeight);
    if (life.Gone()) return;
    ImageList_Draw(FHandle, Index, Image->Canvas()->Handle(), 0, 0, ILD_NORMAL);
    drawn = true;
  });
  dispatch_frames::Resume();
  return drawn;
}

bool TCustomImageList::GetIcon(int Index, TIcon* Image) {
  if (!Image || Index < 0 || Index >= Count()) return false;
  HICON icon = ImageList_GetIcon(FHandle, Index, ILD_NORMAL);
  if (!icon) return false;
  Image->SetHandle(icon);
  return true;
}

void TCustomImageList::EndUpdate() {
  // Only the outermost EndUpdate announces the change, and only once however many changes were
  // held. An EndUpdate with no matching BeginUpdate does nothing.
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FChanged) {
    FChanged = false;
    Change();
  }
}

void TCustomImageList::RegisterChanges(TChangeLink* Value) {
  // An ended link (the part of a destroyed holder) joins no list: it goes
  // with its holder's memory, while the list would still tell it. A list
  // that is going or has gone takes no link: the link would name it after
  // its memory went, and its end would reach back into it.
  if (!Value || Value->Destroyed() || IsDestroying() || Destroyed() ||
      std::find(FClients.begin(), FClients.end(), Value) != FClients.end())
    return;
  // The sender is set first, so the link's Destroy can find this list and unregister.
  Value->SetSender(this);
  FClients.push_back(Value);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
  auto it = std::find(FClients.begin(), FClients.end(), Value);
  if (it == FClients.end()) return;
  FClients.erase(it);
  // Clearing the sender keeps the link's later Destroy from calling back into this list.
  Value->SetSender(nullptr);
}

void TCustomImageList::Change() {
  if (FUpdateCount > 0) {
    FChanged = true;
    return;
  }
  // The clients' handlers may free the list (its form closing): the
  // change runs as a frame of it. A client may unregister from its
  // handler: walk a copy.
  const bool lives = InOwnFrame(this, [this] {
    std::vector<TChangeLink*> clients = FClients;
    for (TChangeLink* link : clients)
      if (std::find(FClients.begin(), FClients.end(), link) != FClients.end()) link->Change();
    if (OnChange) OnChange(this);
  });
  // False when a handler freed the list; nothing more is touched then.
  if (!lives) return;
  ProgramDoor({this});
}
