/*
 * Scrolls its children by moving them. FPosX and FPosY hold the scroll offset, and each change
 * shifts every child by the difference. ContentSize measures the children back in unscrolled
 * terms, UpdateScrollBars sizes the bars from it and re-clamps the offset, and ScrollTo clamps,
 * moves the children and sets the thumbs. Bar and wheel messages reach ScrollTo through Dispatch
 * and Scroll, while window creation and alignment refresh the ranges.
 */
#include "base/ScrollBox.h"

#include <algorithm>

TScrollBox::TScrollBox(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {TControlStyleItem::csAcceptsControls, TControlStyleItem::csCaptureMouse,
                   TControlStyleItem::csClickEvents, TControlStyleItem::csSetCaption,
                   TControlStyleItem::csDoubleClicks};
  FWidth = 185;
  FHeight = 41;
  SetColor(clBtnFace);
}

void TScrollBox::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_CLIPCHILDREN;
  if (FBorderStyle == TBorderStyleKind::bsSingle) {
    if (FCtl3D)
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
}

void TScrollBox::CreateWnd() {
  TCustomControl::CreateWnd();
  UpdateScrollBars();
}

void TScrollBox::SetBorderStyle(TBorderStyleKind Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TScrollBox::SetCtl3D(bool Value) {
  if (FCtl3D == Value) return;
  FCtl3D = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TScrollBox::Paint() {
  Canvas()->Brush()->SetColor(FColor);
  Canvas()->FillRect(ClientRect());
  ProgramDoor({this});
}

TSize TScrollBox::ContentSize() {
  int w = 0, h = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible()) continue;
    // The offset is added back: a child at Left 50 in a box scrolled by 30 starts at 80
    // unscrolled, so a width of 100 reaches 180.
    w = std::max(w, c->Left() + c->Width() + FPosX);
    h = std::max(h, c->Top() + c->Height() + FPosY);
  }
  return TSize(w, h);
}

void TScrollBox::UpdateScrollBars() {
  // FUpdating keeps a call made while the bars are being set from starting over.
  if (!FHandle || FUpdating) return;
  WithFlagSet(this, FUpdating, [&] {
    // Twice: one bar appearing narrows the room of the other.
    for (int pass = 0; pass < 2; ++pass) {
      TSize content = ContentSize();
      RECT client;
      GetClientRect(FHandle, &client);
      SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
      // The range is inclusive: content 300 wide gives 0..299, with the client width as the page.
      si.nMax = std::max<int>(0, content.cx - 1);
      si.nPage = static_cast<UINT>(client.right);
      SetScrollInfo(FHandle, SB_HORZ, &si, TRUE);
      si.nMax = std::max<int>(0, content.cy - 1);
      si.nPage = static_cast<UINT>(client.bottom);
      SetScrollInfo(FHandle, SB_VERT, &si, TRUE);
    }
  });
  RECT client;
  GetClientRect(FHandle, &client);
  TSize content = ContentSize();
  // The offset is re-clamped to the new range: content shrinking to 300 with a client 200 wide
  // pulls FPosX from 250 back to 100.
  ScrollTo(std::min(FPosX, std::max<int>(0, content.cx - client.right)),
           std::min(FPosY, std::max<int>(0, content.cy - client.bottom)));
}

void TScrollBox::ScrollTo(int X, int Y) {
  if (FHandle) {
    RECT client;
    GetClientRect(FHandle, &client);
    TSize content = ContentSize();
    X = std::clamp(X, 0, std::max<int>(0, content.cx - client.right));
    Y = std::clamp(Y, 0, std::max<int>(0, content.cy - client.bottom));
  } else {
    // Without a window only negative positions are cut; the upper limit is applied once CreateWnd
    // updates the bars.
    X = std::max(X, 0);
    Y = std::max(Y, 0);
  }
  int dx = X - FPosX, dy = Y - FPosY;
  if (!dx && !dy) return;
  FPosX = X;
  FPosY = Y;
  // A child's resize handlers may free a later child, or the box: the
  // children move as the box's frame, over a copy that passes over one that
  // left meanwhile.
  if (!InOwnFrame(this, [&] {
        const std::vector<TControl*> children = FControls;
        for (TControl* c : children) {
          if (std::find(FControls.begin(), FControls.end(), c) == FControls.end()) continue;
          // Children move against the scroll: scrolling down by 20 lifts each child by 20.
          c->SetBounds(c->Left() - dx, c->Top() - dy, c->Width(), c->Height());
        }
      }))
    return;
  // The caller's frame resumes, as after a Perform.
  dispatch_frames::Resume();
  if (FHandle) {
    SetScrollPos(FHandle, SB_HORZ, X, TRUE);
    SetScrollPos(FHandle, SB_VERT, Y, TRUE);
  }
  Invalidate();
}

void TScrollBox::AlignControls(TControl* AControl, TRect& Rect) {
  TCustomControl::AlignControls(AControl, Rect);
  UpdateScrollBars();
}

void TScrollBox::Scroll(int Bar, WPARAM Request) {
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(FHandle, Bar, &si);
  int pos = si.nPos;
  int line = 16;
  switch (LOWORD(Request)) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= static_cast<int>(si.nPage); break;
    case SB_PAGEDOWN: pos += static_cast<int>(si.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    case SB_TOP: pos = si.nMin; break;
    // ScrollTo clamps this, so the bottom ends at content height minus client height.
    case SB_BOTTOM: pos = si.nMax; break;
    // Other requests, such as SB_ENDSCROLL, move nothing.
    default: return;
  }
  if (Bar == SB_HORZ)
    ScrollTo(pos, FPosY);
  else
    ScrollTo(FPosX, pos);
}

void TScrollBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_HSCROLL:
      Scroll(SB_HORZ, Message.WParam);
      return;
    case WM_VSCROLL:
      Scroll(SB_VERT, Message.WParam);
      return;
    case WM_MOUSEWHEEL:
      // One notch (WHEEL_DELTA) moves 3 steps of 16, which is 48 pixels, upward for a positive
      // delta; the division drops part-notches, so a delta of 60 moves nothing.
      ScrollTo(FPosX, FPosY - GET_WHEEL_DELTA_WPARAM(Message.WParam) / WHEEL_DELTA * 3 * 16);
      return;
    default:
      break;
  }
  TCustomControl::Dispatch(Message);
}
