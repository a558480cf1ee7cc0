/*
 * Parses INI text into sections kept in file order, each holding its key/value pairs in file order
 * plus a map from upper-cased names to positions. The constructor loads the file and passes its
 * text to SetText, which rebuilds all of it. Reads go through Find and Value, which give null for
 * an absent section or key; each Read method turns that null into the caller's default.
 */
#include "base/MemIniFile.h"

#include "base/Lists.h"

namespace {

// Upper-cases only ASCII a to z, so keys differing in other letters' case stay distinct.
String Key(const String& s) {
  String k = s;
  for (wchar_t& c : k)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return k;
}

}  // namespace

TMemIniFile::TMemIniFile(const String& AFileName) : FFileName(AFileName) {
  String text;
  try {
    text = LoadTextFile(AFileName);
  } catch (const Exception&) {
    // An unreadable file leaves no sections, but FileName still reports it.
    return;
  }
  SetText(text);
}

void TMemIniFile::SetStrings(const TStrings* Lines) { SetText(Lines ? Lines->Text() : String()); }

void TMemIniFile::SetText(const String& Text) {
  FSections.clear();
  FIndex.clear();
  Section* current = nullptr;
  size_t pos = 0;
  // The <= reads a last line with no break; for "a\r\nb", end is 1, pos becomes 2, then 3 past the
  // LF.
  while (pos <= Text.size()) {
    size_t end = Text.find_first_of(L"\r\n", pos);
    if (end == String::npos) end = Text.size();
    String line = Trim(Text.substr(pos, end - pos));
    pos = end + 1;
    if (end < Text.size() && Text[end] == L'\r' && pos < Text.size() && Text[pos] == L'\n') ++pos;
    if (line.empty() || line[0] == L';') continue;
    if (line[0] == L'[') {
      size_t close = line.find(L']');
      // A header with no closing bracket takes the rest of the line as its name.
      String name = Trim(line.substr(1, close == String::npos ? String::npos : close - 1));
      String k = Key(name);
      auto it = FIndex.find(k);
      if (it == FIndex.end()) {
        it = FIndex.emplace(k, FSections.size()).first;
        FSections.push_back(Section{name, {}, {}});
      }
      // Taken after any push_back, so a reallocation of FSections cannot leave it dangling.
      current = &FSections[it->second];
      continue;
    }
    size_t eq = line.find(L'=');
    // Key lines before the first header belong to no section and are dropped.
    if (!current || eq == String::npos) continue;
    String ident = Trim(line.substr(0, eq));
    String k = Key(ident);
    // A repeated key keeps its first value.
    if (current->Index.count(k)) continue;
    current->Index.emplace(k, current->Values.size());
    current->Values.emplace_back(ident, Trim(line.substr(eq + 1)));
  }
}

const TMemIniFile::Section* TMemIniFile::Find(const String& Name) const {
  auto it = FIndex.find(Key(Name));
  return it == FIndex.end() ? nullptr : &FSections[it->second];
}

const String* TMemIniFile::Value(const String& SectionName, const String& Ident) const {
  const Section* s = Find(SectionName);
  if (!s) return nullptr;
  auto it = s->Index.find(Key(Ident));
  return it == s->Index.end() ? nullptr : &s->Values[it->second].second;
}

String TMemIniFile::ReadString(const String& Section, const String& Ident, const String& Default) const {
  const String* v = Value(Section, Ident);
  return v ? *v : Default;
}

int TMemIniFile::ReadInteger(const String& Section, const String& Ident, int Default) const {
  const String* v = Value(Section, Ident);
  return v ? StrToIntDef(*v, Default) : Default;
}

bool TMemIniFile::ReadBool(const String& Section, const String& Ident, bool Default) const {
  const String* v = Value(Section, Ident);
  int n = 0;
  if (!v || !TryStrToInt(*v, n)) return Default;
  // "2" reads as false, "abc" as Default.
  return n == 1;
}

bool TMemIniFile::SectionExists(const String& Section) const { return Find(Section) != nullptr; }

bool TMemIniFile::ValueExists(const String& Section, const String& Ident) const {
  return Value(Section, Ident) != nullptr;
}

// The list is filled in one update: its notice comes once, at the end, as
// the last act (a handler may free the list).
void TMemIniFile::ReadSection(const String& SectionName, TStrings* Keys) const {
  InListUpdate(Keys, [&] {
    Keys->Clear();
    if (const Section* s = Find(SectionName))
      for (const auto& v : s->Values) Keys->Add(v.first);
  });
}

void TMemIniFile::ReadSections(TStrings* Sections) const {
  InListUpdate(Sections, [&] {
    Sections->Clear();
    for (const Section& s : FSections) Sections->Add(s.Name);
  });
}
