// The GDI objects that the library's own wrappers hold: made by them and
// not yet deleted (a font's, pen's or brush's handle, a bitmap's picture, a
// canvas's device context, an icon, an image list). The system's own count
// (GetGuiResources) is not to be had everywhere (wine answers none), so
// tests and benchmarks read this one.
#pragma once

#include <windows.h>

namespace gdi_count {

enum class TKind { Font, Pen, Brush, Bitmap, DC, Icon, ImageList };
constexpr int KindCount = 7;

// A wrapper made one (Made) or gave one back (Deleted).
void Made(TKind Kind) noexcept;
void Deleted(TKind Kind) noexcept;
// The objects held now: all of them, or those of one kind.
long Live() noexcept;
long Live(TKind Kind) noexcept;

// Counts a handle just made (nullptr: none) and passes it on.
template <class H>
H Counted(H Handle, TKind Kind) noexcept {
  if (Handle) Made(Kind);
  return Handle;
}
// Deletes a GDI object that a wrapper made (DeleteObject), counting it
// when the system lets it go.
void Delete(HGDIOBJ Object, TKind Kind) noexcept;

}  // namespace gdi_count
