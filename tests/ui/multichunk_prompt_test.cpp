// The multi-chunk prompt as the user sees it, on the kit's headless screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <numeric>

#include "edit/clipboard.h"
#include "edit/open_sound_file.h"
#include "edit/undo.h"
#include "platform/clock.h"
#include "platform/kit/kit_keys.h"
#include "platform/layouts/sound_header.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/copy_buffer.h"
#include "soundfile/file_info.h"
#include "soundfile/temp_files.h"
#include "support/error_code_print.h"
#include "support/headless_kit.h"
#include "support/sound_fixtures.h"
#include "support/test_document.h"
#include "support/test_files.h"
#include "support/voc_fixtures.h"
#include "ui/file_commands.h"

namespace {

class MultiChunkPromptScreenTest : public HeadlessKitTest {
 protected:
  void SetUp() override {
    HeadlessKitTest::SetUp();
    ResetSessionState();
    std::filesystem::create_directory(dir / "tmp");
    Session.TempDir = dir / "tmp/";
  }
  void TearDown() override {
    TestDocument().WorkingHeader.reset();
    ResetSessionState();
    HeadlessKitTest::TearDown();
  }
  // The rows of the screen that hold text, each cut to its text.
  static std::vector<std::string> ScreenLines() {
    std::vector<std::string> lines;
    for (int row = 0; row < 25; ++row) lines.push_back(KitHeadlessRowText(row));
    return lines;
  }
  static bool Shows(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  ScopedTempDir dir;
};

TEST_F(MultiChunkPromptScreenTest, SecondChoiceLoadsTheFileAsItIs) {
  Bytes b = VocFileHeaderBytes();
  AppendVocBlock(b, 1, Type1Body(165, 0, SoundBytes(100, 0)));
  AppendVocBlock(b, 2, SoundBytes(100, 0));
  b.push_back(0);
  std::string name = dir / "multi.voc";
  WriteFileBytes(name, b);
  std::vector<std::string> seen;
  KitHeadlessPushKey(kKeyDown);
  LookWhenKeysRunOut([&] { seen = ScreenLines(); }, kKeyEnter);
  OpenSoundFile(name);
  EXPECT_TRUE(Shows(seen, "This is a Multi-chunk file that is too big for a"));
  EXPECT_TRUE(Shows(seen, "VOC file.  Do you want to convert it to a WAV file?"));
  EXPECT_TRUE(Shows(seen, " yes (load this file)          "));
  EXPECT_TRUE(Shows(seen, " no (load this file)        "));
  EXPECT_TRUE(Shows(seen, " cancel (do NOT load this file)  "));
  EXPECT_EQ(TestDocument().WorkingFilePath, name);
  EXPECT_EQ(TestDocument().WorkingMultiChunk, 1);
}

TEST_F(MultiChunkPromptScreenTest, EscapeLoadsNothing) {
  Bytes b = VocFileHeaderBytes();
  AppendVocBlock(b, 3, {0x10, 0x27, 165});  // nothing the probe can examine
  b.push_back(0);
  std::string name = dir / "odd.voc";
  WriteFileBytes(name, b);
  std::vector<std::string> seen;
  LookWhenKeysRunOut([&] { seen = ScreenLines(); }, kKeyEscape);
  OpenSoundFile(name);
  EXPECT_TRUE(Shows(seen, "This is a multi-chunk file."));
  EXPECT_TRUE(Shows(seen, "Do you want to convert it?"));
  // Its format cannot be told, so it is not offered as it is.
  EXPECT_TRUE(Shows(seen, " yes (load this file)          "));
  EXPECT_FALSE(Shows(seen, " no (load this file)        "));
  EXPECT_TRUE(Shows(seen, " cancel (do NOT load this file)  "));
  EXPECT_TRUE(TestDocument().WorkingFilePath.empty());
  EXPECT_EQ(TestDocument().DisplayName, "");
}

// A 24-bit mono WAV of the frames: imported, never taken as it is.
Bytes Wav24Of(size_t frames) {
  Bytes data(frames * 3);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
  return WavFile({WavFormatChunk(1, 1, 8000, 24), RiffChunk("data", data)});
}

TEST_F(MultiChunkPromptScreenTest, ImportQuestionAndItsChoices) {
  std::string name = dir / "take.wav";
  WriteFileBytes(name, Wav24Of(100));
  std::vector<std::string> seen;
  LookWhenKeysRunOut([&] { seen = ScreenLines(); }, kKeyEnter);
  OpenSoundFile(name);
  EXPECT_TRUE(Shows(seen, "This file is 24-bit PCM WAV, 8000 Hz, mono."));
  EXPECT_TRUE(Shows(seen, "A copy holds its sound rounded to 16 bits."));
  EXPECT_TRUE(Shows(seen, "Do you want to convert a copy of it?"));
  EXPECT_TRUE(Shows(seen, " yes (convert a copy)            "));
  EXPECT_TRUE(Shows(seen, " cancel (do NOT load this file)  "));
  EXPECT_FALSE(Shows(seen, "no (load this file)"));
  EXPECT_EQ(TestDocument().DisplayName, name);
  EXPECT_EQ(Session.CurrentFormat.bitsPerSample, 16);
  EXPECT_NE(TestDocument().WorkingFilePath, name);
}

// More than two channels: the question offers the two mix-downs and two channels by number; the
// first choice (Enter) makes a stereo copy.
TEST_F(MultiChunkPromptScreenTest, AFileWithMoreThanTwoChannelsOffersWhatToTake) {
  std::string name = dir / "surround.wav";
  WriteFileBytes(name, WavFile({WavFormatChunk(1, 6, 48000, 16), RiffChunk("data", Bytes(120, 1))}));
  std::vector<std::string> seen;
  LookWhenKeysRunOut([&] { seen = ScreenLines(); }, kKeyEnter);
  OpenSoundFile(name);
  EXPECT_TRUE(Shows(seen, "This file is 16-bit PCM WAV, 48000 Hz, 6 channels."));
  EXPECT_TRUE(Shows(seen, "Sonitrek edits mono and stereo files: a copy can mix the 6"));
  EXPECT_TRUE(Shows(seen, " stereo: mix all channels down   "));
  EXPECT_TRUE(Shows(seen, " mono: mix all channels down     "));
  EXPECT_TRUE(Shows(seen, " two channels, chosen by number  "));
  EXPECT_TRUE(Shows(seen, " cancel (do NOT load this file)  "));
  EXPECT_EQ(Session.CurrentFormat.stereo, 1);
  EXPECT_EQ(TestDocument().FileInfo.sampleCount, 10);
}

// A file at a rate the program cannot play and edit, whichever way it would open (a 24-bit file
// through the import, a 16-bit one as it is, a VOC file by its time constant): the refusal names
// the file's rate and the range of its kind, and nothing is converted or loaded.
TEST_F(MultiChunkPromptScreenTest, AFileWithARateOutOfRangeIsRefusedInPlainWords) {
  Bytes fastVoc = VocFileHeaderBytes();
  AppendVocBlock(fastVoc, 1, Type1Body(250, 0, SoundBytes(100, 0x40)));  // 1000000 / 6 Hz
  fastVoc.push_back(0);
  struct Case { Bytes file; const char* first; const char* range; } cases[] = {
      {WavFile({WavFormatChunk(1, 1, 2000, 24), RiffChunk("data", Bytes(300, 7))}),
       "This file's sample rate is 2000 Hz.", "Sonitrek plays and edits 3907 to 192000 Hz only."},
      {WavFile({WavFormatChunk(1, 1, 3906, 24), RiffChunk("data", Bytes(300, 7))}),
       "This file's sample rate is 3906 Hz.", "Sonitrek plays and edits 3907 to 192000 Hz only."},
      {WavFile({WavFormatChunk(1, 1, 192001, 24), RiffChunk("data", Bytes(300, 7))}),
       "This file's sample rate is 192001 Hz.", "Sonitrek plays and edits 3907 to 192000 Hz only."},
      {WavFile({WavFormatChunk(1, 1, 384000, 24), RiffChunk("data", Bytes(300, 7))}),
       "This file's sample rate is 384000 Hz.", "Sonitrek plays and edits 3907 to 192000 Hz only."},
      {PcmWav(1, 3906, 16, Bytes(400, 7)), "This file's sample rate is 3906 Hz.",
       "Sonitrek plays and edits 3907 to 192000 Hz only."},
      {PcmWav(2, 192001, 16, Bytes(400, 7)), "This file's sample rate is 192001 Hz.",
       "Sonitrek plays and edits 3907 to 192000 Hz only."},
      {fastVoc, "This file's sample rate is 166666 Hz.", "Sonitrek plays and edits 3907 to 48000 Hz only."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    std::string name = dir / "fast.wav";
    WriteFileBytes(name, c.file);
    std::vector<std::string> seen;
    LookWhenKeysRunOut([&] { seen = ScreenLines(); }, kKeyEnter);
    OpenSoundFile(name);
    EXPECT_TRUE(Shows(seen, c.first));
    EXPECT_TRUE(Shows(seen, c.range));
    EXPECT_FALSE(Shows(seen, "convert"));
    EXPECT_FALSE(Shows(seen, "Invalid sample rate"));
    EXPECT_TRUE(TestDocument().WorkingFilePath.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
  }
}

// The conversion shows how far it is in the please-wait box, and Escape (or Ctrl+C) stops it:
// the clock moves 60 ms at every look, so the box is brought up to date and keys are read as
// they would be during a long conversion.
std::vector<std::string> gProgressRows;
int64_t gFakeNow = 0;
int64_t SlowClock() {
  for (int row = 0; row < 25; ++row) {
    std::string text = KitHeadlessRowText(row);
    size_t at = text.find("Please wait... ");
    if (at != std::string::npos && (gProgressRows.empty() || gProgressRows.back() != text.substr(at))) {
      gProgressRows.push_back(text.substr(at));
    }
  }
  return gFakeNow += 60;
}

TEST_F(MultiChunkPromptScreenTest, LongConversionsShowThePercentageAndEscapeStopsThem) {
  Bytes multi = VocFileHeaderBytes();
  AppendVocBlock(multi, 1, Type1Body(165, 0, SoundBytes(200000, 1)));
  AppendVocBlock(multi, 2, SoundBytes(200000, 2));
  multi.push_back(0);
  struct Case { const char* what; std::string name; Bytes bytes; std::vector<int> answer; } cases[] = {
      {"import", dir / "take.wav", Wav24Of(60000), {kKeyEnter}},
      {"multi-chunk conversion", dir / "multi.voc", multi, {kKeyEnter}},
  };
  SetTickSource(SlowClock);
  SetCopyBufferMemoryLimit(65535);  // blocks of 64 KiB: the conversion takes several steps
  for (const Case& c : cases) {
    WriteFileBytes(c.name, c.bytes);
    for (int stopKey : {0, kKeyEscape, KitCharKey(0x03)}) {  // none, Escape, Ctrl+C
      bool escape = stopKey != 0;
      SCOPED_TRACE(std::string(c.what) + (stopKey == kKeyEscape ? ", Escape" : escape ? ", Ctrl+C" : ""));
      ResetSessionState();
      Session.TempDir = dir / "tmp/";
      gProgressRows.clear();
      for (int key : c.answer) KitHeadlessPushKey(key);
      if (escape) KitHeadlessPushKey(stopKey);
      KitHeadlessSetOutOfKeys([] { return KitCharKey(U'x'); });  // other keys change nothing
      OpenSoundFile(c.name);
      ASSERT_GE(gProgressRows.size(), 2u);
      EXPECT_NE(gProgressRows[1].find("% "), std::string::npos);
      if (escape) {
        EXPECT_TRUE(TestDocument().WorkingFilePath.empty());  // nothing loaded
        EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
        EXPECT_EQ(TestDocument().DisplayName, "");
      } else {
        // The figure rises to the end (the last box, 100%, is drawn after the last look).
        EXPECT_GE(std::atoi(gProgressRows.back().c_str() + 15), 90);
        EXPECT_FALSE(TestDocument().WorkingFilePath.empty());
        TestDocument().WorkingHeader.reset();
        for (const auto& e : std::filesystem::directory_iterator(dir / "tmp")) std::filesystem::remove(e.path());
      }
      EXPECT_EQ(KitHeadlessKeysLeft(), 0);
    }
  }
  SetTickSource(nullptr);
  SetCopyBufferMemoryLimit(SIZE_MAX);
}

// What the screen showed at each look at the clock during a conversion.
struct Look {
  int64_t now;     // the time the clock gave at this look
  int frames;      // screens sent out before this look
  bool boxShown;   // the please-wait box with a figure is on the screen
};
std::vector<Look> gLooks;
int64_t gLookStep = 0;
int64_t LookingClock() {
  bool shown = false;
  for (int row = 0; row < 25 && !shown; ++row) {
    std::string text = KitHeadlessRowText(row);
    size_t at = text.find("Please wait... ");
    shown = at != std::string::npos && text.find("% ", at) != std::string::npos;
  }
  gFakeNow += gLookStep;
  gLooks.push_back({gFakeNow, KitHeadlessFramesShown(), shown});
  return gFakeNow;
}

// While a long conversion runs, its figure is drawn again at least twice a second, also where
// it stays the same from one step to the next: each percent here takes several steps and more
// than half a second of the fake clock.
TEST_F(MultiChunkPromptScreenTest, TheFigureIsRedrawnAtLeastTwiceASecond) {
  Bytes multi = VocFileHeaderBytes();
  AppendVocBlock(multi, 1, Type1Body(165, 0, SoundBytes(250000, 1)));
  AppendVocBlock(multi, 2, SoundBytes(250000, 2));
  multi.push_back(0);
  // 8-bit mono behind a LIST chunk: imported, at 8192 frames a step.
  Bytes listed = WavFile({WavFormatChunk(1, 1, 8000, 8), RiffChunk("LIST", Bytes(20, 'x')),
                          RiffChunk("data", Bytes(5000000, 0x90))});
  struct Case { const char* what; std::string name; Bytes bytes; } cases[] = {
      {"multi-chunk conversion", dir / "multi.voc", multi},
      {"import", dir / "listed.wav", listed},
  };
  SetTickSource(LookingClock);
  SetCopyBufferMemoryLimit(1023);  // blocks of 512 bytes: many steps to each percent
  gLookStep = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(c.name, c.bytes);
    ResetSessionState();
    Session.TempDir = dir / "tmp/";
    gLooks.clear();
    KitHeadlessPushKey(kKeyEnter);
    KitHeadlessSetOutOfKeys([] { return KitCharKey(U'x'); });  // keys that change nothing
    OpenSoundFile(c.name);
    ASSERT_FALSE(TestDocument().WorkingFilePath.empty());
    // A screen sent out between two looks was drawn at the time of the first. Between the
    // first and the last screen with the figure, no two are more than 500 ms apart.
    std::vector<int64_t> drawn;
    for (size_t i = 1; i < gLooks.size(); ++i) {
      if (gLooks[i].boxShown && gLooks[i].frames > gLooks[i - 1].frames) drawn.push_back(gLooks[i - 1].now);
    }
    ASSERT_GE(drawn.size(), 2u);
    int64_t widest = 0;
    for (size_t i = 1; i < drawn.size(); ++i) widest = std::max(widest, drawn[i] - drawn[i - 1]);
    EXPECT_LE(widest, 500);
    EXPECT_GT(drawn.back() - drawn.front(), 100 * 500);  // long enough for the rule to matter
    TestDocument().WorkingHeader.reset();
    for (const auto& e : std::filesystem::directory_iterator(dir / "tmp")) std::filesystem::remove(e.path());
  }
  SetTickSource(nullptr);
  SetCopyBufferMemoryLimit(SIZE_MAX);
}

// What Escape during a conversion must leave as it was: the working file and its name, the undo
// file and its name, the clipboard, the formats, and every file's bytes.
std::vector<std::string> StateOf(const std::vector<std::string>& files) {
  const SessionState& s = Session;
  auto format = [](const SoundFormat& f) {
    return std::to_string(f.fileKind) + "/" + std::to_string(f.sampleRate) + "/" + std::to_string(f.bitsPerSample) +
           "/" + std::to_string(f.stereo) + "/" + std::to_string(f.compression);
  };
  std::vector<std::string> state = {
      "working " + TestDocument().WorkingFilePath + " keep " + std::to_string(TestDocument().KeepWorkingFile),
      "name " + TestDocument().DisplayName + " save as first " + std::to_string(TestDocument().SaveAsFirst),
      "modified " + std::to_string(TestDocument().Modified),
      "undo " + TestDocument().UndoFilePath + " keep " + std::to_string(TestDocument().KeepUndoFile) + " available " +
          std::to_string(TestDocument().UndoAvailable),
      "undo name " + TestDocument().UndoDisplayName + " save as first " + std::to_string(TestDocument().UndoSaveAsFirst),
      "clipboard " + s.ClipboardPath + " available " + std::to_string(s.PasteAvailable),
      "format " + format(s.CurrentFormat) + " default " + format(s.DefaultFormat),
      "voc extended " + std::to_string(TestDocument().WorkingVocExtended) + " new copy " + std::to_string(TestDocument().NewCopyVocExtended),
      "samples " + std::to_string(TestDocument().FileInfo.sampleCount) + " header " +
          std::to_string(TestDocument().WorkingHeader != nullptr ? TestDocument().WorkingHeader->HeaderSize() : -1),
      "selection " + std::to_string(s.SelectionRange.start) + ".." + std::to_string(s.SelectionRange.end),
  };
  for (const std::string& file : files) {
    Bytes bytes = ReadFileBytes(file);
    state.push_back(file + ": " + std::to_string(bytes.size()) + " bytes, sum " +
                    std::to_string(std::accumulate(bytes.begin(), bytes.end(), uint64_t(0))));
  }
  return state;
}

// Escape during a long conversion after some work: an edited file (its temporary copy the
// working file, the file it came from the undo file) and a clipboard. Everything stays as it was.
TEST_F(MultiChunkPromptScreenTest, EscapeDuringAConversionLeavesThePreviousWorkAsItWas) {
  Bytes multi = VocFileHeaderBytes();
  AppendVocBlock(multi, 1, Type1Body(165, 0, SoundBytes(200000, 1)));
  AppendVocBlock(multi, 2, SoundBytes(200000, 2));
  multi.push_back(0);
  struct Case { const char* what; std::string name; Bytes bytes; } cases[] = {
      {"multi-chunk conversion", dir / "multi.voc", multi},
      {"import", dir / "take.wav", Wav24Of(60000)},
  };
  SetTickSource(LookingClock);
  gLookStep = 60;
  SetCopyBufferMemoryLimit(65535);  // blocks of 64 KiB: the conversion takes several steps
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(c.name, c.bytes);
    ResetSessionState();
    Session.TempDir = dir / "tmp/";
    Session.WorkDir = dir.path();
    // A VOC file in the extended layout: the flag that says where its samples begin must
    // survive the probe of the other file.
    std::string first = dir / "first.voc";
    WriteFileBytes(first, OneBlockVoc(400, true));
    ASSERT_EQ(OpenSoundFileWith(first, [](int) { return int(MultiChunkDoNotLoad); }), ErrorCode::None);
    ASSERT_EQ(TestDocument().WorkingVocExtended, 1);
    std::string edited = CreateTempFile();
    WriteFileBytes(edited, OneBlockVoc(200, true));
    TestDocument().NewCopyVocExtended = 1;
    CommitWorkingCopy(edited);
    RebuildWorkingHeader();
    MeasureWorkingFile();
    Session.SelectionRange = {10, 20};
    EnsureClipboardPath();
    OwnedFile clip = FileCreate(Session.ClipboardPath);
    ASSERT_TRUE(WriteClipboardHeader(clip, MakeClipboardHeader(10, 20)));
    Bytes frames = Ramp(40, 0x33);
    ASSERT_EQ(FileWrite(clip, frames.data(), int64_t(frames.size())), int64_t(frames.size()));
    clip.Close();
    Session.PasteAvailable = 1;
    ASSERT_EQ(TestDocument().UndoFilePath, first);
    std::vector<std::string> files = {first, TestDocument().WorkingFilePath, Session.ClipboardPath, c.name};
    std::vector<std::string> before = StateOf(files);
    std::vector<std::string> tempBefore;
    for (const auto& e : std::filesystem::directory_iterator(dir / "tmp")) tempBefore.push_back(e.path());
    std::sort(tempBefore.begin(), tempBefore.end());

    gLooks.clear();
    KitHeadlessPushKeys({kKeyEnter, kKeyEscape});
    KitHeadlessSetOutOfKeys([] { return KitCharKey(U'x'); });  // other keys change nothing
    OpenSoundFile(c.name);
    EXPECT_EQ(KitHeadlessKeysLeft(), 0);
    EXPECT_TRUE(std::any_of(gLooks.begin(), gLooks.end(), [](const Look& l) { return l.boxShown; }));
    EXPECT_EQ(StateOf(files), before);
    std::vector<std::string> tempAfter;
    for (const auto& e : std::filesystem::directory_iterator(dir / "tmp")) tempAfter.push_back(e.path());
    std::sort(tempAfter.begin(), tempAfter.end());
    EXPECT_EQ(tempAfter, tempBefore);  // the partial copy is gone, nothing else is
    ASSERT_TRUE(UndoLastChange());     // the undo file still brings back the file before the edit
    EXPECT_EQ(TestDocument().WorkingFilePath, first);
    EXPECT_EQ(TestDocument().DisplayName, first);
    TestDocument().WorkingHeader.reset();
    for (const auto& e : std::filesystem::directory_iterator(dir / "tmp")) std::filesystem::remove(e.path());
  }
  SetTickSource(nullptr);
  SetCopyBufferMemoryLimit(SIZE_MAX);
}

}  // namespace
