#include "ui/edit_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "edit/undo.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/kit/kit_headless.h"
#include "platform/kit/kit_keys.h"
#include "session/error_codes.h"
#include "support/edit_fixture.h"

namespace {

struct Layout {
  const char* name;
  int16_t kind;
  int16_t bits;
  int16_t stereo;
  bool vocExtended;
  size_t FrameBytes() const { return size_t(bits / 8 * (stereo + 1)); }
};

const Layout kLayouts[] = {
    {"wav 8-bit mono", FileKindWav, 8, 0, false},
    {"wav 16-bit stereo", FileKindWav, 16, 1, false},
    {"wav 8-bit stereo", FileKindWav, 8, 1, false},
    {"voc 8-bit mono extended", FileKindVoc, 8, 0, true},
    {"voc 8-bit stereo extended", FileKindVoc, 8, 1, true},
    {"voc 8-bit mono plain", FileKindVoc, 8, 0, false},
};

class EditCommandsTest : public EditTest {
 protected:
  // A 1000-frame working file of the layout at 11025 Hz; data holds its sample bytes.
  void UseLayout(const Layout& l, bool usersOwn = false, int32_t frames = 1000) {
    layout = l;
    format = Format(l.kind, 11025, l.bits, l.stereo);
    data = SamplePattern(size_t(frames) * l.FrameBytes(), 5);
    UseWorkingFile(SoundFile(format, data, l.vocExtended), format, frames, l.vocExtended, usersOwn);
  }
  // Bytes of frames from..to of the working data.
  Bytes Frames(size_t from, size_t to) const { return Slice(data, from * layout.FrameBytes(), to * layout.FrameBytes()); }
  Bytes FileWith(const Bytes& samples) const { return SoundFile(format, samples, layout.vocExtended); }
  // Undo as the main loop runs it: undo, then the status panel recomputes the length.
  void Undo() {
    ASSERT_TRUE(UndoLastChange());
    RefreshCount();
  }

  Layout layout{};
  SoundFormat format;
  Bytes data;
};

TEST_F(EditCommandsTest, CutMovesTheSelectionToTheClipboardAndUndoBringsItBack) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.name);
    StartOver();
    UseLayout(l, true);
    Bytes original = Working();
    std::string own = Session.WorkingFilePath;
    Select(100, 200);
    ASSERT_TRUE(Cut());
    EXPECT_EQ(Working(), FileWith(Concat({Frames(0, 100), Frames(200, 1000)})));
    EXPECT_EQ(Session.FileInfo.sampleCount, 900);
    EXPECT_EQ(Clipboard(), ClipboardFile("take.wav", 100, 200, 0, 0, 11025, l.bits, l.stereo, l.kind,
                                         Frames(100, 200)));
    EXPECT_EQ(Session.SelectionRange.start, 100);
    EXPECT_EQ(Session.SelectionRange.end, 100);
    EXPECT_EQ(Session.PasteAvailable, 1);
    EXPECT_EQ(Session.UndoAvailable, 1);
    EXPECT_EQ(Session.Modified, 1);
    std::string edited = Session.WorkingFilePath;
    ExpectOnlySessionFiles();

    Undo();
    EXPECT_EQ(Session.WorkingFilePath, own);
    EXPECT_EQ(Working(), original);
    EXPECT_EQ(Session.FileInfo.sampleCount, 1000);
    EXPECT_EQ(Session.UndoAvailable, 0);
    EXPECT_EQ(FindFileSize(edited), -1);  // the edited temporary copy is gone
    EXPECT_EQ(Clipboard().size(), 42 + 100 * l.FrameBytes());  // the clipboard keeps the frames
  }
}

TEST_F(EditCommandsTest, CutThenDeleteThenUndoReturnsToTheCutFile) {
  UseLayout(kLayouts[0]);
  std::string first = Session.WorkingFilePath;
  Select(0, 100);
  ASSERT_TRUE(Cut());
  Select(0, 100);
  ASSERT_TRUE(DeleteSelection());
  EXPECT_EQ(Working(), FileWith(Frames(200, 1000)));
  EXPECT_EQ(FindFileSize(first), -1);  // the file before the cut is gone for good
  Undo();
  EXPECT_EQ(Working(), FileWith(Frames(100, 1000)));
  ExpectOnlySessionFiles();
}

TEST_F(EditCommandsTest, CopyKeepsTheFileAndAnEmptySelectionKeepsTheOldClipboard) {
  UseLayout(kLayouts[1]);
  Bytes original = Working();
  Select(300, 200);  // reversed: put in order
  ASSERT_TRUE(Copy());
  EXPECT_EQ(Session.SelectionRange.start, 200);
  EXPECT_EQ(Clipboard(), ClipboardFile("", 200, 300, 0, 0, 11025, 16, 1, 1, Frames(200, 300)));
  EXPECT_EQ(Working(), original);
  EXPECT_EQ(Session.UndoAvailable, 0);

  Bytes clipboard = Clipboard();
  Select(50, 50);
  EXPECT_FALSE(Copy());
  EXPECT_EQ(Session.LastError, ErrSelectNothing);
  EXPECT_EQ(Clipboard(), clipboard);
}

TEST_F(EditCommandsTest, PasteInsertsAtTheSelectionStartAndKeepsTheSelection) {
  UseLayout(kLayouts[3]);
  PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 8, 0, 0, SamplePattern(30, 77)));
  struct Case {
    int32_t s, e;
  } cases[] = {{400, 400}, {400, 450}, {0, 0}, {1000, 1000}};
  for (const Case& c : cases) {
    Select(c.s, c.e);
    Bytes before = Working();
    Bytes samples = Slice(before, 40, before.size() - 1);
    ASSERT_TRUE(Paste());
    EXPECT_EQ(Working(), FileWith(Concat({Slice(samples, 0, size_t(c.s)), SamplePattern(30, 77),
                                          Slice(samples, size_t(c.s), samples.size())})));
    EXPECT_EQ(Session.SelectionRange.start, c.s);
    EXPECT_EQ(Session.SelectionRange.end, c.e);
  }
  ExpectOnlySessionFiles();
}

TEST_F(EditCommandsTest, PasteAndMixPasteIntoAnEmptyFileTakeTheClipboardsFormat) {
  struct Case {
    SoundFormat clipFormat;
    Bytes clip;
    Bytes expected;
    int32_t frames;
  } cases[] = {
      // 50 frames of 16-bit stereo at 22050 Hz into an empty 8-bit mono VOC file.
      {Format(FileKindWav, 22050, 16, 1), SamplePattern(200, 4), WavFile(22050, 16, 2, SamplePattern(200, 4)), 50},
      // 60 frames of 8-bit stereo VOC data into an empty 8-bit mono WAV file.
      {Format(FileKindVoc, 11025, 8, 1), SamplePattern(120, 6), VocExtendedFile(11025, 2, SamplePattern(120, 6)), 60},
  };
  for (bool (*command)() : {Paste, MixPaste}) {
    for (const Case& c : cases) {
      StartOver();
      SoundFormat empty = Format(c.clipFormat.fileKind == FileKindWav ? FileKindVoc : FileKindWav, 11025, 8, 0);
      UseWorkingFile(SoundFile(empty, {}), empty, 0);
      const SoundFormat& f = c.clipFormat;
      PutClipboard(ClipboardFile("a", 0, c.frames, 0, 0, f.sampleRate, f.bitsPerSample, f.stereo, f.fileKind, c.clip));
      ASSERT_TRUE(command());
      EXPECT_EQ(Working(), c.expected);
      EXPECT_EQ(Session.DefaultFormat.sampleRate, f.sampleRate);
      EXPECT_EQ(Session.DefaultFormat.bitsPerSample, f.bitsPerSample);
      EXPECT_EQ(Session.DefaultFormat.stereo, f.stereo);
      EXPECT_EQ(Session.DefaultFormat.fileKind, f.fileKind);
      EXPECT_EQ(Session.CurrentFormat.bitsPerSample, f.bitsPerSample);
      EXPECT_EQ(Session.CurrentFormat.stereo, f.stereo);
      EXPECT_EQ(Session.FileInfo.sampleCount, c.frames);
      ExpectOnlySessionFiles();
    }
  }
}

TEST_F(EditCommandsTest, PasteComparesBitsAndChannelsButNotTheRate) {
  UseWorkingFile(WavFile(22050, 16, 1, SamplePattern(200, 1)), Format(FileKindWav, 22050, 16, 0), 100);
  Bytes original = Working();
  struct Case {
    int bits, stereo;
    bool accepted;
  } cases[] = {{8, 0, false}, {16, 1, false}, {8, 1, false}};
  for (const Case& c : cases) {
    PutClipboard(ClipboardFile("", 0, 0, 0, 0, 22050, c.bits, c.stereo, 1, SamplePattern(40, 2)));
    screens.clear();
    EXPECT_FALSE(Paste());
    EXPECT_EQ(Session.LastError, ErrIncompatibleClipboard);
    EXPECT_FALSE(MixPaste());
    EXPECT_EQ(Session.LastError, ErrIncompatibleClipboard);
    EXPECT_EQ(screens.size(), 2u);
    EXPECT_TRUE(Shown("Clipboard contains incompatible data"));
    EXPECT_FALSE(Shown("Please wait"));  // refused before the box
    EXPECT_EQ(Working(), original);
  }
  PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 16, 0, 0, SamplePattern(40, 2)));
  Select(0, 0);
  ASSERT_TRUE(Paste());
  EXPECT_EQ(Working(), WavFile(22050, 16, 1, Concat({SamplePattern(40, 2), SamplePattern(200, 1)})));
}

TEST_F(EditCommandsTest, EmptyOrMissingClipboardIsReported) {
  UseLayout(kLayouts[0]);
  Bytes original = Working();
  EXPECT_FALSE(Paste());
  EXPECT_EQ(Session.LastError, ErrClipboardEmpty);
  PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 8, 0, 1, {}));
  EXPECT_FALSE(MixPaste());
  EXPECT_EQ(Session.LastError, ErrClipboardEmpty);
  EXPECT_EQ(screens.size(), 2u);
  EXPECT_TRUE(Shown("The Clipboard is empty"));
  EXPECT_EQ(Working(), original);
  EXPECT_EQ(Session.UndoAvailable, 0);
}

TEST_F(EditCommandsTest, MixPastePastTheEndGrowsTheFileWithTheClipboardAlone) {
  // 5 s of 100 at 4000 Hz, a 3 s clipboard of 140 mixed in 1 s before the end.
  UseWorkingFile(WavFile(4000, 8, 1, Repeated(20000, 100)), Format(FileKindWav, 4000, 8, 0), 20000);
  PutClipboard(ClipboardFile("", 0, 12000, 3, 0, 4000, 8, 0, 1, Repeated(12000, 140)));
  Select(16000, 17000);
  ASSERT_TRUE(MixPaste());
  EXPECT_EQ(Working(), WavFile(4000, 8, 1, Concat({Repeated(16000, 100), Repeated(4000, 112), Repeated(8000, 140)})));
  EXPECT_EQ(Session.FileInfo.sampleCount, 28000);  // 2 s longer
  EXPECT_EQ(Session.SelectionRange.start, 16000);
  EXPECT_EQ(Session.SelectionRange.end, 17000);
}

TEST_F(EditCommandsTest, MixPasteInsideTheFileKeepsItsLength) {
  UseLayout(kLayouts[1]);  // 16-bit stereo WAV
  Bytes clip;
  for (int i = 0; i < 200; ++i) AppendLE16(clip, 0);  // 100 frames of silence change nothing
  PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 16, 1, 1, clip));
  Bytes original = Working();
  Select(500, 500);
  ASSERT_TRUE(MixPaste());
  EXPECT_EQ(Working(), original);
  EXPECT_EQ(Session.UndoAvailable, 1);
}

TEST_F(EditCommandsTest, EraseLeavesSilenceAndPutsTheFramesOnTheClipboard) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.name);
    StartOver();
    UseLayout(l);
    Select(100, 200);
    ASSERT_TRUE(Erase());
    uint8_t silence = l.bits == 8 ? 0x80 : 0x00;
    EXPECT_EQ(Working(), FileWith(Concat({Frames(0, 100), Repeated(100 * l.FrameBytes(), silence), Frames(200, 1000)})));
    EXPECT_EQ(Clipboard(), ClipboardFile("", 100, 200, 0, 0, 11025, l.bits, l.stereo, l.kind, Frames(100, 200)));
    EXPECT_EQ(Session.SelectionRange.start, 100);
    EXPECT_EQ(Session.SelectionRange.end, 200);
    EXPECT_EQ(Session.PasteAvailable, 1);
  }
}

TEST_F(EditCommandsTest, TrimKeepsTheSelectionAndSelectsTheWholeFile) {
  UseLayout(kLayouts[1]);
  Session.PlayPosition = 500;
  Select(300, 700);
  ASSERT_TRUE(Trim());
  EXPECT_EQ(Working(), FileWith(Frames(300, 700)));
  EXPECT_EQ(Session.SelectionRange.start, 0);
  EXPECT_EQ(Session.SelectionRange.end, 400);
  EXPECT_EQ(Session.PlayPosition, 0);
}

TEST_F(EditCommandsTest, DeleteTakesTheSelectionOutAndLeavesTheClipboard) {
  UseLayout(kLayouts[5]);
  PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 8, 0, 0, SamplePattern(3, 3)));
  Bytes clipboard = Clipboard();
  Select(900, 1000);
  ASSERT_TRUE(DeleteSelection());
  EXPECT_EQ(Working(), FileWith(Frames(0, 900)));
  EXPECT_EQ(Session.SelectionRange.start, 900);
  EXPECT_EQ(Session.SelectionRange.end, 900);
  EXPECT_EQ(Clipboard(), clipboard);
}

TEST_F(EditCommandsTest, InsertSilenceOfHalfASecondAt11025HzInserts5512Frames) {
  UseLayout(kLayouts[0]);
  Select(300, 200);  // used as it stands: the silence goes in at 300
  ASSERT_TRUE(InsertSilenceOf(50));
  EXPECT_EQ(Working(), FileWith(Concat({Frames(0, 300), Repeated(5512, 0x80), Frames(300, 1000)})));
  EXPECT_EQ(Session.FileInfo.sampleCount, 6512);
  EXPECT_EQ(Session.SelectionRange.start, 5812);
  EXPECT_EQ(Session.SelectionRange.end, 5712);
}

TEST_F(EditCommandsTest, InsertSilenceAsksForSecondsAndDoesNothingForZeroOrEscape) {
  UseLayout(kLayouts[1]);  // 16-bit stereo
  Bytes original = Working();
  Select(0, 0);
  KitHeadlessPushKey(kKeyEscape);
  EXPECT_FALSE(InsertSilence());
  KitHeadlessPushKey(kKeyEnter);  // the value as it stands: 0
  EXPECT_FALSE(InsertSilence());
  EXPECT_EQ(Working(), original);
  EXPECT_EQ(Session.UndoAvailable, 0);
  EXPECT_TRUE(screens.empty());  // nothing reported

  Select(1000, 1000);
  KitHeadlessPushText("0.01");
  KitHeadlessPushKey(kKeyEnter);
  ASSERT_TRUE(InsertSilence());  // 0.01 s at 11025 Hz: 110 frames of four zero bytes
  EXPECT_EQ(Working(), FileWith(Concat({data, Repeated(440, 0)})));
  EXPECT_EQ(Session.SelectionRange.start, 1110);
}

TEST_F(EditCommandsTest, InsertSilenceRefusesBeforeAsking) {
  UseLayout(kLayouts[0]);
  Session.CurrentFormat.compression = Compression4Bit;
  EXPECT_FALSE(InsertSilence());
  EXPECT_EQ(Session.LastError, ErrCompressedFile);
  Session.CurrentFormat.compression = CompressionNone;
  Session.WorkingMultiChunk = 1;
  EXPECT_FALSE(InsertSilence());
  EXPECT_EQ(Session.LastError, ErrMultiChunk);
  Session.WorkingMultiChunk = 0;
  Session.WorkingRateInvalid = 1;
  EXPECT_FALSE(InsertSilence());
  EXPECT_EQ(Session.LastError, ErrInvalidRate);
  ASSERT_EQ(screens.size(), 3u);  // the three messages, and no dialog before them
  EXPECT_NE(screens[0].find("Cannot edit a compressed file"), std::string::npos);
  EXPECT_NE(screens[1].find("Cannot edit a  multi-chunk VOC file"), std::string::npos);
  EXPECT_NE(screens[2].find("Invalid sample rate - using default"), std::string::npos);
  EXPECT_FALSE(Shown("Seconds"));
}

TEST_F(EditCommandsTest, SelectAllCoversTheFile) {
  UseWorkingFile(WavFile(11025, 8, 1, {}), Format(FileKindWav, 11025, 8, 0), 0);
  Select(0, 0);
  EXPECT_TRUE(SelectAll());
  EXPECT_EQ(Session.SelectionRange.start, 0);
  EXPECT_EQ(Session.SelectionRange.end, 0);
  UseLayout(kLayouts[0]);
  Select(5, 6);
  EXPECT_TRUE(SelectAll());
  EXPECT_EQ(Session.SelectionRange.start, 0);
  EXPECT_EQ(Session.SelectionRange.end, 1000);
}

TEST_F(EditCommandsTest, MissingTempDirectoryIsNamedWithTheWayOut) {
  UseLayout(kLayouts[0]);
  PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 8, 0, 1, SamplePattern(3, 3)));
  Bytes original = Working(), clipboard = Clipboard();
  Session.TempDir = dir / "gone/";
  Select(100, 200);
  errno = 0;
  EXPECT_FALSE(Cut());
  EXPECT_EQ(Session.LastError, ErrTempDirUnusable);
  EXPECT_TRUE(Shown(dir / "gone/"));
  EXPECT_TRUE(Shown("Options > Set up"));
  EXPECT_EQ(Working(), original);
  EXPECT_EQ(Clipboard(), clipboard);  // the cut failed before it reached the clipboard
  EXPECT_EQ(Session.NewCopyPath, "");
}

TEST_F(EditCommandsTest, SelectionChecksRefuseEveryEdit) {
  using Command = bool (*)();
  Command commands[] = {Cut, Copy, DeleteSelection, Erase, Trim};
  struct Case {
    const char* what;
    int32_t s, e;
    int16_t compression, multiChunk;
    int error;
    const char* message;
    int16_t rateInvalid = 0;
  } cases[] = {
      {"compressed", 0, 10, Compression4Bit, 0, ErrCompressedFile, "Cannot edit a compressed file"},
      // A header rate outside the valid range: a new header would change the sound's speed.
      {"invalid rate", 0, 10, CompressionNone, 0, ErrInvalidRate, "Invalid sample rate - using default", 1},
      {"multi-chunk", 0, 10, CompressionNone, 1, ErrMultiChunk, "Cannot edit a  multi-chunk VOC file"},
      {"past the end", 10, 1001, CompressionNone, 0, ErrRangeNotValid, "Start/End range not valid"},
      {"below 0", -1, 10, CompressionNone, 0, ErrRangeNotValid, "Start/End range not valid"},
      {"empty", 10, 10, CompressionNone, 0, ErrSelectNothing, "You must select something first"},
  };
  UseLayout(kLayouts[0]);
  PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 8, 0, 1, SamplePattern(3, 3)));
  Bytes original = Working(), clipboard = Clipboard();
  for (const Case& c : cases) {
    for (Command command : commands) {
      Session.CurrentFormat.compression = c.compression;
      Session.WorkingMultiChunk = c.multiChunk;
      Session.WorkingRateInvalid = c.rateInvalid;
      Select(c.s, c.e);
      screens.clear();
      EXPECT_FALSE(command()) << c.what;
      EXPECT_EQ(Session.LastError, c.error) << c.what;
      // Reported once; the please-wait box is gone afterwards.
      ASSERT_EQ(screens.size(), 1u) << c.what;
      EXPECT_NE(screens[0].find(c.message), std::string::npos) << c.what;
      EXPECT_FALSE(ScreenNowShows("Please wait")) << c.what;
      EXPECT_EQ(Working(), original) << c.what;
      EXPECT_EQ(Clipboard(), clipboard) << c.what;
      EXPECT_EQ(Session.UndoAvailable, 0) << c.what;
    }
  }
  ExpectOnlySessionFiles();
}

TEST_F(EditCommandsTest, APlantedClipboardIsNeverPastedIntoAnEmptyFile) {
  // 12 bits, stereo, kind 5, rate 0: a layout the program never writes.
  SoundFormat empty = Format(FileKindWav, 11025, 8, 0);
  UseWorkingFile(SoundFile(empty, {}), empty, 0);
  Bytes original = Working();
  PutClipboard(ClipboardFile("X", 0, 10, 0, 0, 0, 12, 1, 5, SamplePattern(30, 1)));
  EXPECT_FALSE(Paste());
  EXPECT_EQ(Session.LastError, ErrClipboardEmpty);
  EXPECT_TRUE(Shown("The Clipboard is empty"));
  EXPECT_EQ(Working(), original);
  EXPECT_EQ(Session.CurrentFormat.bitsPerSample, 8);
  EXPECT_EQ(Session.DefaultFormat.fileKind, FileKindWav);
  ExpectOnlySessionFiles();
}

TEST_F(EditCommandsTest, AClipboardNameTheProgramCannotFreeIsNamedAndLeftAlone) {
  // Another user's file in a shared temp directory cannot be removed; a directory that is
  // not empty stands for it here (root may remove anything else).
  UseLayout(kLayouts[0]);
  Bytes original = Working();
  std::string taken = dir / "~STKCLIP.TMP";
  ASSERT_EQ(mkdir(taken.c_str(), 0700), 0);
  WriteFileBytes(taken + "/inside", {1});
  Select(100, 200);
  EXPECT_FALSE(Copy());
  EXPECT_EQ(Session.LastError, ErrClipboardNameTaken);
  EXPECT_TRUE(Shown(taken));
  EXPECT_TRUE(Shown("Options > Set up"));
  EXPECT_EQ(ReadFileBytes(taken + "/inside"), Bytes{1});
  EXPECT_EQ(Working(), original);
  std::remove((taken + "/inside").c_str());
  rmdir(taken.c_str());
}

}  // namespace
