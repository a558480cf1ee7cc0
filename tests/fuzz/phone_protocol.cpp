// The phone protocol's pure routines on any datagram text: which command it
// is and its fields, the contacts of a phone book, the contact picked after
// one, and the key strokes of a passcode (never a control character, never
// Ctrl or Alt alone, never a dead key left waiting, none while a modifier is
// held).
#include "app/PhoneProtocol.h"
#include "base/SysUtils.h"
#include "tests/fuzz/Fuzz.h"

void FuzzOne(const uint8_t* Data, size_t Size) {
  // As the service hands it on: the bytes in the ANSI code page.
  String text = AnsiToWide(std::string(reinterpret_cast<const char*>(Data), Size));
  for (bool accept : {false, true}) {
    TPhoneCommand cmd = ParsePhoneCommand(text, accept);
    size_t length = 0;
    for (const String& f : cmd.Fields) length += f.size();
    FuzzCheck(length <= text.size(), "the fields hold more than the datagram");
    FuzzCheck(cmd.Field(cmd.Fields.size() + 3).empty(), "a missing field is not empty");
  }
  std::vector<TPhoneContact> contacts = ParseContacts(text);
  FuzzCheck(contacts.size() <= text.size() / 2 + 1, "more contacts than separators");
  std::vector<String> numbers;
  for (const TPhoneContact& c : contacts) {
    FuzzCheck(!c.Name.empty() || !c.Number.empty(), "an empty contact");
    numbers.push_back(c.Number);
  }
  String wanted = numbers.empty() ? text.substr(0, 8) : numbers[numbers.size() / 2];
  int picked = PickContact(numbers, wanted);
  FuzzCheck(picked >= -1 && picked < static_cast<int>(numbers.size()), "a picked contact out of range");
  // A layout that has keys for ASCII only, one that has none, and one that
  // answers any modifiers at all (Caps Lock on).
  auto ascii = [](wchar_t c) -> SHORT { return c < 128 ? static_cast<SHORT>((c & 0x7F) | ((c & 1) << 8)) : -1; };
  FuzzCheck(PasscodeKeyStrokes(text, TKeyLayout{ascii, nullptr, false}).size() <= text.size(),
            "more key strokes than characters");
  FuzzCheck(PasscodeKeyStrokes(text, TKeyLayout{[](wchar_t) -> SHORT { return -1; }, nullptr, false}).empty(),
            "key strokes without keys");
  auto any = [](wchar_t c) -> SHORT { return static_cast<SHORT>((c * 2654435761u >> 16) & 0x7FFF); };
  auto caps = [](BYTE key, TShiftState) -> wchar_t { return static_cast<wchar_t>(key ^ 0x20); };
  size_t typable = 0;
  for (wchar_t c : text) typable += !IsControlCharacter(c);
  std::vector<TKeyStroke> keys = PasscodeKeyStrokes(text, TKeyLayout{any, caps, true});
  FuzzCheck(keys.size() <= typable, "a control character typed");
  const TShiftState ctrl{TShiftStateItem::ssCtrl}, alt{TShiftStateItem::ssAlt};
  for (const TKeyStroke& k : keys)
    FuzzCheck((k.Shift * ctrl).Empty() == (k.Shift * alt).Empty(), "Ctrl or Alt held alone");
  // On a layout whose every key is dead, each key is followed by Space, so
  // that no accent is left waiting for the next key; no key is typed while
  // the user holds a modifier.
  const TKeyStroke space{VK_SPACE, TShiftState()};
  std::vector<TKeyStroke> dead =
      PasscodeKeyStrokes(text, TKeyLayout{any, caps, true, [](BYTE, TShiftState) { return true; }});
  FuzzCheck(dead.size() == 2 * keys.size(), "a dead key without its Space");
  for (size_t i = 1; i < dead.size(); i += 2) FuzzCheck(dead[i] == space, "a dead key left waiting");
  FuzzCheck(PasscodeKeyStrokes(text, TKeyLayout{any, caps, true, nullptr, true}).empty(),
            "a key typed while a modifier is held");
}
