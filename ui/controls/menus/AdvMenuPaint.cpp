/*
 * Owner-draws menu items. DrawMenuItem paints a popup item's column backgrounds (side bar, icon
 * bar, and the body as a gradient or cached picture) and then calls PaintMenuItemContent. That
 * draws either a separator band or, through PaintMenuItemBody, the highlight, check box, image or
 * bitmap, sub-menu arrow, caption and shortcut. DrawMenuItemCaption picks the font from the
 * styler's root, selected or normal part and draws with GDI, or with GDI+ when anti-aliasing is
 * set. Bar items get their background from DrawMenuBarBackground, which spreads the root gradient
 * over the bar's client width so the items join into one band.
 */
#include "base/ActnList.h"
#include "base/Forms.h"
#include "base/ImgList.h"
#include "ui/controls/menus/AdvMenuDraw.h"
#include "ui/controls/menus/AdvMenuGradients.h"
#include "ui/controls/menus/AdvMenuUtil.h"
#include "ui/draw/GdiPlus.h"

namespace {

using OD = TOwnerDrawStateItem;
// The mark is the two characters backslash and n, not a line break; a caption holding it is drawn
// as a first line followed by note lines.
const wchar_t kNotesMark[] = L"\\n";

// For example, "Open\\nCtrl+O" splits into "Open" and "Ctrl+O", a trailing mark adds an empty last
// part, and an empty text gives one empty part.
std::vector<String> SplitNotes(const String& Text) {
  std::vector<String> parts;
  size_t start = 0, p;
  while ((p = Text.find(kNotesMark, start)) != String::npos) {
    parts.push_back(Text.substr(start, p - start));
    // The step of 2 skips both characters of the mark.
    start = p + 2;
  }
  parts.push_back(Text.substr(start));
  return parts;
}

void UseScaledFont(TCanvas* Canvas, TFont* Font) {
  Canvas->Font()->Assign(Font);
  // The font height is scaled by the DPI factor and rounded; for example, height 12 at scale 1.25
  // becomes 15.
  Canvas->Font()->SetHeight(static_cast<int>(Round(static_cast<double>(Font->Height()) * GetDPIScale())));
}

// A disabled item's text: grey, or the button highlight where grey would
// vanish in the selection.
void ApplyDisabledColor(TMenuItem* Item, TCanvas* Canvas, TOwnerDrawState State) {
  if (Item->Enabled()) return;
  TColor c = clGrayText;
  // The button highlight is used only for a selected item whose highlight colour resolves to the
  // same RGB value as grey text.
  if (State.Contains(OD::odSelected) && ColorToRGB(clHighlight) == ColorToRGB(clGrayText)) c = clBtnHighlight;
  Canvas->Font()->SetColor(c);
}

void DrawGlyph(TCanvas* Canvas, TBitmap* Glyph, int X, int Y, TColor FontColor) {
  // The glyph is drawn with the font colour set to FontColor, and the canvas colour is restored
  // afterwards.
  TColor saved = Canvas->Font()->Color();
  Canvas->Font()->SetColor(FontColor);
  Canvas->Draw(X, Y, Glyph);
  Canvas->Font()->SetColor(saved);
}

void DrawCheckMark(IAdvMenu* Menu, TMenuItem* Item, TCanvas* Canvas, const TRect& IR, const TRect& G,
                   const TRect& R, TOwnerDrawState State) {
  TCustomAdvMenuStyler* st = Menu->GetCurrentMenuStyler();
  bool radio = Item->RadioItem();
  TBitmap glyph;
  // A local copy is made transparent, so the styler's own glyph bitmaps are not changed.
  glyph.Assign(radio ? st->Glyphs()->Radio() : st->Glyphs()->Check());
  glyph.SetTransparent(true);
  // A disabled item draws its box without the fill.
  bool fill = !State.Contains(OD::odDisabled);
  if (State.Contains(OD::odSelected)) {
    TSelectedItem* s = st->SelectedItem();
    if (radio)
      DrawGradientBox(Canvas, IR, s->RadioColor(), s->RadioColorTo(), s->RadioGradientDirection(), s->RadioBorder(), fill);
    else
      DrawGradientBox(Canvas, IR, s->CheckColor(), s->CheckColorTo(), s->CheckGradientDirection(), s->CheckBorder(), fill);
    // A selected item also gets a frame around the whole item rectangle in the selection's border
    // colour.
    Canvas->Brush()->SetColor(s->BorderColor());
    Canvas->FrameRect(R);
  } else {
    TIconBar* b = st->IconBar();
    if (radio)
      DrawGradientBox(Canvas, IR, b->RadioColor(), b->RadioColorTo(), b->RadioGradientDirection(), b->RadioBorder(), fill);
    else
      DrawGradientBox(Canvas, IR, b->CheckColor(), b->CheckColorTo(), b->CheckGradientDirection(), b->CheckBorder(), fill);
  }
  DrawGlyph(Canvas, &glyph, G.left, G.top, clBtnText);
}

void DrawSubMenuArrow(IAdvMenu* Menu, TCanvas* Canvas, const TRect& R) {
  // No arrow is drawn for right-to-left menus on Middle East locales.
  if (SysLocaleMiddleEast() && Menu->GetMenu()->BiDiMode() == TBiDiMode::bdRightToLeft) return;
  TBitmap* glyph = Menu->GetCurrentMenuStyler()->Glyphs()->SubMenu();
  // The arrow box is 3 by 6 pixels near the right edge, and the glyph is centred in it; for
  // example, with top 0 and bottom 22, y is 8, so the box spans rows 8 to 14.
  int y = (R.top + R.bottom - 5) / 2;
  TRect a(R.right - 8, y, R.right - 5, y + 6);
  CenterRect(a, glyph->Width(), glyph->Height());
  DrawGlyph(Canvas, glyph, a.left, a.top, clBlack);
}

// The maximised MDI child whose caption buttons share the bar, if any.
TCustomForm* MaximisedMdiChild(TMenu* Menu) {
  auto* form = dynamic_cast<TCustomForm*>(Menu->Owner());
  if (!form) return nullptr;
  // For an MDI frame this is the active child; for a child form it is the form itself; any other
  // form style gives none.
  TCustomForm* child = form->FormStyle() == TFormStyle::fsMDIForm ? form->ActiveMDIChild()
                       : form->FormStyle() == TFormStyle::fsMDIChild ? form
                                                                     : nullptr;
  if (!child || !child->HandleAllocated()) return nullptr;
  HWND client = GetParent(child->Handle());
  BOOL maximised = FALSE;
  // WM_MDIGETACTIVE stores the maximised flag through lParam; a child counts only when it is both
  // the active child and maximised.
  auto active = reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised)));
  return active == child->Handle() && maximised ? child : nullptr;
}

// The bar's gradient behind a plain bar item; false when the bar has no
// window (then the item is not painted).
bool DrawMenuBarBackground(IAdvMenu* Menu, TMenuItem* Item, TCanvas* Canvas, const TRect& R) {
  TMenu* menu = Menu->GetMenu();
  TRootItem* root = Menu->GetCurrentMenuStyler()->RootItem();
  HWND w = GetMenuBarWindow(menu);
  // A missing or destroyed bar window returns false, and the caller then stops painting the item.
  if (!w || !IsWindow(w)) return false;
  RECT wr, cr;
  GetWindowRect(w, &wr);
  GetClientRect(w, &cr);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  // The client rectangle is moved into window coordinates by the client origin's offset from the
  // window's corner; it then takes the item's vertical span.
  TRect c(cr);
  c.Offset(origin.x - wr.left, origin.y - wr.top);
  c.top = R.top;
  c.bottom = R.bottom;
  TRect clip = R;
  // The last item's clip reaches the bar's right edge, so the gradient also fills the empty bar
  // space after it.
  if (IsLastMenuBarItem(Item)) {
    clip.right = c.right;
    if (TCustomForm* child = MaximisedMdiChild(menu)) {
      int n = 0;
      for (TBorderIcon b : {TBorderIcon::biMinimize, TBorderIcon::biMaximize, TBorderIcon::biSystemMenu})
        if (child->BorderIcons().Contains(b)) ++n;
      // The space for the child's caption buttons is left out; for example, with minimise,
      // maximise and system menu present, n is 3 and three SM_CXMENUSIZE widths are removed.
      clip.right -= GetSystemMetrics(SM_CXMENUSIZE) * n;
    }
    TRect full = c;
    // When the canvas belongs to a window other than the owner form, the clip follows that
    // window's client width, and the gradient span is widened to at least that width plus 50.
    HWND d = WindowFromDC(Canvas->Handle());
    auto* form = dynamic_cast<TCustomForm*>(menu->Owner());
    HWND own = form && form->HandleAllocated() ? form->Handle() : nullptr;
    if (d && IsWindow(d) && d != own) {
      RECT g;
      GetClientRect(d, &g);
      clip.right += g.right - full.Width();
      full.right = Max<LONG>(full.right, g.right + full.left + 50);
    } else {
      // Without such a window, the gradient span is 100 pixels wider than the client area.
      full.right += 100;
    }
    DrawGradientPart(Canvas, full, clip, root->Color(), root->ColorTo(), root->GradientDirection());
  } else {
    // Other items draw the same widened span clipped to their own rectangle, so the gradient lines
    // up across items.
    c.right += 100;
    DrawGradientPart(Canvas, c, clip, root->Color(), root->ColorTo(), root->GradientDirection());
  }
  return true;
}

// GDI+ text in the canvas font: one call per string, all objects freed.
void DrawGdiPlusText(TCanvas* Canvas, TAntiAlias AntiAlias, TFont* Font, TColor Color, const String& Text,
                     const TGPRectF& Layout, int Alignment, bool CentreLine) {
  // Each call builds and frees its own GDI+ graphics, font, format and brush objects on the
  // canvas's device context.
  TGPGraphics g(Canvas->Handle());
  g.SetTextRenderingHint(AntiAlias == TAntiAlias::aaClearType ? TextRenderingHintClearTypeGridFit
                                                               : TextRenderingHintAntiAlias);
  TGPFontFamily family(Font->Name(), nullptr);
  TGPFont font(&family, static_cast<float>(Font->Size()), 0, UnitPoint);
  TGPStringFormat format(StringFormatFlagsNoWrap, 0);
  format.SetHotkeyPrefix(HotkeyPrefixShow);
  if (CentreLine) format.SetLineAlignment(StringAlignmentCenter);
  // Alignment carries a StringAlignment value: centre for root items, far for right-aligned text,
  // near otherwise.
  format.SetAlignment(static_cast<StringAlignment>(Alignment));
  TGPSolidBrush brush(OpaqueArgbFromColor(Color));
  g.DrawString(Text, static_cast<int>(Text.size()), &font, Layout, &format, &brush);
}

float MeasureGdiPlusLine(TCanvas* Canvas, TFont* Font, const TGPRectF& Layout) {
  TGPGraphics g(Canvas->Handle());
  TGPFontFamily family(Font->Name(), nullptr);
  TGPFont font(&family, static_cast<float>(Font->Size()), 0, UnitPoint);
  TGPStringFormat format(StringFormatFlagsNoWrap, 0);
  TGPRectF box{0, 0, 0, 0};
  // The height of "gh" covers both an ascender and a descender and serves as the line height.
  g.MeasureString(L"gh", 2, &font, Layout, &format, box);
  return box.Height;
}

}  // namespace

// ---------------------------------------------------------------------------

TRect GetPopupItemsRect(TMenuItem* Item, HWND Window) {
  TRect u;
  TMenuItem* parent = Item ? Item->Parent() : nullptr;
  // With no item, no parent or no parent handle, the result is an empty rectangle.
  if (!parent || !parent->HandleAllocated()) return u;
  HMENU h = parent->Handle();
  bool first = true;
  for (int i = 0; i < GetMenuItemCount(h); ++i) {
    RECT r;
    if (!GetMenuItemRect(Window, h, static_cast<UINT>(i), &r)) continue;
    if (first) {
      u = TRect(r);
      first = false;
    } else {
      UnionRect(&u, &u, &r);
    }
  }
  // The union is moved to the origin; for example, item rectangles (100,200,300,220) and
  // (100,220,300,240) join into (100,200,300,240) and become (0,0,200,40). Items whose rectangle
  // cannot be read are left out.
  u.Offset(-u.left, -u.top);
  return u;
}

bool IsLastMenuBarItem(TMenuItem* Item) {
  if (!IsMenuBarItem(Item)) return false;
  TMenu* menu = GetItemMenu(Item);
  TMenuItem* parent = Item->Parent();
  int index = parent->IndexOf(Item);
  auto* owner = dynamic_cast<TWinControl*>(menu->Owner());
  // The first test is for a wrapped bar: an item counts as last on its row when the next visible
  // item sits on a different row and has a width.
  if (index < parent->Count() - 1 && owner && owner->HandleAllocated()) {
    int pos = VisibleItemIndex(Item);
    RECT a, b;
    if (pos >= 0 && GetMenuItemRect(owner->Handle(), menu->Handle(), static_cast<UINT>(pos), &a) &&
        GetMenuItemRect(owner->Handle(), menu->Handle(), static_cast<UINT>(pos + 1), &b) && a.top != b.top &&
        b.right > b.left)
      return true;
  }
  // Otherwise the bar's HMENU is scanned from the end for the last owner-draw entry, matched by
  // command ID or by sub-menu handle; entries that are not owner-draw are skipped.
  HWND barWindow = GetMenuBarWindow(menu);
  HMENU bar = barWindow ? ::GetMenu(barWindow) : nullptr;
  if (!bar) return false;
  for (int i = GetMenuItemCount(bar) - 1; i >= 0; --i) {
    MENUITEMINFOW mii{sizeof(mii)};
    mii.fMask = MIIM_TYPE | MIIM_ID | MIIM_SUBMENU;
    if (!GetMenuItemInfoW(bar, static_cast<UINT>(i), TRUE, &mii) || mii.fType != MFT_OWNERDRAW) continue;
    return mii.wID == Item->Command() || (mii.hSubMenu && Item->HandleAllocated() && mii.hSubMenu == Item->Handle());
  }
  return false;
}

void DrawMenuItemCaption(TMenuItem* Item, TCanvas* Canvas, const String& AText, UINT Flags, TOwnerDrawState State,
                         TRect& R) {
  IAdvMenu* intf = GetItemAdvMenu(Item);
  if (!intf) return;
  TCustomAdvMenuStyler* st = intf->GetCurrentMenuStyler();
  String text = AText;
  TMenu* menu = GetItemMenu(Item);
  // Right-to-left menus get right alignment and RTL reading order.
  if (menu && menu->IsRightToLeft()) Flags |= DT_RIGHT | DT_RTLREADING;
  BOOL cues = TRUE;
  // When the system hides keyboard cues and Alt is not held (GetKeyState is non-negative),
  // mnemonic underlines are hidden.
  if (SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cues, 0) && !cues && GetKeyState(VK_MENU) >= 0)
    Flags |= DT_HIDEPREFIX;
  // An empty caption, or a lone "&", is measured as a space so the measured rectangle still covers
  // one character.
  if ((Flags & DT_CALCRECT) && (text.empty() || text == L"&")) text += L" ";
  Canvas->Brush()->SetStyle(TBrushStyle::bsClear);
  bool selected = State.Contains(OD::odSelected);
  bool root = IsRootItem(Item);
  // Root items take the root font and prefer the selected text colour, then the hover colour;
  // clNone means the font's own colour is kept.
  if (root) {
    TRootItem* ri = st->RootItem();
    if (ri->UseSystemFont())
      Canvas->Font()->Assign(Screen->MenuFont());
    else
      UseScaledFont(Canvas, ri->Font());
    if (selected && ri->SelectedTextColor() != clNone)
      Canvas->Font()->SetColor(ri->SelectedTextColor());
    else if (State.Contains(OD::odHotLight) && ri->HoverTextColor() != clNone)
      Canvas->Font()->SetColor(ri->HoverTextColor());
  } else if (selected) {
    if (st->SelectedItem()->UseSystemFont())
      Canvas->Font()->Assign(Screen->MenuFont());
    else
      UseScaledFont(Canvas, st->SelectedItem()->Font());
  } else {
    if (st->UseSystemFont())
      Canvas->Font()->Assign(Screen->MenuFont());
    else
      UseScaledFont(Canvas, st->Font());
  }
  // The default item is drawn bold, whichever font was chosen.
  if (Item->Default()) Canvas->Font()->SetStyle(Canvas->Font()->Style() + TFontStyles{TFontStyle::fsBold});
  bool notes = text.find(kNotesMark) != String::npos && intf->GetShowNotes();
  // GDI draws when anti-aliasing is off; otherwise GDI+ draws. The GDI+ path does nothing during
  // measuring, so R stays unchanged and the caller then centres nothing.
  bool gdi = st->AntiAlias() == TAntiAlias::aaNone;
  // Root items are centred; other items follow DT_RIGHT, which the right-to-left case and the
  // shortcut call set.
  int alignment = root ? StringAlignmentCenter : (Flags & DT_RIGHT) ? StringAlignmentFar : StringAlignmentNear;
  if (!notes) {
    ApplyDisabledColor(Item, Canvas, State);
    if (gdi) {
      Canvas->TextRect(R, text, Flags);
    } else if (!(Flags & DT_CALCRECT)) {
      TGPRectF layout{static_cast<float>(R.left), static_cast<float>(R.top), static_cast<float>(R.Width()),
                      static_cast<float>(R.Height())};
      DrawGdiPlusText(Canvas, st->AntiAlias(), Canvas->Font(), Canvas->Font()->Color(), text, layout, alignment, true);
    }
    return;
  }
  std::vector<String> parts = SplitNotes(text);
  TFont* notesFont = selected ? st->SelectedItem()->NotesFont() : st->NotesFont();
  if (gdi) {
    ApplyDisabledColor(Item, Canvas, State);
    Flags &= DT_SINGLELINE;
    Canvas->TextRect(R, parts[0], Flags);
    TRect nr = R;
    // In the GDI path, note lines start one "gh" height below the first line and step by the notes
    // font's own "gh" height.
    nr.top = R.top + Canvas->TextHeight(L"gh");
    Canvas->Font()->Assign(notesFont);
    // The disabled colour is applied again because Assign replaced the font colour with the notes
    // font's.
    ApplyDisabledColor(Item, Canvas, State);
    int lineHeight = Canvas->TextHeight(L"gh");
    for (size_t i = 1; i < parts.size(); ++i) {
      TRect line = nr;
      Canvas->TextRect(line, parts[i], Flags);
      nr.top += lineHeight;
    }
    return;
  }
  // Captions with notes are never measured in the GDI+ path; the caller skips measuring them as
  // well.
  if (Flags & DT_CALCRECT) return;
  TGPRectF layout{static_cast<float>(R.left), static_cast<float>(R.top), static_cast<float>(R.Width()),
                  static_cast<float>(R.Height())};
  ApplyDisabledColor(Item, Canvas, State);
  DrawGdiPlusText(Canvas, st->AntiAlias(), Canvas->Font(), Canvas->Font()->Color(), parts[0], layout, alignment, false);
  TColor notesColor = notesFont->Color();
  // A disabled item's notes follow the same grey or button-highlight rule as its caption.
  if (!Item->Enabled()) {
    notesColor = clGrayText;
    if (selected && ColorToRGB(clHighlight) == ColorToRGB(clGrayText)) notesColor = clBtnHighlight;
  }
  // In GDI+, note lines start 20 units below the top, and the line step is the measured "gh"
  // height of the notes font, rounded.
  layout.Y += 20;
  float lineHeight = static_cast<float>(Round(static_cast<double>(MeasureGdiPlusLine(Canvas, notesFont, layout))));
  for (size_t i = 1; i < parts.size(); ++i) {
    DrawGdiPlusText(Canvas, st->AntiAlias(), notesFont, notesColor, parts[i], layout, alignment, false);
    layout.Y += lineHeight;
  }
}

void DrawMenuSeparator(IAdvMenu* Menu, TMenuItem*, TCanvas* Canvas, TRect R) {
  TCustomAdvMenuStyler* st = Menu->GetCurrentMenuStyler();
  TSeparator* sep = st->Separator();
  // The separator starts after the icon bar.
  R.left += st->IconBar()->Size();
  int mid = R.top + R.Height() / 2;
  int w = sep->Width();
  // The band is centred on the middle row; for example, top 0, height 9 and width 3 give mid 4 and
  // a band from row 3 to row 6.
  TRect band(R.left, mid - w / 2, R.right, mid + (w + 1) / 2);
  DrawGradientBand(Canvas, band, sep->Color(), sep->ColorTo(), sep->GradientDirection(), sep->GradientType(),
                   sep->GradientWidth(), sep->Margin());
}

void PaintMenuItemContent(IAdvMenu* Menu, TMenuItem* Item, TCanvas* Canvas, TOwnerDrawState State, TRect R) {
  if (Item->IsLine())
    DrawMenuSeparator(Menu, Item, Canvas, R);
  else
    PaintMenuItemBody(Menu, Item, Canvas, State, R);
}

void PaintMenuItemBody(IAdvMenu* Menu, TMenuItem* Item, TCanvas* Canvas, TOwnerDrawState State, TRect R) {
  TMenu* menu = GetItemMenu(Item);
  if (!menu) return;
  TCustomAdvMenuStyler* st = Menu->GetCurrentMenuStyler();
  bool bar = IsMenuBarItem(Item);
  TCustomImageList* images = Item->GetImageList();
  TCustomImageList* disabled = GetMenuDisabledImages(menu);
  bool selected = State.Contains(OD::odSelected);

  // 1. Highlight.
  TRootItem* root = st->RootItem();
  // A mirror colour of clNone selects the plain two-colour gradient instead of the mirrored
  // four-colour box.
  if (bar && selected) {
    if (root->SelectedColorMirror() != clNone)
      DrawMirrorGradientBox(Canvas, R, root->SelectedColor(), root->SelectedColorTo(), root->SelectedColorMirror(),
                            root->SelectedColorMirrorTo(), root->SelectedGradientDirection(),
                            root->SelectedBorderColor(), true);
    else
      DrawGradientBox(Canvas, R, root->SelectedColor(), root->SelectedColorTo(), root->SelectedGradientDirection(),
                      root->SelectedBorderColor(), true);
    // A selected bar item with a sub-menu gets its bottom row redrawn in the popup background
    // colour.
    if (Item->HandleAllocated() && GetMenuItemCount(Item->Handle()) > 0) {
      Canvas->Pen()->SetColor(st->Background()->Color());
      Canvas->MoveTo(R.left, R.bottom - 1);
      Canvas->LineTo(R.right - 1, R.bottom - 1);
    }
  } else if (bar && State.Contains(OD::odHotLight)) {
    if (root->HoverColorMirror() != clNone)
      DrawMirrorGradientBox(Canvas, R, root->HoverColor(), root->HoverColorTo(), root->HoverColorMirror(),
                            root->HoverColorMirrorTo(), root->HoverGradientDirection(), root->HoverBorderColor(), true);
    else
      DrawGradientBox(Canvas, R, root->HoverColor(), root->HoverColorTo(), root->HoverGradientDirection(),
                      root->HoverBorderColor(), true);
  } else if (bar && root->Color() != clNone) {
    // A plain bar item is painted only over the bar's gradient; a failed background ends the
    // painting of the item.
    if (!DrawMenuBarBackground(Menu, Item, Canvas, R)) return;
  } else if (!bar && selected) {
    TSelectedItem* s = st->SelectedItem();
    DrawMirrorGradientBox(Canvas, R, s->Color(), s->ColorTo(), s->ColorMirror(), s->ColorMirrorTo(),
                          s->GradientDirection(), s->BorderColor(), true);
  }

  // 2.-3. Alignment and the icon square.
  UINT align = bar ? DT_CENTER : DT_LEFT;
  // The icon square is centred in the icon-bar column; for example, a size of 24 and an item
  // height of 22 give a 24 by 20 area, which is centred as a 20 by 20 square.
  TRect ir(R.left, R.top + 1, R.left + st->IconBar()->Size(), R.bottom - 1);
  int side = Min(ir.Width(), ir.Height());
  CenterRect(ir, side, side);

  // 4. What the item shows at the left.
  int index = Item->ImageIndex();
  bool hasImage = images && index >= 0 && index < images->Count();
  auto* action = dynamic_cast<TCustomAction*>(Item->Action());
  TCustomActionList* actionList = action ? action->ActionList() : nullptr;
  auto* manager = dynamic_cast<TActionManager*>(actionList);
  // An action image exists only for an index other than -1 that fits the action list's images, or
  // the manager's large images when the menu asks for large ones.
  bool large = Menu->GetActionImage() == TActionImage::aiLarge;
  bool hasActionImage = false;
  if (index != -1) {
    if (!large)
      hasActionImage = actionList && actionList->Images() && actionList->Images()->Count() > index;
    else
      hasActionImage = Item->Action() && manager && manager->LargeImages() && manager->LargeImages()->Count() > index;
  }
  // An image from the item's list takes precedence over its bitmap, and a check mark is drawn only
  // when there is neither and the item is not on the bar.
  bool hasBitmap = Item->HasBitmap() && !hasImage;
  bool drawCheck = Item->Checked() && !bar && !hasImage && !hasBitmap;
  TRect g = ir;

  if (hasImage || hasActionImage || hasBitmap || drawCheck) {
    // 5. The image list and its look. A disabled action item that falls
    // back to the menu's disabled images draws them greyed.
    bool enabledLook = Item->Enabled();
    TCustomImageList* list = images;
    // An action manager's disabled list is already grey, so it is drawn with the enabled look.
    if (hasActionImage && manager) {
      TCustomImageList* own = large ? manager->LargeImages() : manager->Images();
      TCustomImageList* grey = large ? manager->LargeDisabledImages() : manager->DisabledImages();
      list = own;
      if (!Item->Enabled()) {
        if (grey) {
          list = grey;
          enabledLook = true;
        } else if (disabled) {
          list = disabled;
        }
      }
    } else if (hasActionImage) {
      list = actionList->Images();
      if (!Item->Enabled() && disabled) list = disabled;
    } else if (!Item->Enabled() && disabled) {
      list = disabled;
      enabledLook = true;
    }

    // 6. The check background, under an image too.
    if (Item->Checked()) {
      // A disabled item draws the check box without the fill.
      bool fill = !State.Contains(OD::odDisabled);
      if (selected) {
        TSelectedItem* s = st->SelectedItem();
        DrawGradientBox(Canvas, ir, s->CheckColor(), s->CheckColorTo(), s->CheckGradientDirection(), s->CheckBorder(),
                        fill);
      } else {
        TIconBar* b = st->IconBar();
        DrawGradientBox(Canvas, ir, b->CheckColor(), b->CheckColorTo(), b->CheckGradientDirection(), b->CheckBorder(),
                        fill);
      }
    }

    // 7. The glyph.
    if ((hasImage || hasActionImage) && list) {
      CenterRect(g, list->Width(), list->Height());
      // On the bar, the glyph is placed 6 pixels from the item's left edge instead of being
      // centred in the icon square.
      if (bar) g.Offset(R.left + 6 - g.left, 0);
      // An index past the chosen list's end draws nothing.
      if (index < list->Count()) {
        // The action's list (large or normal) draws when it holds the image;
        // a fall-back never draws from a list that is not there.
        if (hasActionImage)
          list->Draw(Canvas, g.left, g.top, index, enabledLook);
        else if (!Item->Enabled() && disabled)
          disabled->Draw(Canvas, g.left, g.top, index, true);
        else if (images)
          images->Draw(Canvas, g.left, g.top, index, Item->Enabled());
      }
    } else if (!hasImage && !hasActionImage) {
      if (bar) g.Offset(R.left + 6 - g.left, 0);
      if (drawCheck) {
        TBitmap* glyph = Item->RadioItem() ? st->Glyphs()->Radio() : st->Glyphs()->Check();
        // The check or radio glyph is centred in the icon square, and DrawCheckMark draws the box
        // under it.
        CenterRect(g, glyph->Width(), glyph->Height());
        DrawCheckMark(Menu, Item, Canvas, ir, g, R, State);
      } else if (hasBitmap) {
        TBitmap* bmp = Item->Bitmap();
        CenterRect(g, bmp->Width(), bmp->Height());
        // The bitmap's notices may free it, with its item: the painting
        // ends then.
        TLifeWatch life(bmp->LifeMarks());
        bmp->SetTransparent(true);
        if (life.Gone()) return;
        bmp->SetTransparentMode(TTransparentMode::tmAuto);
        if (life.Gone()) return;
        Canvas->Draw(g.left, g.top, bmp);
      }
    }
  }

  // 8. The sub-menu arrow.
  if (!bar && Item->Count() > 0) DrawSubMenuArrow(Menu, Canvas, R);

  // 9.-15. Caption and shortcut.
  if (!bar)
    R.left += st->IconBar()->Size() + 8;
  else if (hasImage || hasBitmap)
    R.left += g.Width();
  // Popup captions start 8 pixels after the icon bar; bar captions shift by the glyph width only
  // when there is an image or bitmap.
  UINT flags = align | DT_SINGLELINE | DT_EXPANDTABS;
  TRect tr = R;
  const String& caption = Item->Caption();
  // The measuring pass shrinks R to the text's size, and the offset below centres it vertically in
  // the item; for example, an item 22 high with text 16 high moves down 3.
  if (caption.find(kNotesMark) == String::npos)
    DrawMenuItemCaption(Item, Canvas, caption, flags | DT_CALCRECT | DT_NOCLIP, State, R);
  R.Offset(0, (tr.Height() - R.Height()) / 2);
  // Bar items keep the full item width so that the centred text spans the whole item.
  if (bar) {
    R.left = tr.left;
    R.right = tr.right;
  }
  DrawMenuItemCaption(Item, Canvas, caption, flags, State, R);
  // The shortcut is right-aligned 10 pixels from the item's right edge, and only in popups.
  if (Item->ShortCut() && !bar) {
    R.right = tr.right - 10;
    DrawMenuItemCaption(Item, Canvas, ShortCutToMenuText(Item->ShortCut(), Menu->GetIntlKeybShortCuts()), DT_RIGHT,
                        State, R);
  }
}

void DrawMenuItem(TMenuItem* Item, TCanvas* Canvas, const TRect& ARect, bool SideBarFlag, TOwnerDrawState State) {
  IAdvMenu* intf = GetItemAdvMenu(Item);
  if (!intf) return;
  TCustomAdvMenuStyler* st = intf->GetCurrentMenuStyler();
  TSideBar* sideBar = st->SideBar();
  int extra = 0;
  // The last visible item of a popup menu extends the body background downward by its own height.
  if (auto* popup = dynamic_cast<TPopupMenu*>(Item->GetParentComponent())) {
    TMenuItem* last = nullptr;
    for (int i = popup->Items()->Count() - 1; i >= 0 && !last; --i)
      if (popup->Items()->Items(i)->Visible()) last = popup->Items()->Items(i);
    if (last == Item) extra = ARect.Height();
  }
  // The side bar is left out for items in a later column.
  bool sideBarShown = SideBarFlag && !InLaterColumn(Item);
  TRect r = ARect;
  int sideWidth = sideBar->Size() + sideBar->SplitterWidth();
  if (sideBarShown) {
    // With the side bar on the right, the offset cancels the left shift; for example, a width of
    // 30 turns 0..200 into 30..200 for a left bar and 0..170 for a right bar.
    r.left += sideWidth;
    if (sideBar->Position() == TSideBarPosition::spRight) r.Offset(-sideWidth, 0);
  }
  if (!IsMenuBarItem(Item)) {
    TRect p = GetPopupItemsRect(Item, WindowFromDC(Canvas->Handle()));
    // The popup's item area is narrowed by MenuColumnWidth.
    p.right -= MenuColumnWidth;
    // The side bar is painted once, at the first visible item, over the full popup height.
    if (sideBarShown && IsFirstVisibleItem(Item)) {
      TRect s = p;
      if (sideBar->Position() == TSideBarPosition::spLeft)
        s.right = s.left + sideWidth;
      else
        s.left = s.right - sideWidth;
      DrawBackgroundPicture(Canvas, s, sideBar->Background(), true);
      if (sideBar->Image()->Color() != clNone && sideBar->Image()->HasImage())
        DrawBackgroundPicture(Canvas, s, sideBar->Image(), true);
      DrawSideBarCaption(intf, Canvas, s);
      DrawSideBarBorder(intf, Canvas, s);
      DrawSideBarSplitter(intf, Canvas, s);
    }
    TIconBar* iconBar = st->IconBar();
    TRect icon(r.left, p.top, r.left + iconBar->Size(), p.bottom);
    // The icon-bar gradient spans the whole popup height but is clipped to this item, so the items
    // form one continuous column.
    DrawGradientPart(Canvas, icon, r, iconBar->Color(), iconBar->ColorTo(), iconBar->GradientDirection());
    if (iconBar->SeparatorColor() != clNone) {
      Canvas->Pen()->SetColor(iconBar->SeparatorColor());
      Canvas->MoveTo(icon.right - 1, icon.top);
      Canvas->LineTo(icon.right - 1, icon.bottom);
    }
    TBackground* back = st->Background();
    TRect b = r;
    b.left = icon.right;
    TRect full(icon.right, p.top, r.right, p.bottom);
    // With margins, the background colour fills the item first and the gradient is drawn inside
    // the margins.
    if (back->MarginX() > 0 || back->MarginY() > 0) {
      Canvas->Brush()->SetColor(back->Color());
      Canvas->FillRect(b);
      b.left += back->MarginX();
      b.right -= back->MarginX();
      b.top += back->MarginY();
      b.bottom -= back->MarginY();
    }
    b.bottom += extra;
    full.bottom += extra;
    DrawGradientPart(Canvas, full, b, back->Color(), back->ColorTo(), back->GradientDirection());
    // The picture is rendered for the whole popup into the styler's cache, and each item copies
    // its own region from the same coordinates.
    if (back->HasImage()) {
      TBitmap* cache = st->BackgroundCache();
      // Rendered again for a new size and for any change of the picture.
      if (cache->Width() != p.Width() || cache->Height() != p.Height() ||
          st->FBackgroundCacheVersion != back->ImageVersion()) {
        TLifeWatch life(cache->LifeMarks());
        cache->SetSize(p.Width(), p.Height());
        if (life.Gone()) return;
        DrawBackgroundPicture(cache->Canvas(), p, back, false);
        st->FBackgroundCacheVersion = back->ImageVersion();
      }
      BitBlt(Canvas->Handle(), b.left, b.top, b.Width(), b.Height(), cache->Canvas()->Handle(), b.left, b.top, SRCCOPY);
    }
  }
  // The content is drawn over the backgrounds, and the window frame is drawn last.
  PaintMenuItemContent(intf, Item, Canvas, State, r);
  DrawMenuWindowFrame(Item, Canvas);
}
