/*
 * Gives the list view a string list read line by line and written in pieces, text helpers that
 * carry multi-line cells through one-line files, and a progress-bar painter. ReadLn walks fp
 * through Strings until Eof. Write gathers text in cache, and WriteLn adds cache plus its argument
 * as one line. DecodeLineBreaks reverses EncodeLineBreaks and, when asked for the first line only,
 * cuts it with SplitFirstLine.
 */
#include "ui/controls/listview/AlvUtil.h"

void TFileStringList::Reset() {
  fp = 0;
  cache.clear();
}

void TFileStringList::ReadLn(String& s) {
  // Callers test Eof first: fp is not bounded here.
  s = Strings(fp);
  ++fp;
}

void TFileStringList::WriteLn(const String& s) {
  // The line is ended before it is added: the addition is the last act.
  String line = cache + s;
  cache.clear();
  Add(line);
}

String EncodeLineBreaks(const String& s) {
  String r = s;
  for (wchar_t& c : r) {
    if (c == L'\r') c = L'\t';
    else if (c == L'\n') c = L'\b';
  }
  return r;
}

String DecodeLineBreaks(const String& s, bool Whole) {
  String r = s;
  for (wchar_t& c : r) {
    if (c == L'\t') c = L'\r';
    else if (c == L'\b') c = L'\n';
  }
  if (Whole) return r;
  String first;
  // Keep false drops the rest, so "ab\r\ncd" yields "ab".
  SplitFirstLine(r, false, first);
  return first;
}

void SplitFirstLine(String& text, bool Keep, String& first) {
  size_t p = text.find(L'\r');
  if (p == String::npos) {
    first = text;
    text.clear();
    return;
  }
  first = text.substr(0, p);
  size_t rest = p + 1;
  // An LF is taken only right after the CR, so "ab\r\ncd" leaves "cd" and "ab\rcd" leaves "cd"
  // too.
  if (rest < text.size() && text[rest] == L'\n') ++rest;
  text.erase(0, rest);
  if (!Keep) text.clear();
}

int SinglePos(wchar_t sep, const String& text) {
  size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    if (text[i] != sep) continue;
    if (i + 1 == n) return static_cast<int>(i + 1);
    // A sep next to another sep is skipped. For example, ';' in "a;;b;c" skips positions 1 and 2
    // and returns 5.
    if (text[i + 1] != sep && (i == 0 || text[i - 1] != sep)) return static_cast<int>(i + 1);
  }
  return 0;
}

int SingleCount(wchar_t sep, const String& text) {
  String t = text;
  int count = 0;
  for (int p; (p = SinglePos(sep, t)) > 0;) {
    // p is 1-based, so erasing p characters removes the found sep with what precedes it. "a;b;c"
    // counts 2.
    t.erase(0, static_cast<size_t>(p));
    ++count;
  }
  return count;
}

void DrawProgressBar(TCanvas* Canvas, TRect R, TColor ColorFrom, TColor FontColorFrom, TColor ColorTo,
                     TColor FontColorTo, int Value, const String& ValueFormat, bool ShowValue) {
  Canvas->Brush()->SetColor(ColorFrom);
  Canvas->Pen()->SetColor(ColorFrom);
  Canvas->Font()->SetColor(FontColorFrom);
  String text = ShowValue ? Format(ValueFormat, {Value}) : String();
  TSize ext = Canvas->TextExtent(text);
  R.Inflate(-2, -2);
  // For example, an inner width of 100 and Value 40 put fill at left + 40. Value is not clamped
  // here.
  int fill = R.left + static_cast<int>(Round(static_cast<double>(R.Width()) * Value / 100.0));
  // Both TextRect calls share x and y, so each half clips the same centred text, and its colour
  // changes where the bar ends.
  int x = R.left + (R.Width() - ext.cx) / 2;
  int y = R.top + (R.Height() - ext.cy) / 2;
  Canvas->TextRect(TRect(R.left, R.top, fill, R.bottom), x, y, text);
  Canvas->Brush()->SetColor(ColorTo);
  Canvas->Pen()->SetColor(ColorTo);
  Canvas->Font()->SetColor(FontColorTo);
  Canvas->TextRect(TRect(fill, R.top, R.right, R.bottom), x, y, text);
  Canvas->Brush()->SetColor(clGray);
  Canvas->Pen()->SetColor(clGray);
  // The frame lies one pixel outside the filled area, that is, one pixel inside the given
  // rectangle.
  R.Inflate(1, 1);
  Canvas->FrameRect(R);
}
