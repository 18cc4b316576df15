// The waveform view on the headless kit, run as the user runs it (W on the main screen, the
// program's key-wait hook filling the columns): a file of known shape shows the expected
// columns at three zooms down to one sample a column; the click is found by keys alone; Shift
// and the arrows select exact frames, which the status row says and the range form keeps; an
// edit from the view's menus works on that selection; the view fills a larger terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>

#include "app/main_loop.h"
#include "platform/bytes.h"
#include "platform/kit/kit_keys.h"
#include "platform/sound/kpl.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "support/shell_fixture.h"
#include "support/sound_fixtures.h"
#include "support/test_document.h"
#include "ui/help.h"
#include "ui/main_screen.h"
#include "ui/transport_bar.h"

namespace {

// 8000 frames of 16-bit mono at 8000 Hz: a square tone of +-16384 (four frames up, four down)
// in frames 0..3999, then silence with a full-scale click (32767) at frame 6000.
constexpr int kClick = 6000;

Bytes KnownShape() {
  Bytes data;
  for (int f = 0; f < 8000; ++f) {
    int v = f < 4000 ? (f / 4 % 2 ? -16384 : 16384) : f == kClick ? 32767 : 0;
    data.push_back(uint8_t(v & 0xFF));
    data.push_back(uint8_t((v >> 8) & 0xFF));
  }
  return data;
}

// On an 80 x 25 terminal the one lane fills rows 2..21: 20 cells of 4 Braille dot rows, 80 dot
// rows for -32768..32767 from the bottom up, so value v lies on dot row (32767 - v) * 80 / 65536:
// +16384 on dot row 19 (cell row 4, its lowest dots), -16384 on 59 (cell row 14, its lowest),
// 0 on 39 (cell row 9, its lowest), 32767 on 0 (cell row 0, its highest).
constexpr int kLaneTop = 2;
constexpr char32_t kLowDots = U'⣀';   // dot row 3 of a cell, both columns
constexpr char32_t kHighDots = U'⠉';  // dot row 0
constexpr char32_t kAllDots = U'⣿';
constexpr int kStatusRow = 22;
constexpr int kSelectionRow = 23;

std::u32string DecodeText(const std::string& text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t c = length == 1 ? lead : char32_t(lead & (0x7F >> length));
    for (int k = 1; k < length && i + size_t(k) < text.size(); ++k) c = (c << 6) | (text[i + size_t(k)] & 0x3F);
    out.push_back(c);
    i += size_t(length);
  }
  return out;
}

class WaveViewTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    KitSetWaitHook(TransportWaitHook);
    InstallHelp();
    SetFormat(FileKindWav, 8000, 16, 0);
    std::string path = UseWorkingFile(0);
    WriteFileBytes(path, PcmWav(1, 8000, 16, KnownShape()));
    ASSERT_TRUE(ComputeFileInfo(path, TestDocument().FileInfo));
    BuildMainScreen();
    PaintMainScreen();
  }

  // The lane's column as the screen shows it, top to bottom.
  static std::u32string Column(int col, int rows = 20) { return ColumnAt(kLaneTop, col, rows); }
  static std::u32string ColumnAt(int top, int col, int rows) {
    std::u32string out;
    for (int r = top; r < top + rows; ++r) out.push_back(KitHeadlessChar(r, col));
    return out;
  }
  static std::u32string Expected(std::initializer_list<std::pair<int, char32_t>> cells) {
    std::u32string out(20, U' ');
    for (auto [row, c] : cells) out[size_t(row)] = c;
    return out;
  }
  static std::u32string Tone() {
    std::u32string out = Expected({{4, kLowDots}});
    for (int r = 5; r <= 14; ++r) out[size_t(r)] = kAllDots;
    return out;
  }
  static std::u32string Silence() { return Expected({{9, kLowDots}}); }
  static std::u32string Click() {
    std::u32string out(20, U' ');
    for (int r = 0; r <= 9; ++r) out[size_t(r)] = kAllDots;
    return out;
  }

  // Runs the main loop with a script of steps: each gives a key, or looks at the screen (which
  // is then up to date, the kit waiting for a key) and gives the key it returns.
  void Run(std::deque<std::function<int()>> steps) {
    auto left = std::make_shared<std::deque<std::function<int()>>>(std::move(steps));
    KitHeadlessSetOutOfKeys([left]() {
      if (left->empty()) return kKeyEscape;
      std::function<int()> step = std::move(left->front());
      left->pop_front();
      return step();
    });
    ASSERT_TRUE(MainLoopPass());  // W: the view, until it goes back
    KitHeadlessSetOutOfKeys({});
  }
  static std::function<int()> Key(int key) {
    return [key] { return key; };
  }
};

TEST_F(WaveViewTest, AFileOfKnownShapeShowsItsColumnsAndTheClickIsFoundByKeysAlone) {
  int clickColumn = -1;
  int zooms = 0;
  std::deque<std::function<int()>> steps;
  steps.push_back(Key(KitCharKey(U'w')));
  // The whole file: 100 frames a column (80 x 100 = 8000); the tone in columns 0-39, silence
  // after it but for the click's column 60 (frames 6000-6099).
  steps.push_back([&] {
    EXPECT_NE(KitHeadlessRowText(kStatusRow).find("Zoom 0.0125 s/column (100 samples)"), std::string::npos)
        << KitHeadlessRowText(kStatusRow);
    for (int c = 0; c < 80; ++c) {
      std::u32string expected = c < 40 ? Tone() : c == 60 ? Click() : Silence();
      EXPECT_EQ(Column(c), expected) << "column " << c;
      if (KitHeadlessChar(kLaneTop, c) != U' ') clickColumn = c;  // a column that reaches the top
    }
    EXPECT_EQ(clickColumn, 60);
    return kKeyRight;
  });
  // Right to the column that reaches the top, then + until one sample a column.
  for (int i = 1; i < 60; ++i) steps.push_back(Key(kKeyRight));
  steps.push_back([&] {
    EXPECT_NE(KitHeadlessRowText(kStatusRow).find("Cursor 0:00.75 = sample 6000"), std::string::npos)
        << KitHeadlessRowText(kStatusRow);
    return KitCharKey(U'+');
  });
  steps.push_back([&] {
    ++zooms;
    return KitCharKey(U'+');
  });
  // 25 frames a column, the cursor's column 60 kept: frames 4500-6499 on screen, the click in
  // column 60 (6000-6024), silence everywhere else.
  steps.push_back([&] {
    EXPECT_NE(KitHeadlessRowText(kStatusRow).find("(25 samples)"), std::string::npos) << KitHeadlessRowText(kStatusRow);
    for (int c = 0; c < 80; ++c) EXPECT_EQ(Column(c), c == 60 ? Click() : Silence()) << "column " << c;
    return KitCharKey(U'+');
  });
  for (int i = 0; i < 3; ++i) steps.push_back(Key(KitCharKey(U'+')));  // 12, 6, 3, 1
  // One sample a column: the click alone in column 60, a single dot row at the lane's top.
  steps.push_back([&] {
    EXPECT_NE(KitHeadlessRowText(kStatusRow).find("Stopped  Cursor 0:00.75 = sample 6000  Zoom 0.000125 s/column (1 sample)"),
              std::string::npos)
        << KitHeadlessRowText(kStatusRow);
    EXPECT_EQ(Column(60), Expected({{0, kHighDots}}));
    EXPECT_EQ(Column(59), Silence());
    EXPECT_EQ(Column(61), Silence());
    // The terminal cursor stands on the cursor's column.
    EXPECT_EQ(KitHeadlessPlacedCursorCol(), 60);
    return KitCharKey(U'+');  // finer than one sample: nothing changes
  });
  steps.push_back([&] {
    EXPECT_NE(KitHeadlessRowText(kStatusRow).find("(1 sample)"), std::string::npos);
    return kKeyEscape;
  });
  Run(std::move(steps));
  EXPECT_EQ(zooms, 1);
}

TEST_F(WaveViewTest, ShiftArrowsSelectExactFramesThatTheStatusRowAndTheRangeFormShow) {
  std::deque<std::function<int()>> steps;
  steps.push_back(Key(KitCharKey(U'w')));
  // 100 frames a column: Right twice (frame 200), Shift+Right four times (200..600), then
  // Shift+Left once (200..500).
  for (int key : {kKeyRight, kKeyRight, kKeyShiftRight, kKeyShiftRight, kKeyShiftRight, kKeyShiftRight}) {
    steps.push_back(Key(key));
  }
  steps.push_back([&] {
    EXPECT_NE(KitHeadlessRowText(kSelectionRow).find("Selection 0:00.03-0:00.08 = samples 200-600, length 0:00.05 = 400 samples"),
              std::string::npos)
        << KitHeadlessRowText(kSelectionRow);
    // The key hints fit the 80 columns.
    EXPECT_NE(KitHeadlessRowText(24).find("Space Play  Enter Back"), std::string::npos) << KitHeadlessRowText(24);
    // The selected columns 2..5 are drawn in the selected attribute, the others not.
    EXPECT_EQ(Attr(kLaneTop + 9, 2), 0x70);
    EXPECT_EQ(Attr(kLaneTop + 9, 5), 0x70);
    EXPECT_NE(Attr(kLaneTop + 9, 6), 0x70);
    EXPECT_NE(Attr(kLaneTop + 9, 1), 0x70);
    return kKeyShiftLeft;
  });
  steps.push_back([&] {
    EXPECT_NE(KitHeadlessRowText(kSelectionRow).find("samples 200-500, length 0:00.04 = 300 samples"), std::string::npos)
        << KitHeadlessRowText(kSelectionRow);
    return kKeyEnter;  // back to the main screen
  });
  Run(std::move(steps));
  EXPECT_EQ(Session.SelectionRange.start, 200);
  EXPECT_EQ(Session.SelectionRange.end, 500);
  // The range form shows it in seconds (200 / 8000 = 0.025, 500 / 8000 = 0.0625).
  EXPECT_TRUE(OnScreen("Start range: 0.03")) << KitHeadlessRowText(18);
  EXPECT_TRUE(OnScreen("End range:   0.06"));
}

TEST_F(WaveViewTest, MarkSelectsWithThePlainArrowsAndCutFromTheMenuTakesTheFrames) {
  std::deque<std::function<int()>> steps;
  for (int key : {KitCharKey(U'w'), kKeyRight, KitCharKey(U'm'), kKeyRight, kKeyRight, kKeyRight, KitCharKey(U'm'),
                  kKeyRight}) {
    steps.push_back(Key(key));
  }
  steps.push_back([&] {
    EXPECT_NE(KitHeadlessRowText(kSelectionRow).find("samples 100-400"), std::string::npos)
        << KitHeadlessRowText(kSelectionRow);
    return kKeyAltE;
  });
  steps.push_back(Key(KitCharKey(U't')));  // Cut
  // The view again, of the file without frames 100..400.
  steps.push_back([&] {
    EXPECT_NE(KitHeadlessRowText(0).find("0:00.96"), std::string::npos) << KitHeadlessRowText(0);
    return kKeyEscape;
  });
  Run(std::move(steps));
  EXPECT_EQ(TestDocument().FileInfo.sampleCount, 7700);
  EXPECT_EQ(KitHeadlessKeysLeft(), 0);
}

// A file of 123,456,789 frames (46 minutes of 8-bit mono at 44100 Hz, a sparse file) on an
// 80 x 25 terminal: with nine-digit sample numbers every figure still stands whole — the
// cursor's sample, the selection's ends and length, and the zoom — and they agree with each
// other and with the file's last frame.
TEST_F(WaveViewTest, EveryFigureOfALongFileStandsWholeOnAnEightyColumnTerminal) {
  constexpr uint32_t kFrames = 123456789;
  SetFormat(FileKindWav, 44100, 8, 0);
  std::string path = UseWorkingFile(0);
  Bytes header = PcmWav(1, 44100, 8, {});
  PutLE32(&header[4], 36 + kFrames);
  PutLE32(&header[40], kFrames);
  WriteFileBytes(path, header);
  ASSERT_EQ(truncate(path.c_str(), off_t(44) + kFrames), 0);
  ASSERT_TRUE(ComputeFileInfo(path, TestDocument().FileInfo));
  ASSERT_EQ(TestDocument().FileInfo.sampleCount, int32_t(kFrames));
  BuildMainScreen();
  PaintMainScreen();
  std::string cursorRow, selectionRow, lastRow;
  std::deque<std::function<int()>> steps;
  for (int key : {KitCharKey(U'w'), kKeyEnd, KitCharKey(U'm'), kKeyLeft}) steps.push_back(Key(key));
  steps.push_back([&] {
    cursorRow = KitHeadlessRowText(kStatusRow);
    selectionRow = KitHeadlessRowText(kSelectionRow);
    lastRow = KitHeadlessRowText(kSelectionRow + 1);
    return kKeyEscape;
  });
  Run(std::move(steps));
  long long cursor = -1, start = -1, end = -1, length = -1, perColumn = -1;
  size_t at = cursorRow.find("= sample ");
  ASSERT_NE(at, std::string::npos) << cursorRow;
  cursor = std::atoll(cursorRow.c_str() + at + 9);
  ASSERT_EQ(std::sscanf(selectionRow.c_str() + selectionRow.find('=') + 1, " %lld-%lld", &start, &end), 2)
      << selectionRow;
  at = selectionRow.rfind("= ");
  length = std::atoll(selectionRow.c_str() + at + 2);
  at = lastRow.find(" s/column (");
  ASSERT_NE(at, std::string::npos) << lastRow;
  perColumn = std::atoll(lastRow.c_str() + at + 11);
  EXPECT_EQ(end, kFrames) << selectionRow;
  EXPECT_EQ(start, cursor);
  EXPECT_EQ(length, end - start) << selectionRow;
  EXPECT_EQ(length, perColumn) << "one Left is one column";
  EXPECT_GE(perColumn, kFrames / 80) << "the whole file on 80 columns";
  lastRow.erase(lastRow.find_last_not_of(' ') + 1);
  EXPECT_EQ(lastRow.substr(lastRow.size() - 9), " samples)") << lastRow;
}

TEST_F(WaveViewTest, TheViewFillsALargerTerminalAndItsHelpListsItsKeys) {
  KitHeadlessResize(40, 120);
  std::deque<std::function<int()>> steps;
  steps.push_back(Key(KitCharKey(U'w')));
  steps.push_back([&] {
    // 120 columns of ceil(8000 / 120) = 67 frames; the lane fills rows 2..36 (35 cells, 140 dot
    // rows): silence on dot row (32767 * 140) / 65536 = 69, dot row 1 of cell row 17.
    EXPECT_NE(KitHeadlessRowText(37).find("(67 samples)"), std::string::npos) << KitHeadlessRowText(37);
    EXPECT_NE(KitHeadlessRowText(39).find("F1 Help"), std::string::npos);
    EXPECT_EQ(KitHeadlessChar(2 + 17, 100), U'⠒');
    EXPECT_EQ(KitHeadlessChar(2 + 16, 100), U' ');
    EXPECT_EQ(KitHeadlessRowText(0).size() > 0, true);
    return kKeyF1;
  });
  steps.push_back([&] {
    bool listed = false;
    for (int r = 0; r < 40; ++r) listed = listed || KitHeadlessRowText(r).find("Shift+Left / Shift+Right") != std::string::npos;
    EXPECT_TRUE(listed) << "the help does not list the view's keys";
    return kKeyEscape;
  });
  Run(std::move(steps));
}

// The mouse on the lanes, at terminal cells: a drag selects the columns it went over, a click
// places the cursor, the wheel zooms around the pointer's column.
TEST_F(WaveViewTest, TheMouseSelectsPlacesTheCursorAndZoomsAroundThePointer) {
  std::deque<std::function<int()>> steps;
  steps.push_back(Key(KitCharKey(U'w')));
  steps.push_back([&] {
    KitHeadlessPushClick(5, 10);
    KitHeadlessPushRelease(8, 19);  // columns 10..19: frames 1000..2000
    return kKeyNone;
  });
  steps.push_back([&] {
    EXPECT_NE(KitHeadlessRowText(kSelectionRow).find("samples 1000-2000, length 0:00.13 = 1000 samples"), std::string::npos)
        << KitHeadlessRowText(kSelectionRow);
    KitHeadlessPushClick(12, 30);
    KitHeadlessPushRelease(12, 30);
    return kKeyNone;
  });
  steps.push_back([&] {
    EXPECT_NE(KitHeadlessRowText(kStatusRow).find("Cursor 0:00.38 = sample 3000"), std::string::npos)
        << KitHeadlessRowText(kStatusRow);
    EXPECT_NE(KitHeadlessRowText(kSelectionRow).find("samples 1000-2000"), std::string::npos);  // kept
    KitHeadlessPushWheel(10, 40, true);  // frame 4000 stays at column 40: 2000..5999 on screen
    return kKeyNone;
  });
  steps.push_back([&] {
    EXPECT_NE(KitHeadlessRowText(kStatusRow).find("(50 samples)"), std::string::npos) << KitHeadlessRowText(kStatusRow);
    EXPECT_EQ(Column(39), Tone());
    EXPECT_EQ(Column(40), Silence());
    KitHeadlessPushWheel(10, 40, false);
    return kKeyNone;
  });
  steps.push_back([&] {
    EXPECT_NE(KitHeadlessRowText(kStatusRow).find("(100 samples)"), std::string::npos) << KitHeadlessRowText(kStatusRow);
    return kKeyEscape;
  });
  Run(std::move(steps));
  EXPECT_EQ(Session.SelectionRange.start, 1000);
  EXPECT_EQ(Session.SelectionRange.end, 2000);
}

// Recording from the view on SDL's disk driver, from an input that holds a -20 dBFS square
// (+-3277): while it runs the lane grows from the meter's readings, a column for each 0.25 s
// (2000 frames), from minus to plus the level; when Space stops it, the view shows the whole
// recorded file read from it.
class WaveViewRecordingTest : public WaveViewTest {
 protected:
  ScopedTempDir devices;
  DiskAudio audio{devices};
};

TEST_F(WaveViewRecordingTest, TheLaneGrowsWithTheTakeAndShowsTheFileAfterStop) {
  ASSERT_EQ(audio.openResult(), KplOk);
  Session.DriverPresent = 1;
  Session.AutoRewind = 0;
  WriteFileBytes(audio.InputPath(), SquareFrames16(8000 * 5, 1, 3277));
  // The level's dot rows on 80: 3277 on (32767 - 3277) * 80 / 65536 = 35 (cell row 8, its
  // lowest), -3277 on 43 (cell row 10, its lowest); so cell 9 is filled whole.
  std::u32string whileRecording, afterStop, status;
  auto began = std::chrono::steady_clock::now();
  int step = 0, rounds = 0;
  KitHeadlessSetOutOfKeys([&]() -> int {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
    switch (step++) {
      case 0: return KitCharKey(U'w');
      case 1: return KitCharKey(U'r');  // Record armed
      case 2: return kKeySpace;         // recording
      default: break;
    }
    // Looked at until the take holds 5000 frames (0.625 s), or 5 s have passed; then Stop.
    if (Session.TransportState == TransportRecording) {
      whileRecording = ColumnAt(kLaneTop + 9, 0, 1) + ColumnAt(kLaneTop + 9, 1, 1) + ColumnAt(kLaneTop + 9, 10, 1);
      status = DecodeText(KitHeadlessRowText(kStatusRow));
      if (GetPlayPosition() >= 5000 || ms >= 5000) return kKeySpace;
      SleepMs(10);
      return kKeyNone;
    }
    // The file is measured in the key wait's next rounds.
    afterStop = ColumnAt(kLaneTop + 9, 0, 1) + ColumnAt(kLaneTop + 9, 60, 1);
    if (afterStop != std::u32string({kAllDots, kAllDots}) && ++rounds < 50) return kKeyNone;
    return kKeyEscape;
  });
  ASSERT_TRUE(MainLoopPass());
  KitHeadlessSetOutOfKeys({});
  // 0.625 s of take: columns 0 and 1 full at cell row 9, column 10 (2.5 s on) still empty.
  EXPECT_EQ(whileRecording, std::u32string({kAllDots, kAllDots, U' '}));
  EXPECT_NE(status.find(U"Recording  Cursor"), std::u32string::npos);
  EXPECT_NE(status.find(U"(2000 samples)"), std::u32string::npos);
  ASSERT_EQ(Session.TransportState, TransportStopped);
  ASSERT_GT(TestDocument().FileInfo.sampleCount, 8000 / 10);
  // After Stop the file, whole: every column of the take from -3277 to 3277.
  EXPECT_EQ(afterStop, std::u32string({kAllDots, kAllDots}));
}

// A terminal whose locale is not UTF-8 gets ASCII columns ("#" a cell the column fills, "-" one
// it touches); a monochrome one the waveform in plain text and the selection reversed.
class WaveViewAsciiTest : public WaveViewTest {
 protected:
  void SetUp() override {
    const char* before = getenv("LC_ALL");
    saved = before ? before : "";
    hadLocale = before != nullptr;
    setenv("LC_ALL", "C", 1);
    WaveViewTest::SetUp();
    KitOpenHeadless();  // the kit takes the locale anew
    KitSetWaitHook(TransportWaitHook);
    InstallHelp();
    KitHeadlessSetMonochrome(true);
    Session.PanelAttr = Session.MenuAttr = 0x07;
    BuildMainScreen();
    PaintMainScreen();
  }
  void TearDown() override {
    WaveViewTest::TearDown();
    if (hadLocale) setenv("LC_ALL", saved.c_str(), 1);
    else unsetenv("LC_ALL");
  }
  std::string saved;
  bool hadLocale = false;
};

TEST_F(WaveViewAsciiTest, ColumnsInAsciiAndTheSelectionReversed) {
  std::deque<std::function<int()>> steps;
  for (int key : {KitCharKey(U'w'), kKeyShiftRight}) steps.push_back(Key(key));
  steps.push_back([&] {
    // The tone's column 0: cell row 4 touched (its lowest dot row), rows 5..14 filled.
    std::u32string tone(20, U' ');
    tone[4] = U'-';
    for (int r = 5; r <= 14; ++r) tone[size_t(r)] = U'#';
    EXPECT_EQ(Column(1), tone);
    EXPECT_EQ(Column(50), std::u32string(9, U' ') + U'-' + std::u32string(10, U' '));
    EXPECT_EQ(Attr(kLaneTop + 5, 0), 0x70);  // selected: column 0
    EXPECT_EQ(Attr(kLaneTop + 5, 1), 0x07);
    EXPECT_EQ(KitHeadlessChar(1, 1), U'v');  // the cursor on the ruler, at column 1
    return kKeyEscape;
  });
  Run(std::move(steps));
}

}  // namespace
