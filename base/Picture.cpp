#include "base/Picture.h"

TPicture::~TPicture() {
  DestroyFromDestructor([this] { TPicture::Destroy(); });
}

void TPicture::Destroy() {
  ForgetGraphic();
  TPersistent::Destroy();
}

void TPicture::ForgetGraphic() {
  TGraphic* g = FGraphic;
  FGraphic = nullptr;
  if (g) g->Free();
}

void TPicture::Take(TGraphic* Graphic) {
  // A destroyed picture holds no graphic again.
  if (Destroyed()) {
    if (Graphic) Graphic->Free();
    return;
  }
  ForgetGraphic();
  FGraphic = Graphic;
  if (FGraphic) FGraphic->OnChange = [this](TObject* Sender) { Changed(Sender); };
  Changed(this);
}

void TPicture::SetGraphic(TGraphic* Value) {
  if (Value == FGraphic) return;
  if (!Value) {
    Take(nullptr);
    return;
  }
  TGraphic* copy = Value->Clone();
  if (!copy) throw EInvalidGraphic(L"Cannot copy a %s", {Value->ClassName()});
  Take(copy);
}

// The change notice of a new graphic may free the picture, the graphic
// with it, or put another graphic in: the graphic made is answered only
// while it lives, and the picture is not read again.
TBitmap* TPicture::Bitmap() {
  if (auto* b = dynamic_cast<TBitmap*>(FGraphic)) return b;
  auto* b = new TBitmap;
  TLifeWatch life(b->LifeMarks());
  Take(b);
  if (life.Gone()) return nullptr;
  return b;
}

TIcon* TPicture::Icon() {
  if (auto* i = dynamic_cast<TIcon*>(FGraphic)) return i;
  auto* i = new TIcon;
  TLifeWatch life(i->LifeMarks());
  Take(i);
  if (life.Gone()) return nullptr;
  return i;
}

void TPicture::Assign(TPersistent* Source) {
  if (!Source) {
    SetGraphic(nullptr);
  } else if (auto* p = dynamic_cast<TPicture*>(Source)) {
    if (p != this) SetGraphic(p->FGraphic);
  } else if (auto* g = dynamic_cast<TGraphic*>(Source)) {
    SetGraphic(g);
  } else {
    TPersistent::Assign(Source);
  }
}

void TPicture::LoadFromFile(const String& FileName) {
  String ext = LowerCase(ExtractFileExt(FileName));
  TGraphic* g = nullptr;
  if (ext == L".bmp") g = new TBitmap;
  else if (ext == L".ico") g = new TIcon;
  else throw EInvalidGraphic(L"Unknown picture file extension (%s)", {ext});
  // The graphic is ours alone until it is taken: no handler of it runs.
  TLifeWatch life(g->LifeMarks());
  try {
    g->LoadFromFile(FileName);
  } catch (...) {
    if (!life.Gone()) g->Free();
    throw;
  }
  if (life.Gone()) return;
  Take(g);
}

void TPicture::SaveToFile(const String& FileName) {
  if (FGraphic) FGraphic->SaveToFile(FileName);
}

void TPicture::Changed(TObject*) {
  if (OnChange) OnChange.AsLastAct(this);
}
