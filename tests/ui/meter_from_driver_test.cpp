// The level meter row (screen row 8, columns 2 to 75) fed by the real driver on SDL's disk
// audio back end: files of known levels played with the transport bar's Play button, and an
// input of known levels heard with Record armed and recorded. The main screen's input loop
// runs with the program's key-wait hook; the row is looked at every 10 ms while the transport
// moves.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "edit/overview.h"
#include "platform/kit/kit_keys.h"
#include "platform/sound/kpl.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "support/shell_fixture.h"
#include "support/sound_fixtures.h"
#include "support/test_document.h"
#include "ui/main_screen.h"
#include "ui/main_screen_windows.h"
#include "ui/transport_bar.h"

namespace {

constexpr int kMeterScreenRow = 8;
constexpr int kLeft = 2;
constexpr int kCells = 74;
constexpr uint32_t kRate = 11025;

// The transport bar's buttons, in their order.
enum Button { kRewind, kFastForward, kPlay, kRecord, kStop, kPlayRange };

std::string Cells(const char* cell, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += cell;
  return out;
}

const std::string kShading = Cells("░", kCells);

// A tone at a quarter of the sample rate, its samples 0, +peak, 0, -peak: a sine whose samples
// reach its peak exactly. 8-bit samples sit around 128.
Bytes Tone(int bits, int channels, size_t frames, int left, int right = 0) {
  Bytes out;
  const int shape[4] = {0, 1, 0, -1};
  for (size_t f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      int v = shape[f % 4] * (c == 0 ? left : right);
      if (bits == 8) {
        out.push_back(uint8_t(128 + v));
      } else {
        AppendLE16(out, uint16_t(int16_t(v)));
      }
    }
  }
  return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

size_t Frames(double seconds) { return size_t(seconds * kRate); }

// The rows, worked out by hand. Mono: "Level " and 48 cells (the peak 32767 of a full-scale
// block reads 0.0 dB: -0.0003 dB to one decimal); -6.02 dBFS (16384 of 32768, 64 of
// 128) fills 54 / 60 x 384 = 345 eighths (43 cells and one eighth); -20 dBFS (3277) fills 256
// (32 cells); full scale fills the bar. Stereo: "L " / "R " and 20 cells each; -6.02 dBFS
// fills 143 eighths (17 cells and seven eighths).
// The mono row is 68 cells wide and a blank; the shading goes on after it. Each stereo channel
// ends with a blank too.
const std::string kRest = " " + Cells("░", 5);
const std::string kMonoSilence = "Level " + Cells(" ", 48) + "  -inf dB" + "     " + kRest;
const std::string kMonoMinus6 = "Level " + Cells("█", 43) + "▏" + Cells(" ", 4) + "  -6.0 dB" + "     " + kRest;
const std::string kMonoMinus20 = "Level " + Cells("█", 32) + Cells(" ", 16) + " -20.0 dB" + "     " + kRest;
const std::string kMonoFull = "Level " + Cells("█", 48) + "   0.0 dB" + " CLIP" + kRest;
// -20 dBFS after the full-scale block: the hold mark in the last cell, the held 0.0 dB and the
// clip mark; then, 1.5 s later, the hold falls back and only the clip mark stays.
const std::string kMonoMinus20Held = "Level " + Cells("█", 32) + Cells(" ", 15) + "│" + "   0.0 dB" + " CLIP" + kRest;
const std::string kMonoMinus20Clipped = "Level " + Cells("█", 32) + Cells(" ", 16) + " -20.0 dB" + " CLIP" + kRest;
const std::string kStereoMinus6AndSilence = "L " + Cells("█", 17) + "▉" + "  " + "  -6.0 dB" + "     " + " " + "R " +
                                            Cells(" ", 20) + "  -inf dB" + "     " + " ";
const std::string kStereoSilence = "L " + Cells(" ", 20) + "  -inf dB" + "     " + " " + "R " + Cells(" ", 20) +
                                   "  -inf dB" + "     " + " ";

struct Look {
  uint8_t state;
  std::string row;
  std::vector<uint8_t> attrs;
  std::vector<std::string> names;  // the session directory's entries
};

class MeterFromDriverTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_EQ(audio.openResult(), KplOk);
    Session.DriverPresent = 1;
    Session.AutoRewind = 0;
    KitSetWaitHook(TransportWaitHook);
  }

  void UseSamples(int bits, int channels, const Bytes& samples) {
    SetFormat(FileKindWav, kRate, int16_t(bits), int16_t(channels - 1));
    std::string path = UseWorkingFile(0);
    WriteFileBytes(path, PcmWav(uint16_t(channels), kRate, uint16_t(bits), samples));
    ASSERT_TRUE(ComputeFileInfo(path, TestDocument().FileInfo));
    SetPlayPosition(0);  // a play that ended left it at the end
    BuildMainScreen();
    PaintMainScreen();
  }

  struct Press {
    int atMs;
    Button button;
  };

  // Runs the main screen's input loop, presses the buttons at their times (ms after the start)
  // and looks at the meter row in every round of the key wait: until endMs, or, with endMs 0,
  // until the transport has stopped by itself after the last press. 20 s at most (a hung
  // device), then Escape.
  std::vector<Look> Watch(std::vector<Press> presses, int endMs = 0) {
    std::vector<Look> looks;
    auto began = std::chrono::steady_clock::now();
    size_t next = 0;
    KitHeadlessSetOutOfKeys([&]() -> int {
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
      Look look{Session.TransportState, Text(kMeterScreenRow, kLeft, kCells), {}, dir.Names()};
      for (int c = 0; c < kCells; ++c) look.attrs.push_back(Attr(kMeterScreenRow, kLeft + c));
      looks.push_back(look);
      if (next < presses.size() && ms >= presses[next].atMs) {
        KitSetCurrentItem(MainWindows.transportBar, presses[next++].button);
        return kKeyEnter;
      }
      bool done = next == presses.size() &&
                  (endMs > 0 ? ms >= endMs : Session.TransportState == TransportStopped);
      if (done || ms > 20000) return kKeyEscape;
      SleepMs(10);
      return kKeyNone;
    });
    RunMainScreen();
    KitHeadlessSetOutOfKeys({});
    return looks;
  }

  // The rows the meter showed in the given state, each once in order (a row that stays is one
  // entry), without the plain shading. A meter that has not measured a block yet reads silence,
  // so a first silent row before another one is left out.
  static std::vector<std::string> Rows(const std::vector<Look>& looks, uint8_t state, const std::string& silent) {
    std::vector<std::string> rows;
    for (const Look& look : looks) {
      if (look.state != state || look.row == kShading) continue;
      if (rows.empty() || rows.back() != look.row) rows.push_back(look.row);
    }
    if (rows.size() > 1 && rows.front() == silent) rows.erase(rows.begin());
    return rows;
  }

  // The attributes of the first look that showed the row.
  static std::vector<uint8_t> AttrsOf(const std::vector<Look>& looks, const std::string& row) {
    for (const Look& look : looks) {
      if (look.row == row) return look.attrs;
    }
    return {};
  }

  ScopedTempDir devices;
  DiskAudio audio{devices};
};

// Constant levels: while the file plays the meter shows one reading throughout; when the play
// ends the row is plain shading again.
TEST_F(MeterFromDriverTest, FilesOfKnownLevelsShowTheirBarsAndDecibels) {
  struct Case {
    const char* name;
    int bits, channels;
    Bytes samples;
    std::string row;
  };
  const Case cases[] = {
      {"16-bit silence", 16, 1, Tone(16, 1, Frames(0.4), 0), kMonoSilence},
      {"8-bit silence (128)", 8, 1, Tone(8, 1, Frames(0.4), 0), kMonoSilence},
      {"16-bit -6 dBFS tone", 16, 1, Tone(16, 1, Frames(0.4), 16384), kMonoMinus6},
      {"8-bit -6 dBFS tone", 8, 1, Tone(8, 1, Frames(0.4), 64), kMonoMinus6},
      {"stereo: left -6 dBFS, right silent", 16, 2, Tone(16, 2, Frames(0.4), 16384, 0), kStereoMinus6AndSilence},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseSamples(c.bits, c.channels, c.samples);
    std::vector<Look> looks = Watch({{0, kPlay}});
    ASSERT_FALSE(looks.empty());
    EXPECT_EQ(Rows(looks, TransportPlaying, c.channels == 2 ? kStereoSilence : kMonoSilence),
              std::vector<std::string>{c.row});
    EXPECT_EQ(looks.back().state, TransportStopped) << "the play ended by itself";
    EXPECT_EQ(looks.back().row, kShading);
  }
  // The colours of the -6 dBFS reading: the label in the panel's colour, green cells up to the
  // one ending at -6.25 dBFS, the cell ending at -5 dBFS yellow.
  UseSamples(16, 1, Tone(16, 1, Frames(0.4), 16384));
  std::vector<uint8_t> attrs = AttrsOf(Watch({{0, kPlay}}), kMonoMinus6);
  ASSERT_EQ(attrs.size(), size_t(kCells));
  EXPECT_EQ(attrs[0], 0x17);
  EXPECT_EQ(attrs[6], 0x1A);
  EXPECT_EQ(attrs[6 + 42], 0x1A);
  EXPECT_EQ(attrs[6 + 43], 0x1E);
  EXPECT_EQ(attrs[6 + 44], 0x17);
}

// 0.3 s of a -20 dBFS tone, 0.1 s at full scale (+-32767), then 2 s of the tone: no clip mark
// before the block; the whole bar red with the clip mark during it; afterwards the bar drops,
// the hold stays at 0.0 dB for 1.5 s and the clip mark until the play ends.
TEST_F(MeterFromDriverTest, AFullScaleBlockLightsTheClipMarkUntilThePlayEnds) {
  UseSamples(16, 1,
             Join({Tone(16, 1, Frames(0.3), 3277), SquareFrames16(Frames(0.1), 1, 32767),
                   Tone(16, 1, Frames(2.0), 3277)}));
  std::vector<Look> looks = Watch({{0, kPlay}});
  EXPECT_EQ(Rows(looks, TransportPlaying, kMonoSilence),
            (std::vector<std::string>{kMonoMinus20, kMonoFull, kMonoMinus20Held, kMonoMinus20Clipped}));
  std::vector<uint8_t> full = AttrsOf(looks, kMonoFull);
  ASSERT_EQ(full.size(), size_t(kCells));
  for (int cell = 0; cell < 48; ++cell) EXPECT_EQ(full[size_t(6 + cell)], 0x1C) << "cell " << cell;
  EXPECT_EQ(full[6 + 48 + 9 + 1], 0x1C) << "CLIP";
  std::vector<uint8_t> held = AttrsOf(looks, kMonoMinus20Held);
  ASSERT_EQ(held.size(), size_t(kCells));
  EXPECT_EQ(held[6 + 31], 0x1A) << "the bar is green again";
  EXPECT_EQ(held[6 + 47], 0x1E) << "the hold mark, in the cell above -6 dB";
  EXPECT_EQ(held[6 + 48 + 9 + 1], 0x1C) << "CLIP";
  EXPECT_EQ(looks.back().state, TransportStopped);
  EXPECT_EQ(looks.back().row, kShading) << "the end of the play clears the clip mark";
}

// Record armed with a -6 dBFS input: the meter reads it, and nothing is written; disarming
// takes the meter away.
TEST_F(MeterFromDriverTest, ArmedRecordShowsTheInputAndWritesNothing) {
  WriteFileBytes(audio.InputPath(), Tone(16, 1, Frames(3), 16384));
  UseSamples(16, 1, Tone(16, 1, Frames(0.1), 0));
  std::vector<std::string> before = dir.Names();
  std::vector<Look> looks = Watch({{0, kRecord}, {400, kRecord}}, 500);
  EXPECT_EQ(Rows(looks, TransportRecordArmed, kMonoSilence), std::vector<std::string>{kMonoMinus6});
  for (const Look& look : looks) EXPECT_EQ(look.names, before);
  EXPECT_EQ(looks.back().state, TransportStopped);
  EXPECT_EQ(looks.back().row, kShading);
}

// Recording an input whose first 0.3 s are silent and the rest at full scale: Record and Play
// at once, so that the armed input only hears the silence; the full bar and the clip mark come
// from the recording's own samples. Stop takes the meter and the clip mark away.
TEST_F(MeterFromDriverTest, RecordingAFullScaleInputLightsTheClipMark) {
  WriteFileBytes(audio.InputPath(), Join({Tone(16, 1, Frames(0.3), 0), SquareFrames16(Frames(3), 1, 32767)}));
  UseSamples(16, 1, Tone(16, 1, Frames(0.1), 0));
  std::vector<Look> looks = Watch({{0, kRecord}, {0, kPlay}, {900, kStop}}, 1000);
  std::vector<std::string> armed = Rows(looks, TransportRecordArmed, kMonoSilence);
  EXPECT_TRUE(armed.empty() || armed == std::vector<std::string>{kMonoSilence});
  EXPECT_EQ(Rows(looks, TransportRecording, kMonoSilence), std::vector<std::string>{kMonoFull});
  EXPECT_EQ(looks.back().state, TransportStopped);
  EXPECT_EQ(looks.back().row, kShading);
}

}  // namespace
