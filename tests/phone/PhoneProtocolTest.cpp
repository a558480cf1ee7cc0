// Reading the phone's commands: the dispatcher's order of tests, the fields
// of each command, phone-book datagrams, the contact picked after a phone
// book and the key strokes that type a passcode.
#include <gtest/gtest.h>

#include "app/PhoneProtocol.h"

void PrintTo(const TKeyStroke& k, std::ostream* os) { *os << "{vk " << k.Key << ", mods " << k.Shift.Bits() << "}"; }
void PrintTo(const TPhoneContact& c, std::ostream* os) {
  *os << "{" << WideToAnsi(c.Name, CP_UTF8) << ", " << WideToAnsi(c.Number, CP_UTF8) << "}";
}

namespace {

using K = TPhoneCommandKind;

struct CommandCase {
  const wchar_t* Text;
  bool Accept;
  K Kind;
  std::vector<String> Fields;
};

class PhoneCommandTable : public testing::TestWithParam<CommandCase> {};

TEST_P(PhoneCommandTable, KindAndFields) {
  const CommandCase& c = GetParam();
  TPhoneCommand cmd = ParsePhoneCommand(c.Text, c.Accept);
  EXPECT_EQ(cmd.Kind, c.Kind) << testing::PrintToString(AnsiString(WideToAnsi(c.Text)));
  EXPECT_EQ(cmd.Fields, c.Fields) << testing::PrintToString(AnsiString(WideToAnsi(c.Text)));
}

INSTANTIATE_TEST_SUITE_P(
    Dispatcher, PhoneCommandTable,
    testing::Values(
        // Part count: the text between the first and the second "=".
        CommandCase{L"AT+SMS_PARTS_CNT=3", true, K::pcPartsCount, {L"3"}},
        CommandCase{L"AT+SMS_PARTS_CNT=", true, K::pcPartsCount, {L""}},
        CommandCase{L"AT+SMS_PARTS_CNT=2=9", true, K::pcPartsCount, {L"2"}},
        // Send status: number, id, status, error; the error keeps its
        // separators.
        CommandCase{L"AT+SMS_SEND_STATUS=123,7,1,", true, K::pcSendStatus, {L"123", L"7", L"1", L""}},
        CommandCase{L"AT+SMS_SEND_STATUS=123,7,0,no service, retry=later", true, K::pcSendStatus,
                    {L"123", L"7", L"0", L"no service, retry=later"}},
        CommandCase{L"AT+SMS_SEND_STATUS=123", true, K::pcSendStatus, {L"123", L"", L"", L""}},
        // Delivery report: number and id; missing fields read empty.
        CommandCase{L"AT+SMS_DELIVERED_OK=123,7", true, K::pcDelivered, {L"123", L"7"}},
        CommandCase{L"AT+SMS_DELIVERED_OK=123", true, K::pcDelivered, {L"123", L""}},
        // Incoming SMS: the body takes the rest, "~" included.
        CommandCase{L"AT+NEWSMS=+48600~Hi ~ there~", true, K::pcNewSms, {L"+48600", L"Hi ~ there~"}},
        CommandCase{L"AT+NEWSMS=+48600", true, K::pcNewSms, {L"+48600", L""}},
        // Without the accept option it falls through to the end.
        CommandCase{L"AT+NEWSMS=+48600~Hi", false, K::pcOther, {}},
        // Send OK: number, id, parts, body (the body keeps its "~").
        CommandCase{L"AT+SMS_SEND_OK=123~7~2~Hello", true, K::pcSendOk, {L"123", L"7", L"2", L"Hello"}},
        CommandCase{L"AT+SMS_SEND_OK=123~7~2~a~b", true, K::pcSendOk, {L"123", L"7", L"2", L"a~b"}},
        CommandCase{L"AT+SMS_SEND_OK=123", true, K::pcSendOk, {L"123", L"", L"", L""}},
        CommandCase{L"AT+PHONE_IP=10.0.0.9", true, K::pcPhoneIP, {}},
        CommandCase{L"AT+PHONE_IP=", true, K::pcPhoneIP, {}},
        // Exact matches only.
        CommandCase{L"AT+NEW_CONTACTS", true, K::pcNewContacts, {}},
        CommandCase{L"AT+NEW_CONTACTS ", true, K::pcOther, {}},
        CommandCase{L"+HEART:", true, K::pcHeart, {}},
        CommandCase{L"+HEART:x", true, K::pcOther, {}},
        CommandCase{L"AT+GETIP", true, K::pcGetIP, {}},
        CommandCase{L"at+getip", true, K::pcOther, {}},
        // Passcode: the text between the first and the second "=".
        CommandCase{L"AT+PASS=  1234 ", true, K::pcPass, {L"  1234 "}},
        CommandCase{L"AT+PASS=12=34", true, K::pcPass, {L"12"}},
        CommandCase{L"AT+CONTACT=Ann;1^", true, K::pcContact, {L"Ann;1^"}},
        CommandCase{L"AT+CONTACT=", true, K::pcContact, {L""}},
        CommandCase{L"AT+CONTACT_END", true, K::pcContactEnd, {}},
        CommandCase{L"", true, K::pcOther, {}},
        CommandCase{L"hello", true, K::pcOther, {}}));

struct ContactCase {
  const wchar_t* Rest;
  std::vector<TPhoneContact> Contacts;
};

class ContactTable : public testing::TestWithParam<ContactCase> {};

TEST_P(ContactTable, Contacts) {
  EXPECT_EQ(ParseContacts(GetParam().Rest), GetParam().Contacts);
}

INSTANTIATE_TEST_SUITE_P(
    PhoneBook, ContactTable,
    testing::Values(ContactCase{L"Ann;+4 8 1^Bob;456^", {{L"Ann", L"+481"}, {L"Bob", L"456"}}},
                    ContactCase{L" Ann Lee ; 1 2 ^Bob;456", {{L"Ann Lee", L"12"}, {L"Bob", L"456"}}},
                    ContactCase{L"Ann", {{L"Ann", L""}}},
                    ContactCase{L"Ann;", {{L"Ann", L""}}},
                    // Nothing after the keyword adds nobody.
                    ContactCase{L"", {}},
                    ContactCase{L"   ", {}},
                    ContactCase{L";^;^", {}}));

TEST(PickContact, FirstForAnEmptyNumberElseTheMatchingNumber) {
  std::vector<String> numbers = {L"+48111", L"ab12", L"555"};
  EXPECT_EQ(PickContact({}, L""), -1);
  EXPECT_EQ(PickContact(numbers, L""), 0);
  EXPECT_EQ(PickContact(numbers, L"  "), 0);
  EXPECT_EQ(PickContact(numbers, L"AB12"), 1);
  EXPECT_EQ(PickContact(numbers, L"555"), 2);
  EXPECT_EQ(PickContact(numbers, L" 555"), -1);
  EXPECT_EQ(PickContact(numbers, L"999"), -1);
}

// A layout like the US one, with one character that needs AltGr.
// A US layout as VkKeyScanEx answers it, with the answers that made
// passcodes press other keys: Enter for a carriage return, Ctrl+Enter for a
// line feed, Ctrl+V, Ctrl+W and Ctrl+Backspace for 0x16, 0x17 and DEL.
SHORT UsLayout(wchar_t c) {
  if (c >= L'a' && c <= L'z') return static_cast<SHORT>(c - L'a' + 'A');
  if (c >= L'A' && c <= L'Z') return static_cast<SHORT>(0x100 | c);
  if (c >= L'0' && c <= L'9') return static_cast<SHORT>(c);
  switch (c) {
    case L'.': return VK_OEM_PERIOD;
    case L'[': return VK_OEM_4;
    case L'{': return static_cast<SHORT>(0x100 | VK_OEM_4);
    case L'!': return static_cast<SHORT>(0x100 | '1');
    case L' ': return VK_SPACE;
    case L'\r': return VK_RETURN;
    case L'\n': return static_cast<SHORT>(0x200 | VK_RETURN);
    case L'\t': return VK_TAB;
    case 0x1B: return VK_ESCAPE;
    case 0x16: return static_cast<SHORT>(0x200 | 'V');
    case 0x17: return static_cast<SHORT>(0x200 | 'W');
    case 0x7F: return static_cast<SHORT>(0x200 | VK_BACK);
    case 0x85: return VK_RETURN;  // as if a layout mapped the next-line character
    case 0x20AC: return static_cast<SHORT>(0x600 | '5');  // euro sign on AltGr+5
    // Characters that a layout puts on Ctrl, Alt, Ctrl+Shift or a kana
    // state alone.
    case 0x00A7: return static_cast<SHORT>(0x200 | 'Q');
    case 0x00B6: return static_cast<SHORT>(0x400 | 'Q');
    case 0x00A4: return static_cast<SHORT>(0x300 | 'Q');
    case 0x00B5: return static_cast<SHORT>(0x800 | 'Q');
    default: return -1;
  }
}

// A French layout's digit row: the digits need Shift, the symbols do not.
SHORT FrenchLayout(wchar_t c) {
  if (c >= L'0' && c <= L'9') return static_cast<SHORT>(0x100 | c);
  if (c == L'&') return '1';
  return UsLayout(c);
}

// What a key gives with Caps Lock on: it turns Shift round on letters, on
// the French digit row as well, and leaves the US digits alone.
wchar_t CapsCharUs(BYTE Key, TShiftState Shift) {
  bool shift = Shift.Contains(TShiftStateItem::ssShift);
  if (Key >= 'A' && Key <= 'Z') return static_cast<wchar_t>(shift ? Key - 'A' + L'a' : Key);
  if (Key >= '0' && Key <= '9') return shift ? (Key == '1' ? L'!' : 0) : static_cast<wchar_t>(Key);
  return 0;
}
wchar_t CapsCharFrench(BYTE Key, TShiftState Shift) {
  bool shift = Shift.Contains(TShiftStateItem::ssShift);
  if (Key >= '0' && Key <= '9') return shift ? (Key == '1' ? L'&' : 0) : static_cast<wchar_t>(Key);
  return CapsCharUs(Key, Shift);
}

TKeyLayout Layout(TKeyScanner Scan, bool CapsLock = false,
                  std::function<wchar_t(BYTE, TShiftState)> CapsChar = CapsCharUs) {
  return TKeyLayout{std::move(Scan), std::move(CapsChar), CapsLock};
}

const TShiftState none;
const TShiftState shift{TShiftStateItem::ssShift};
const TShiftState altGr{TShiftStateItem::ssCtrl, TShiftStateItem::ssAlt};

struct KeysCase {
  const wchar_t* Code;
  std::vector<TKeyStroke> Keys;
};

void ExpectKeys(const TKeyLayout& L, std::initializer_list<KeysCase> Cases) {
  for (const KeysCase& c : Cases)
    EXPECT_EQ(PasscodeKeyStrokes(c.Code, L), c.Keys) << WideToAnsi(c.Code, CP_UTF8);
}

TEST(PasscodeKeys, EachCharacterThroughTheKeyThatProducesIt) {
  ExpectKeys(Layout(UsLayout), {
      // The digits of a US layout stay their own keys.
      {L"1234", {{'1', none}, {'2', none}, {'3', none}, {'4', none}}},
      // Capitals with Shift, so that "Ab12" is typed as it reads.
      {L"Ab12", {{'A', shift}, {'B', none}, {'1', none}, {'2', none}}},
      {L"AZ09", {{'A', shift}, {'Z', shift}, {'0', none}, {'9', none}}},
      // "a" is the A key, not the keypad's 1; "." is not Delete, "[" not
      // the Windows key, "p" not F1.
      {L"a.[p", {{'A', none}, {VK_OEM_PERIOD, none}, {VK_OEM_4, none}, {'P', none}}},
      {L"{!", {{VK_OEM_4, shift}, {'1', shift}}},
      // AltGr is the one way Ctrl and Alt are held: for a printable
      // character that the layout puts there.
      {L"\u20AC", {{'5', altGr}}},
      // Characters no key produces are left out, surrogates included.
      {L"1\u00E9\U0001F600 2", {{'1', none}, {VK_SPACE, none}, {'2', none}}},
      {L"", {}},
  });
}

TEST(PasscodeKeys, ControlCharactersAndShortcutsAreNeverPressed) {
  ExpectKeys(Layout(UsLayout), {
      // No Enter, no Ctrl+Enter, Tab or Escape.
      {L"12\r34", {{'1', none}, {'2', none}, {'3', none}, {'4', none}}},
      {L"1\n\t\x1B" L"2", {{'1', none}, {'2', none}}},
      // No Ctrl+V (the old clipboard pasted), no Ctrl+W (a tab closed), no
      // Ctrl+Backspace for DEL, nothing for a C1 character.
      {L"1\x16\x17\x7F\x85\x9F" L"2", {{'1', none}, {'2', none}}},
      // Characters on Ctrl, Alt, Ctrl+Shift or a kana state alone.
      {L"1\u00A7\u00B6\u00A4\u00B5" L"2", {{'1', none}, {'2', none}}},
  });
  for (wchar_t c = 0; c < 0x20; ++c) EXPECT_TRUE(IsControlCharacter(c)) << int(c);
  for (wchar_t c = 0x7F; c <= 0x9F; ++c) EXPECT_TRUE(IsControlCharacter(c)) << int(c);
  for (wchar_t c : {L' ', L'~', L'\u00A0', L'\u0105'}) EXPECT_FALSE(IsControlCharacter(c)) << int(c);
}

TEST(PasscodeKeys, DigitsTakeShiftWhereTheLayoutAsksAndCapsLockTurnsItRound) {
  // On a French layout the digit row gives symbols without Shift.
  ExpectKeys(Layout(FrenchLayout), {{L"1&", {{'1', shift}, {'1', none}}}});
  // Caps Lock turns Shift round on the keys it affects: letters
  // everywhere, the digit row on the French layout, not the US digits.
  ExpectKeys(Layout(UsLayout, true), {{L"Ab1!", {{'A', none}, {'B', shift}, {'1', none}, {'1', shift}}}});
  ExpectKeys(Layout(FrenchLayout, true, CapsCharFrench),
             {{L"1&aB", {{'1', none}, {'1', shift}, {'A', shift}, {'B', none}}}});
  // A key whose character Caps Lock cannot tell (a dead key) keeps the
  // layout's modifiers.
  ExpectKeys(Layout(UsLayout, true, [](BYTE, TShiftState) -> wchar_t { return 0; }),
             {{L"Ab", {{'A', shift}, {'B', none}}}});
}

// A layout with dead keys (as the US international one has them), one of
// them on AltGr: the apostrophe, Shift+6 for "^" and AltGr+"=" for a
// diaeresis wait for the next key and change it.
SHORT DeadKeysLayout(wchar_t c) {
  switch (c) {
    case L'\'': return VK_OEM_7;
    case L'^': return static_cast<SHORT>(0x100 | '6');
    case 0x00A8: return static_cast<SHORT>(0x600 | VK_OEM_PLUS);
    default: return UsLayout(c);
  }
}
bool DeadKey(BYTE Key, TShiftState Shift) {
  return (Key == VK_OEM_7 && Shift == none) || (Key == '6' && Shift == shift) ||
         (Key == VK_OEM_PLUS && Shift == altGr);
}

TEST(PasscodeKeys, CharactersOnlyADeadKeyGivesAreTypedAsTheDeadKeyAndSpace) {
  TKeyLayout l = Layout(DeadKeysLayout);
  l.Dead = DeadKey;
  const TKeyStroke space{VK_SPACE, none};
  ExpectKeys(l, {
      // Space after each dead key types its character, so "a" stays "a"
      // and nothing is left waiting for the user's next key.
      {L"1'a^2¨" L"3",
       {{'1', none}, {VK_OEM_7, none}, space, {'A', none}, {'6', shift}, space, {'2', none}, {VK_OEM_PLUS, altGr},
        space, {'3', none}}},
      {L"12'", {{'1', none}, {'2', none}, {VK_OEM_7, none}, space}},
      // The same keys with other modifiers, and AltGr keys that are not
      // dead, are typed alone.
      {L"6€", {{'6', none}, {'5', altGr}}},
  });
  // With Caps Lock on, a dead key keeps the layout's modifiers.
  l.CapsLock = true;
  ExpectKeys(l, {{L"^a", {{'6', shift}, space, {'A', shift}}}});
}

TEST(PasscodeKeys, NothingIsTypedWhileTheUserHoldsAModifier) {
  TKeyLayout l = Layout(UsLayout);
  l.ModifiersHeld = true;
  // Held Ctrl would make "w" close a tab, held Alt open a menu.
  ExpectKeys(l, {{L"w1", {}}, {L"1234", {}}});
  l.ModifiersHeld = false;
  ExpectKeys(l, {{L"w1", {{'W', none}, {'1', none}}}});
}

// The layout that receives the keys answers as a layout does: the US layout
// of this display.
TEST(PasscodeKeys, TheForegroundLayoutAnswersForItsKeys) {
  TKeyLayout l = ForegroundKeyLayout();
  if (LOWORD(reinterpret_cast<UINT_PTR>(GetKeyboardLayout(0))) != 0x0409)
    GTEST_SKIP() << "the display's keyboard layout is not the US one";
  EXPECT_EQ(l.Scan(L'a'), 'A');
  EXPECT_EQ(l.Scan(L'A'), 0x100 | 'A');
  EXPECT_EQ(l.Scan(L'1'), '1');
  EXPECT_EQ(l.CapsChar('A', none), L'A');
  EXPECT_EQ(l.CapsChar('A', shift), L'a');
  EXPECT_EQ(l.CapsChar('1', none), L'1');
  EXPECT_EQ(l.CapsChar('1', shift), L'!');
  // The US layout has no dead key.
  for (BYTE key : {BYTE('A'), BYTE('1'), BYTE(VK_OEM_7), BYTE(VK_OEM_3)})
    for (const TShiftState& s : {none, shift}) EXPECT_FALSE(l.Dead(key, s)) << int(key);
  // Nothing is held while the tests run.
  EXPECT_FALSE(l.ModifiersHeld);
}

}  // namespace
