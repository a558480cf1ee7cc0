// Text streams and files of string lists, and the string stream.
#include <cstring>

#include "base/Lists.h"
#include "base/Streams.h"

namespace {

// Picks the encoding from a byte-order mark: UTF-16 little-endian is copied as is, big-endian has
// each byte pair swapped, and UTF-8 is converted; without a mark the bytes go through AnsiToWide's
// default code page. An odd UTF-16 length drops the last byte, so 7 bytes give 2 characters.
String DecodeText(const std::vector<uint8_t>& Bytes) {
  size_t n = Bytes.size();
  const uint8_t* p = Bytes.data();
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    String s((n - 2) / 2, L'\0');
    if (!s.empty()) std::memcpy(s.data(), p + 2, s.size() * 2);
    return s;
  }
  if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
    String s((n - 2) / 2, L'\0');
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<wchar_t>((p[2 + 2 * i] << 8) | p[3 + 2 * i]);
    return s;
  }
  if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
    return AnsiToWide(AnsiString(reinterpret_cast<const char*>(p + 3), n - 3), CP_UTF8);
  return AnsiToWide(AnsiString(reinterpret_cast<const char*>(p), n));
}

}  // namespace

void TStrings::LoadFromStream(TStream* Stream) {
  // Reads from the current position to the end; a position at or past the end gives an empty list.
  int64_t left = Stream->Size() - Stream->Position();
  std::vector<uint8_t> bytes(static_cast<size_t>(left > 0 ? left : 0));
  if (!bytes.empty()) Stream->ReadBuffer(bytes.data(), static_cast<int>(bytes.size()));
  SetText(DecodeText(bytes));
}

// UTF-16 and UTF-8 are written with their byte-order mark so that DecodeText recognizes them on
// reading; any other encoding writes the ANSI code page without a mark.
void TStrings::SaveToStream(TStream* Stream, TTextEncoding Encoding) {
  String text = Text();
  switch (Encoding) {
    case TTextEncoding::teUTF16LE: {
      static const uint8_t bom[] = {0xFF, 0xFE};
      Stream->WriteBuffer(bom, 2);
      if (!text.empty()) Stream->WriteBuffer(text.data(), static_cast<int>(text.size() * 2));
      break;
    }
    case TTextEncoding::teUTF8: {
      static const uint8_t bom[] = {0xEF, 0xBB, 0xBF};
      Stream->WriteBuffer(bom, 3);
      AnsiString a = WideToAnsi(text, CP_UTF8);
      if (!a.empty()) Stream->WriteBuffer(a.data(), static_cast<int>(a.size()));
      break;
    }
    default: {
      AnsiString a = WideToAnsi(text);
      if (!a.empty()) Stream->WriteBuffer(a.data(), static_cast<int>(a.size()));
      break;
    }
  }
}

// Decodes a whole file with the same mark detection, without going through a string list.
String LoadTextFile(const String& FileName) {
  TMemoryStream m;
  m.LoadFromFile(FileName);
  const auto* p = static_cast<const uint8_t*>(m.Memory());
  return DecodeText(std::vector<uint8_t>(p, p + m.Size()));
}

void TStrings::LoadFromFile(const String& FileName) {
  TMemoryStream m;
  m.LoadFromFile(FileName);
  LoadFromStream(&m);
}

void TStrings::SaveToFile(const String& FileName, TTextEncoding Encoding) {
  TMemoryStream m;
  SaveToStream(&m, Encoding);
  m.SaveToFile(FileName);
}

// ---------------------------------------------------------------------------
// TStringStream

TStringStream::TStringStream(const AnsiString& Data) {
  // Rewinds after writing so that reading starts at the first byte.
  WriteString(Data);
  SetPosition(0);
}

AnsiString TStringStream::DataString() {
  // The whole stream, whatever the current position.
  return AnsiString(static_cast<const char*>(Memory()), static_cast<size_t>(Size()));
}

void TStringStream::WriteString(const AnsiString& Data) {
  if (!Data.empty()) WriteBuffer(Data.data(), static_cast<int>(Data.size()));
}

AnsiString TStringStream::ReadString(int Count) {
  int64_t left = Size() - Position();
  if (left <= 0) return AnsiString();
  // A negative Count, or one past the end, reads what is left: 10 bytes left and Count 20 give 10.
  int n = Count < 0 || Count > left ? static_cast<int>(left) : Count;
  AnsiString s(static_cast<size_t>(n), '\0');
  ReadBuffer(s.data(), n);
  return s;
}

// ---------------------------------------------------------------------------
// Comma text

namespace {
// Control characters and the space count as blanks that end an unquoted item.
bool IsCommaTextBreak(wchar_t c) { return c <= L' '; }
}  // namespace

String TStrings::CommaText() const {
  String out;
  for (int i = 0; i < Count(); ++i) {
    const String s = Strings(i);
    if (i > 0) out += L',';
    // Empty strings and strings holding a blank, comma or quote are quoted with their quotes
    // doubled: a"b becomes "a""b".
    bool quote = s.empty();
    for (wchar_t c : s)
      if (IsCommaTextBreak(c) || c == L',' || c == L'"') quote = true;
    if (!quote) {
      out += s;
      continue;
    }
    out += L'"';
    for (wchar_t c : s) {
      if (c == L'"') out += L'"';
      out += c;
    }
    out += L'"';
  }
  return out;
}

void TStrings::SetCommaText(const String& Value) {
  InListUpdate(this, [&] {
    Clear();
    const size_t n = Value.size();
    size_t p = 0;
    auto skipBlanks = [&] {
      while (p < n && IsCommaTextBreak(Value[p])) ++p;
    };
    skipBlanks();
    while (p < n) {
      String item;
      // An unquoted item ends at a comma or any blank, so a b gives two items; quoted parts join
      // the plain text around them, so x"y z"w gives one item, xy zw.
      while (p < n && Value[p] != L',' && !IsCommaTextBreak(Value[p])) {
        if (Value[p] != L'"') {
          item += Value[p++];
          continue;
        }
        // A quoted part, up to its closing quote (or the end).
        ++p;
        while (p < n) {
          if (Value[p] == L'"') {
            if (p + 1 < n && Value[p + 1] == L'"') {
              item += L'"';
              p += 2;
              continue;
            }
            ++p;
            break;
          }
          item += Value[p++];
        }
      }
      Add(item);
      skipBlanks();
      if (p < n && Value[p] == L',') {
        ++p;
        skipBlanks();
        // A trailing comma adds an empty last item: "a," gives a and an empty string.
        if (p == n) Add(String());
      }
    }
  });
}
