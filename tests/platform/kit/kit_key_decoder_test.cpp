// The key decoder: the byte sequences of xterm, VT220, rxvt and the Linux console into BIOS
// key codes; unknown sequences dropped whole; incomplete starts waited for or resolved.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/kit/kit_internal.h"
#include "platform/kit/kit_key_decoder.h"

namespace {

// The keys a byte string decodes into, as the terminal backend takes them: a start that
// waits for more is decoded again as if the wait had passed.
std::vector<int> KeysOf(const std::string& bytes) {
  std::vector<int> keys;
  std::string_view rest = bytes;
  while (!rest.empty()) {
    KitDecodedKey k = KitDecodeKey(rest, false);
    if (k.length == 0) k = KitDecodeKey(rest, true);
    if (k.length == 0) {
      ADD_FAILURE() << "no progress with no more bytes";
      break;
    }
    if (k.key != kKeyNone) keys.push_back(k.key);
    rest.remove_prefix(k.length);
  }
  return keys;
}

struct SequenceCase {
  const char* name;
  std::string bytes;
  int key;
};

class KitKeySequenceTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(KitKeySequenceTest, DecodesToItsBiosKeyAndTakesEveryByte) {
  const SequenceCase& c = GetParam();
  KitDecodedKey k = KitDecodeKey(c.bytes, false);
  EXPECT_EQ(k.length, c.bytes.size());
  EXPECT_EQ(k.key, c.key);
}

// BIOS codes: Home 47h, End 4Fh, PgUp 49h, PgDn 51h, Ins 52h, Del 53h, Up 48h, Down 50h,
// Left 4Bh, Right 4Dh; F1-F10 3Bh-44h, F11 85h, F12 86h; Ctrl+Right 74h, Ctrl+End 75h,
// Ctrl+Up 8Dh, Alt+Left 9Bh, Shift+F1 54h, Ctrl+F5 62h, Alt+F12 8Ch, Ctrl+Left 73h.
INSTANTIATE_TEST_SUITE_P(
    Terminals, KitKeySequenceTest,
    ::testing::Values(
        // xterm, normal cursor mode
        SequenceCase{"XtermUp", "\x1b[A", 0x4800}, SequenceCase{"XtermDown", "\x1b[B", 0x5000},
        SequenceCase{"XtermRight", "\x1b[C", 0x4D00}, SequenceCase{"XtermLeft", "\x1b[D", 0x4B00},
        SequenceCase{"XtermHome", "\x1b[H", 0x4700}, SequenceCase{"XtermEnd", "\x1b[F", 0x4F00},
        // xterm, application cursor mode
        SequenceCase{"AppUp", "\x1bOA", 0x4800}, SequenceCase{"AppLeft", "\x1bOD", 0x4B00},
        SequenceCase{"AppHome", "\x1bOH", 0x4700}, SequenceCase{"AppEnd", "\x1bOF", 0x4F00},
        SequenceCase{"XtermF1", "\x1bOP", 0x3B00}, SequenceCase{"XtermF4", "\x1bOS", 0x3E00},
        // xterm with modifiers
        SequenceCase{"CtrlRight", "\x1b[1;5C", 0x7400}, SequenceCase{"ShiftEnd", "\x1b[1;2F", 0x4F00},
        SequenceCase{"AltLeft", "\x1b[1;3D", 0x9B00}, SequenceCase{"CtrlEnd", "\x1b[1;5F", 0x7500},
        SequenceCase{"ShiftF1", "\x1b[1;2P", 0x5400}, SequenceCase{"CtrlF5", "\x1b[15;5~", 0x6200},
        SequenceCase{"AltF12", "\x1b[24;3~", 0x8C00}, SequenceCase{"CtrlDelete", "\x1b[3;5~", 0x9300},
        SequenceCase{"OldXtermCtrlUp", "\x1bO5A", 0x8D00},
        // Shift+arrows and Ctrl+arrows as xterm sends them, and tmux and screen after it (in
        // both cursor modes); Ctrl wins over Shift as it does for every key
        SequenceCase{"XtermShiftLeft", "\x1b[1;2D", kKeyShiftLeft},
        SequenceCase{"XtermShiftRight", "\x1b[1;2C", kKeyShiftRight},
        SequenceCase{"XtermShiftDown", "\x1b[1;2B", kKeyShiftDown},
        SequenceCase{"AppShiftLeft", "\x1bO2D", kKeyShiftLeft},
        SequenceCase{"XtermCtrlLeft", "\x1b[1;5D", kKeyCtrlLeft},
        SequenceCase{"XtermCtrlShiftLeft", "\x1b[1;6D", kKeyCtrlLeft},
        SequenceCase{"XtermAltShiftRight", "\x1b[1;4C", 0x9D00},
        // VT220 editing keys and function keys
        SequenceCase{"Vt220Home", "\x1b[1~", 0x4700}, SequenceCase{"Vt220Insert", "\x1b[2~", 0x5200},
        SequenceCase{"Vt220Delete", "\x1b[3~", 0x5300}, SequenceCase{"Vt220End", "\x1b[4~", 0x4F00},
        SequenceCase{"Vt220PageUp", "\x1b[5~", 0x4900}, SequenceCase{"Vt220PageDown", "\x1b[6~", 0x5100},
        SequenceCase{"Vt220F1", "\x1b[11~", 0x3B00}, SequenceCase{"Vt220F5", "\x1b[15~", 0x3F00},
        SequenceCase{"Vt220F6", "\x1b[17~", 0x4000}, SequenceCase{"Vt220F10", "\x1b[21~", 0x4400},
        SequenceCase{"Vt220F11", "\x1b[23~", 0x8500}, SequenceCase{"Vt220F12", "\x1b[24~", 0x8600},
        // rxvt
        SequenceCase{"RxvtHome", "\x1b[7~", 0x4700}, SequenceCase{"RxvtEnd", "\x1b[8~", 0x4F00},
        SequenceCase{"RxvtCtrlUp", "\x1bOa", 0x8D00}, SequenceCase{"RxvtCtrlLeft", "\x1bOd", 0x7300},
        SequenceCase{"RxvtShiftUp", "\x1b[a", kKeyShiftUp}, SequenceCase{"RxvtShiftEnd", "\x1b[8$", 0x4F00},
        SequenceCase{"RxvtShiftLeft", "\x1b[d", kKeyShiftLeft}, SequenceCase{"RxvtShiftRight", "\x1b[c", kKeyShiftRight},
        SequenceCase{"RxvtCtrlRight", "\x1bOc", kKeyCtrlRight},
        SequenceCase{"RxvtCtrlHome", "\x1b[7^", 0x7700},
        // Linux console
        SequenceCase{"ConsoleF1", "\x1b[[A", 0x3B00}, SequenceCase{"ConsoleF5", "\x1b[[E", 0x3F00},
        // (its Shift+arrows and Ctrl+arrows send the plain arrows' bytes: the plain arrows)
        SequenceCase{"ConsoleLeft", "\x1b[D", kKeyLeft},
        // Shift+Tab, the keypad in application mode, 8-bit introducers
        SequenceCase{"ShiftTab", "\x1b[Z", kKeyShiftTab}, SequenceCase{"KeypadEnter", "\x1bOM", kKeyEnter},
        SequenceCase{"KeypadPlus", "\x1bOk", 0x0D2B}, SequenceCase{"KeypadSeven", "\x1bOw", 0x0837},
        SequenceCase{"EightBitCsiEnd", "\x9b" "4~", 0x4F00}, SequenceCase{"EightBitSs3Up", "\x8f" "A", 0x4800},
        // Alt: Escape first (tmux, xterm's default), or Escape before a cursor key
        SequenceCase{"AltF", "\x1b" "f", kKeyAltF}, SequenceCase{"AltShiftE", "\x1b" "E", kKeyAltE},
        SequenceCase{"AltTwo", "\x1b" "2", 0x7900}, SequenceCase{"AltBackspace", "\x1b\x7f", 0x0E00},
        SequenceCase{"EscapeBeforeUp", "\x1b\x1b[A", 0x9800},
        // Alt in the 8-bit meta form (the key's byte with the high bit set), here a byte
        // that cannot start a UTF-8 character
        SequenceCase{"MetaShiftA", "\xc1", 0x1E00},
        // plain keys
        SequenceCase{"Letter", "a", 0x1E61}, SequenceCase{"Enter", "\r", kKeyEnter},
        SequenceCase{"Backspace", "\x7f", kKeyBackspace}, SequenceCase{"CtrlC", "\x03", 0x2E03},
        SequenceCase{"Tab", "\t", kKeyTab}, SequenceCase{"Micro", "\xc2\xb5", kKeyUnicode | 0xB5},
        SequenceCase{"Euro", "\xe2\x82\xac", kKeyUnicode | 0x20AC}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KitKeyDecoderTest, UnknownSequencesAreReadToTheirEndAndDropped) {
  // Each is dropped whole; the "x" after it is the only key.
  for (const char* unknown : {"\x1b[99~", "\x1b[200~", "\x1b[?1;2c", "\x1b[I", "\x1b[O",
                              "\x1b[1;5E", "\x1bOE", "\x1b[[Z", "\x1b" "!", "\x1b\x01",
                              "\x1b[99;3;4;5;6;7;8;9;10;11;12;13;14;15~", "\x1b\xc3\xa9"}) {
    EXPECT_EQ(KeysOf(std::string(unknown) + "x"), std::vector<int>{0x2D78}) << unknown;
  }
}

TEST(KitKeyDecoderTest, ABrokenSequenceEndsWhereTheNextKeyBegins) {
  // An Escape inside a sequence starts a new key; so does a control character.
  EXPECT_EQ(KeysOf("\x1b[1\x1b[F"), std::vector<int>{kKeyEnd});
  EXPECT_EQ(KeysOf("\x1b[2\r"), std::vector<int>{kKeyEnter});
}

TEST(KitKeyDecoderTest, AnIncompleteStartWaitsAndIsResolvedWhenNothingFollows) {
  struct Case {
    std::string bytes;
    int keyAfterWait;  // kKeyNone: dropped
  };
  for (const Case& c : std::vector<Case>{{"\x1b", kKeyEscape},
                                         {"\x1bO", kKeyAltO},
                                         {"\x1b[", kKeyNone},
                                         {"\x1b[1;5", kKeyNone},
                                         {"\x1b\x1b", kKeyEscape},
                                         {"\x1b[[", kKeyNone},
                                         {"\xe6", kKeyAltF},  // meta bytes that could
                                         {"\xf4", kKeyAltT},  // start a UTF-8 character
                                         {"\xef", kKeyAltO},
                                         {"\xe2\x82", kKeyNone}}) {
    EXPECT_EQ(KitDecodeKey(c.bytes, false).length, 0u) << "waits: " << c.bytes;
    KitDecodedKey after = KitDecodeKey(c.bytes, true);
    EXPECT_GT(after.length, 0u) << c.bytes;
    EXPECT_EQ(after.key, c.keyAfterWait) << c.bytes;
  }
  // Two Escapes in a row are two Escapes.
  EXPECT_EQ(KeysOf("\x1b\x1b"), (std::vector<int>{kKeyEscape, kKeyEscape}));
}

TEST(KitKeyDecoderTest, KeysThatArriveTogetherAreTakenOneByOne) {
  EXPECT_EQ(KeysOf("\x1b[4~\x1bOHab\x1b" "f\x1b[[B"),
            (std::vector<int>{kKeyEnd, kKeyHome, 0x1E61, 0x3062, kKeyAltF, 0x3C00}));
  // A meta byte that does not continue as UTF-8 is Alt with its key, and the next byte stands.
  EXPECT_EQ(KeysOf("\xe6q"), (std::vector<int>{kKeyAltF, 0x1071}));
}

TEST(KitKeyDecoderTest, MouseReportsOfTheFirstButtonAndTheWheelComeAtTheirCell) {
  struct Case {
    std::string bytes;
    int key;  // kKeyNone: dropped
    int row, col;
  };
  // SGR: "<button;column;row" 1-based, M press, m release. X10: the three values plus 32.
  const int press = kKeyMouseClick, release = kKeyMouseRelease, up = kKeyWheelUp, down = kKeyWheelDown;
  for (const Case& c : std::vector<Case>{{"\x1b[<0;12;4M", press, 3, 11},
                                         {"\x1b[<16;80;25M", press, 24, 79},  // with Ctrl
                                         {"\x1b[<0;30;9m", release, 8, 29},
                                         {"\x1b[<2;12;4M", kKeyNone, -1, -1},   // right button
                                         {"\x1b[<64;12;4M", up, 3, 11},  // wheel
                                         {"\x1b[<65;7;20M", down, 19, 6},
                                         {"\x1b[<81;7;20M", down, 19, 6},  // with Ctrl
                                         {"\x1b[<64;12;4m", kKeyNone, -1, -1},  // no wheel release
                                         {"\x1b[<66;12;4M", kKeyNone, -1, -1},  // wheel sideways
                                         {"\x1b[M" "\x60\x2c\x24", up, 3, 11},
                                         {"\x1b[M" "\x61\x21\x21", down, 0, 0},
                                         {"\x1b[<32;12;4M", kKeyNone, -1, -1},  // drag
                                         {"\x1b[M" "\x20\x2c\x24", press, 3, 11},
                                         {"\x1b[M" "\x23\x3e\x2a", release, 9, 29},
                                         {"\x1b[M" "\x21\x2c\x24", kKeyNone, -1, -1}}) {
    KitDecodedKey k = KitDecodeKey(c.bytes, false);
    EXPECT_EQ(k.length, c.bytes.size()) << c.bytes;
    EXPECT_EQ(k.key, c.key) << c.bytes;
    if (c.key != kKeyNone) {
      EXPECT_EQ(k.row, c.row) << c.bytes;
      EXPECT_EQ(k.col, c.col) << c.bytes;
    }
  }
  EXPECT_EQ(KitDecodeKey("\x1b[M\x20\x2c", false).length, 0u);  // waits for the row
}

TEST(KitKeyDecoderTest, AnyBytesAreTakenInStepsThatStayWithinThem) {
  // Random mixtures of the bytes that make sequences: a decoded key never claims more bytes
  // than there are, and once no more bytes can come every start is taken (no endless wait).
  const std::string alphabet = "\x1b\x1b[[O;;1234567890~$^@ABCDFHMPZabcm<\x7f\r\x9b\x8f\xc3\xa9\xe2\xf4";
  std::mt19937 random(13);
  for (int round = 0; round < 5000; ++round) {
    std::string bytes;
    for (int n = 1 + int(random() % 12); n > 0; --n) bytes += alphabet[random() % alphabet.size()];
    KitDecodedKey waiting = KitDecodeKey(bytes, false);
    EXPECT_LE(waiting.length, bytes.size());
    KitDecodedKey taken = KitDecodeKey(bytes, true);
    EXPECT_GE(taken.length, 1u);
    EXPECT_LE(taken.length, bytes.size());
    if (waiting.length > 0) {
      EXPECT_EQ(taken.length, waiting.length);  // a whole key does not depend on the wait
      EXPECT_EQ(taken.key, waiting.key);
    }
  }
}

}  // namespace
