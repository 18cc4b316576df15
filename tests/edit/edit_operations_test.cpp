// The Edit menu's edits in the engine, byte for byte on small WAV and VOC files: what each
// returns, what the working file, the clipboard and the selection are afterwards, and that a
// refusal changes nothing.
#include "edit/edit_operations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "edit/undo.h"
#include "platform/bytes.h"
#include "platform/file_failure.h"
#include "platform/files.h"
#include "session/error_codes.h"
#include "support/edit_fixture.h"
#include "support/error_code_print.h"
#include "support/test_document.h"

namespace {

// One file layout the edits are run on. The sample bytes, the expected files and the clipboard
// contents are all derived from it, so a test can count in frames and leave the byte offsets to
// the fixture.
struct Layout {
  const char* name;
  int16_t kind;
  int16_t bits;
  int16_t stereo;
  bool vocExtended;
  // Bytes of one frame over all channels; stereo is 0 or 1, so 16-bit stereo gives 16 / 8 * (1 +
  // 1) = 4.
  size_t FrameBytes() const { return size_t(bits / 8 * (stereo + 1)); }
};

// Some tests pick a layout by its index, so a new one belongs at the end: 0 is 8-bit mono WAV, 1
// is 16-bit stereo WAV, 3 the extended mono VOC and 5 the plain one.
const Layout kLayouts[] = {
    {"wav 8-bit mono", FileKindWav, 8, 0, false},
    {"wav 16-bit stereo", FileKindWav, 16, 1, false},
    {"wav 8-bit stereo", FileKindWav, 8, 1, false},
    {"voc 8-bit mono extended", FileKindVoc, 8, 0, true},
    {"voc 8-bit stereo extended", FileKindVoc, 8, 1, true},
    {"voc 8-bit mono plain", FileKindVoc, 8, 0, false},
};

// Keeps the layout, format and sample bytes of the file an edit starts from. UseLayout sets them
// together, and Frames and FileWith build the expected result from them, so data stays the
// unedited sound however many edits follow. A test that calls UseWorkingFile directly leaves them
// unset and has to spell out its expected bytes itself.
class EditOperationsTest : public EditEngineTest {
 protected:
  // A 1000-frame working file of the layout at 11025 Hz; data holds its sample bytes.
  void UseLayout(const Layout& l, bool usersOwn = false, int32_t frames = 1000) {
    // Set before anything else here, since Frames and FileWith read the layout back from the
    // fixture.
    layout = l;
    format = Format(l.kind, 11025, l.bits, l.stereo);
    data = SamplePattern(size_t(frames) * l.FrameBytes(), 5);
    UseWorkingFile(SoundFile(format, data, l.vocExtended), format, frames, l.vocExtended, usersOwn);
  }
  // Bytes of frames from..to of the working data.
  Bytes Frames(size_t from, size_t to) const { return Slice(data, from * layout.FrameBytes(), to * layout.FrameBytes()); }
  // Builds a whole file with a fresh header, so comparing it with Working() checks the sizes in
  // the header as well as the samples.
  Bytes FileWith(const Bytes& samples) const { return SoundFile(format, samples, layout.vocExtended); }
  // Undo as the main loop runs it: undo, then the status panel recomputes the length.
  void Undo() {
    // A failing ASSERT leaves only this helper, not the test that called it; the test runs on with
    // the count not refreshed.
    ASSERT_TRUE(UndoLastChange());
    RefreshCount();
  }
  // A call for the edits that take one; counts how often the edit called it.
  BeforeWork Counting() {
    // The callback holds a pointer to the fixture, so it may only be called while the test is
    // running.
    return [this] { ++started; };
  }

  Layout layout{};
  SoundFormat format;
  Bytes data;
  // Counts up over the whole test; a test that makes several counted calls sets it back to 0
  // before each round.
  int started = 0;
};

// Covers the full round trip for each layout: the edit writes a temporary copy, the file from
// before becomes the undo file, and undo makes that very file the working file again.
TEST_F(EditOperationsTest, CutMovesTheSelectionToTheClipboardAndUndoBringsItBack) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.name);
    StartOver();
    // Here the working file is the user's own, and the clipboard header below carries its name,
    // take.wav.
    UseLayout(l, true);
    Bytes original = Working();
    std::string own = TestDocument().WorkingFilePath;
    Select(100, 200);
    ASSERT_EQ(CutSelection(), ErrorCode::None);
    EXPECT_EQ(Working(), FileWith(Concat({Frames(0, 100), Frames(200, 1000)})));
    EXPECT_EQ(TestDocument().FileInfo.sampleCount, 900);
    // The duration fields are both 0: 100 frames at 11025 Hz are 10000 / 11025 = 0.9 hundredths,
    // which is cut to 0.
    EXPECT_EQ(Clipboard(), ClipboardFile("take.wav", 100, 200, 0, 0, 11025, l.bits, l.stereo, l.kind,
                                         Frames(100, 200)));
    // The selected frames are gone, so the selection closes to an insertion point where they were.
    EXPECT_EQ(Session.SelectionRange.start, 100);
    EXPECT_EQ(Session.SelectionRange.end, 100);
    EXPECT_EQ(Session.PasteAvailable, 1);
    EXPECT_EQ(TestDocument().UndoAvailable, 1);
    EXPECT_EQ(TestDocument().Modified, 1);
    // Remembered before the undo, because afterwards nothing in the document leads to the edited
    // copy any more.
    std::string edited = TestDocument().WorkingFilePath;
    ExpectOnlySessionFiles();

    Undo();
    EXPECT_EQ(TestDocument().WorkingFilePath, own);
    EXPECT_EQ(Working(), original);
    EXPECT_EQ(TestDocument().FileInfo.sampleCount, 1000);
    EXPECT_EQ(TestDocument().UndoAvailable, 0);
    EXPECT_EQ(FindFileSize(edited), -1);  // the edited temporary copy is gone
    // Undo brings back the file but does not touch the clipboard: a 42-byte header and the 100
    // frames are still there.
    EXPECT_EQ(Clipboard().size(), 42 + 100 * l.FrameBytes());  // the clipboard keeps the frames
  }
}

// Undo goes back one step only. The delete makes the cut file the undo file and drops the one
// before it, so a single undo gives frames 100 to 1000 and not the full 1000 frames.
TEST_F(EditOperationsTest, CutThenDeleteThenUndoReturnsToTheCutFile) {
  UseLayout(kLayouts[0]);
  std::string first = TestDocument().WorkingFilePath;
  Select(0, 100);
  ASSERT_EQ(CutSelection(), ErrorCode::None);
  Select(0, 100);
  ASSERT_EQ(DeleteSelectedFrames(), ErrorCode::None);
  EXPECT_EQ(Working(), FileWith(Frames(200, 1000)));
  // This file was a temporary one of the program, not the user's own, so it is removed once it is
  // no longer the undo file.
  EXPECT_EQ(FindFileSize(first), -1);  // the file before the cut is gone for good
  Undo();
  EXPECT_EQ(Working(), FileWith(Frames(100, 1000)));
  ExpectOnlySessionFiles();
}

TEST_F(EditOperationsTest, CopyKeepsTheFileAndAnEmptySelectionKeepsTheOldClipboard) {
  UseLayout(kLayouts[1]);
  Bytes original = Working();
  // The check puts the range in order and stores it back in the session, so the start reads 200
  // afterwards and the clipboard holds frames 200 to 300.
  Select(300, 200);  // reversed: put in order
  ASSERT_EQ(CopySelection(), ErrorCode::None);
  EXPECT_EQ(Session.SelectionRange.start, 200);
  EXPECT_EQ(Clipboard(), ClipboardFile("", 200, 300, 0, 0, 11025, 16, 1, 1, Frames(200, 300)));
  EXPECT_EQ(Working(), original);
  EXPECT_EQ(TestDocument().UndoAvailable, 0);

  Bytes clipboard = Clipboard();
  // An empty selection has to be refused before the clipboard is opened for writing, or the old
  // contents would be lost.
  Select(50, 50);
  EXPECT_EQ(CopySelection(), ErrorCode::SelectNothing);
  EXPECT_EQ(Session.LastError, ErrorCode::SelectNothing);
  EXPECT_EQ(Clipboard(), clipboard);
}

TEST_F(EditOperationsTest, PasteInsertsAtTheSelectionStartAndKeepsTheSelection) {
  UseLayout(kLayouts[3]);
  PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 8, 0, 0, SamplePattern(30, 77)));
  // The cases build on each other: every paste adds 30 frames, so the last one meets a file of
  // 1090 frames and inserts at 1000, inside it.
  struct Case {
    int32_t s, e;
  } cases[] = {{400, 400}, {400, 450}, {0, 0}, {1000, 1000}};
  for (const Case& c : cases) {
    Select(c.s, c.e);
    Bytes before = Working();
    // In an extended VOC file the samples start at byte 40 and one terminator byte ends the file.
    // With 8-bit mono a frame is one byte, so the selection start serves as a byte index below.
    Bytes samples = Slice(before, 40, before.size() - 1);
    started = 0;
    ASSERT_EQ(PasteClipboard(Counting()), ErrorCode::None);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(Working(), FileWith(Concat({Slice(samples, 0, size_t(c.s)), SamplePattern(30, 77),
                                          Slice(samples, size_t(c.s), samples.size())})));
    // Paste inserts and replaces nothing: a selection of 400 to 450 keeps its frames in the file
    // and its numbers in the session.
    EXPECT_EQ(Session.SelectionRange.start, c.s);
    EXPECT_EQ(Session.SelectionRange.end, c.e);
  }
  ExpectOnlySessionFiles();
}

// An empty file has no sound to match, so the clipboard's format wins: a new empty file of that
// format replaces the working file and the default format follows. The sample bytes go over
// unconverted, 200 bytes of 16-bit stereo being 50 frames.
TEST_F(EditOperationsTest, PasteAndMixPasteIntoAnEmptyFileTakeTheClipboardsFormat) {
  struct Case {
    SoundFormat clipFormat;
    Bytes clip;
    Bytes expected;
    int32_t frames;
  } cases[] = {
      // 50 frames of 16-bit stereo at 22050 Hz into an empty 8-bit mono VOC file.
      {Format(FileKindWav, 22050, 16, 1), SamplePattern(200, 4), PcmWav(2, 22050, 16, SamplePattern(200, 4)), 50},
      // 60 frames of 8-bit stereo VOC data into an empty 8-bit mono WAV file.
      {Format(FileKindVoc, 11025, 8, 1), SamplePattern(120, 6), VocExtendedFile(11025, 2, SamplePattern(120, 6)), 60},
  };
  // Both functions run through one loop as plain function pointers. Default arguments do not carry
  // over to a pointer, so the call below passes an empty callback itself.
  for (auto paste : {PasteClipboard, MixPasteClipboard}) {
    for (const Case& c : cases) {
      StartOver();
      // The empty file is of the other kind than the clipboard, so the test passes only if the
      // file kind really changes along with bits and channels.
      SoundFormat empty = Format(c.clipFormat.fileKind == FileKindWav ? FileKindVoc : FileKindWav, 11025, 8, 0);
      UseWorkingFile(SoundFile(empty, {}), empty, 0);
      const SoundFormat& f = c.clipFormat;
      PutClipboard(ClipboardFile("a", 0, c.frames, 0, 0, f.sampleRate, f.bitsPerSample, f.stereo, f.fileKind, c.clip));
      ASSERT_EQ(paste({}), ErrorCode::None);
      EXPECT_EQ(Working(), c.expected);
      EXPECT_EQ(Session.DefaultFormat.sampleRate, f.sampleRate);
      EXPECT_EQ(Session.DefaultFormat.bitsPerSample, f.bitsPerSample);
      EXPECT_EQ(Session.DefaultFormat.stereo, f.stereo);
      EXPECT_EQ(Session.DefaultFormat.fileKind, f.fileKind);
      EXPECT_EQ(Session.CurrentFormat.bitsPerSample, f.bitsPerSample);
      EXPECT_EQ(Session.CurrentFormat.stereo, f.stereo);
      EXPECT_EQ(TestDocument().FileInfo.sampleCount, c.frames);
      ExpectOnlySessionFiles();
    }
  }
}

TEST_F(EditOperationsTest, PasteIntoAnEmptyFileThatCannotBeMadePutsTheDefaultFormatBack) {
  for (auto paste : {PasteClipboard, MixPasteClipboard}) {
    StartOver();
    SoundFormat empty = Format(FileKindVoc, 11025, 8, 0);
    UseWorkingFile(SoundFile(empty, {}), empty, 0);
    // The 8000 Hz differ from both the file's 11025 and the clipboard's 22050, so the checks below
    // can tell a default that was put back from one copied from either.
    Session.DefaultFormat = Format(FileKindVoc, 8000, 8, 0);
    Bytes original = Working();
    PutClipboard(ClipboardFile("a", 0, 50, 0, 0, 22050, 16, 1, FileKindWav, SamplePattern(200, 4)));
    started = 0;
    InjectFileFailure(ENOSPC, FileCallKind::Create);  // the new empty file cannot be made
    // The result is kept while the injected failure is cleared, so that the checks can use files
    // again; errno has to survive the clearing.
    ErrorCode code = paste(Counting());
    ClearFileFailure();
    EXPECT_EQ(code, ErrorCode::System);
    EXPECT_EQ(errno, ENOSPC) << "kept for the report";
    EXPECT_EQ(started, 1) << "the clipboard fitted: the work had begun";
    EXPECT_EQ(Session.LastError, ErrorCode::System);
    EXPECT_EQ(Session.DefaultFormat.fileKind, FileKindVoc);
    EXPECT_EQ(Session.DefaultFormat.sampleRate, 8000u);
    EXPECT_EQ(Session.DefaultFormat.bitsPerSample, 8);
    EXPECT_EQ(Session.DefaultFormat.stereo, 0);
    EXPECT_EQ(Session.CurrentFormat.bitsPerSample, 8);
    EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindVoc);
    EXPECT_EQ(Working(), original);
    EXPECT_EQ(TestDocument().NewCopyPath, "");
  }
}

// The working file is 16-bit mono, and the three cases differ from it in bits, in channels and in
// both. Each must be refused by paste and by mix paste.
TEST_F(EditOperationsTest, PasteComparesBitsAndChannelsButNotTheRate) {
  UseWorkingFile(PcmWav(1, 22050, 16, SamplePattern(200, 1)), Format(FileKindWav, 22050, 16, 0), 100);
  Bytes original = Working();
  struct Case {
    int bits, stereo;
  } cases[] = {{8, 0}, {16, 1}, {8, 1}};
  for (const Case& c : cases) {
    PutClipboard(ClipboardFile("", 0, 0, 0, 0, 22050, c.bits, c.stereo, 1, SamplePattern(40, 2)));
    started = 0;
    EXPECT_EQ(PasteClipboard(Counting()), ErrorCode::IncompatibleClipboard);
    EXPECT_EQ(Session.LastError, ErrorCode::IncompatibleClipboard);
    EXPECT_EQ(MixPasteClipboard(Counting()), ErrorCode::IncompatibleClipboard);
    EXPECT_EQ(Session.LastError, ErrorCode::IncompatibleClipboard);
    EXPECT_EQ(started, 0) << "refused before the work begins";
    EXPECT_EQ(Working(), original);
  }
  // Half the rate and another file kind are accepted. Nothing is resampled: the 20 frames go in as
  // they are and the file keeps its 22050 Hz.
  PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 16, 0, 0, SamplePattern(40, 2)));
  Select(0, 0);
  ASSERT_EQ(PasteClipboard(), ErrorCode::None);
  EXPECT_EQ(Working(), PcmWav(1, 22050, 16, Concat({SamplePattern(40, 2), SamplePattern(200, 1)})));
}

// Two ways to have nothing to paste, with the same answer: first no clipboard file at all, then a
// file with a valid header and no samples after it.
TEST_F(EditOperationsTest, EmptyOrMissingClipboardIsRefused) {
  UseLayout(kLayouts[0]);
  Bytes original = Working();
  EXPECT_EQ(PasteClipboard(Counting()), ErrorCode::ClipboardEmpty);
  EXPECT_EQ(Session.LastError, ErrorCode::ClipboardEmpty);
  PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 8, 0, 1, {}));
  EXPECT_EQ(MixPasteClipboard(Counting()), ErrorCode::ClipboardEmpty);
  EXPECT_EQ(Session.LastError, ErrorCode::ClipboardEmpty);
  EXPECT_EQ(started, 0) << "refused before the work begins";
  EXPECT_EQ(Working(), original);
  EXPECT_EQ(TestDocument().UndoAvailable, 0);
}

// An unreadable clipboard must not be reported as an empty one: the user would be told that
// nothing was copied, and the cause in errno would be lost.
TEST_F(EditOperationsTest, AClipboardThatCannotBeReadIsASystemErrorBeforeTheWorkBegins) {
  const std::pair<FileCallKind, int> failures[] = {{FileCallKind::Open, EACCES},
                                                   {FileCallKind::Read, EIO}};
  UseLayout(kLayouts[0]);
  Bytes original = Working();
  PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 8, 0, 1, SamplePattern(30, 3)));
  for (auto paste : {PasteClipboard, MixPasteClipboard}) {
    for (const auto& [kind, error] : failures) {
      SCOPED_TRACE(int(kind));
      started = 0;
      InjectFileFailure(error, kind);  // the clipboard's header is the first thing read
      ErrorCode code = paste(Counting());
      ClearFileFailure();
      EXPECT_EQ(code, ErrorCode::System);
      EXPECT_EQ(Session.LastError, ErrorCode::System);
      EXPECT_EQ(errno, error) << "kept for the report";
      EXPECT_EQ(started, 0);
      EXPECT_EQ(Working(), original);
      EXPECT_EQ(TestDocument().UndoAvailable, 0);
    }
  }
}

TEST_F(EditOperationsTest, MixPastePastTheEndGrowsTheFileWithTheClipboardAlone) {
  // 5 s of 100 at 4000 Hz, a 3 s clipboard of 140 mixed in 1 s before the end.
  UseWorkingFile(PcmWav(1, 4000, 8, Repeated(20000, 100)), Format(FileKindWav, 4000, 8, 0), 20000);
  PutClipboard(ClipboardFile("", 0, 12000, 3, 0, 4000, 8, 0, 1, Repeated(12000, 140)));
  // Only the start counts for mixing. The selection ends at 17000, yet all 12000 clipboard frames
  // go in, up to frame 28000.
  Select(16000, 17000);
  ASSERT_EQ(MixPasteClipboard(), ErrorCode::None);
  // 8-bit samples are unsigned round 128, so a mix adds the distances from it: 100 is -28 and 140
  // is +12, together -16, which is stored as 112. Past the old end at 20000 there is nothing to
  // add to, and the 140 stays.
  EXPECT_EQ(Working(), PcmWav(1, 4000, 8, Concat({Repeated(16000, 100), Repeated(4000, 112), Repeated(8000, 140)})));
  EXPECT_EQ(TestDocument().FileInfo.sampleCount, 28000);  // 2 s longer
  EXPECT_EQ(Session.SelectionRange.start, 16000);
  EXPECT_EQ(Session.SelectionRange.end, 17000);
}

TEST_F(EditOperationsTest, MixPasteInsideTheFileKeepsItsLength) {
  UseLayout(kLayouts[1]);  // 16-bit stereo WAV
  Bytes clip;
  for (int i = 0; i < 200; ++i) AppendLE16(clip, 0);  // 100 frames of silence change nothing
  PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 16, 1, 1, clip));
  Bytes original = Working();
  Select(500, 500);
  ASSERT_EQ(MixPasteClipboard(), ErrorCode::None);
  EXPECT_EQ(Working(), original);
  // The bytes are the same as before, but the edit still counts as a change and can be undone.
  EXPECT_EQ(TestDocument().UndoAvailable, 1);
}

TEST_F(EditOperationsTest, EraseLeavesSilenceAndPutsTheFramesOnTheClipboard) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.name);
    StartOver();
    UseLayout(l);
    Select(100, 200);
    ASSERT_EQ(EraseSelection(), ErrorCode::None);
    // 8-bit samples are unsigned with their middle at 0x80, 16-bit samples are signed with theirs
    // at 0; a zero byte in an 8-bit file would be the lowest level and not silence.
    uint8_t silence = l.bits == 8 ? 0x80 : 0x00;
    EXPECT_EQ(Working(), FileWith(Concat({Frames(0, 100), Repeated(100 * l.FrameBytes(), silence), Frames(200, 1000)})));
    EXPECT_EQ(Clipboard(), ClipboardFile("", 100, 200, 0, 0, 11025, l.bits, l.stereo, l.kind, Frames(100, 200)));
    // Unlike a cut, the length does not change and the same frames stay selected.
    EXPECT_EQ(Session.SelectionRange.start, 100);
    EXPECT_EQ(Session.SelectionRange.end, 200);
    EXPECT_EQ(Session.PasteAvailable, 1);
  }
}

TEST_F(EditOperationsTest, TrimKeepsTheSelectionAndSelectsTheWholeFile) {
  UseLayout(kLayouts[1]);
  // Frame 500 would lie past the end of the 400 frames that are left, so trim has to move the play
  // position to 0.
  Session.PlayPosition = 500;
  Select(300, 700);
  ASSERT_EQ(TrimToSelection(), ErrorCode::None);
  EXPECT_EQ(Working(), FileWith(Frames(300, 700)));
  EXPECT_EQ(Session.SelectionRange.start, 0);
  EXPECT_EQ(Session.SelectionRange.end, 400);
  EXPECT_EQ(Session.PlayPosition, 0);
}

TEST_F(EditOperationsTest, DeleteTakesTheSelectionOutAndLeavesTheClipboard) {
  UseLayout(kLayouts[5]);
  PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 8, 0, 0, SamplePattern(3, 3)));
  Bytes clipboard = Clipboard();
  // The selection reaches the last frame, so what is left is an insertion point at the new end of
  // the file, 900.
  Select(900, 1000);
  ASSERT_EQ(DeleteSelectedFrames(), ErrorCode::None);
  EXPECT_EQ(Working(), FileWith(Frames(0, 900)));
  EXPECT_EQ(Session.SelectionRange.start, 900);
  EXPECT_EQ(Session.SelectionRange.end, 900);
  EXPECT_EQ(Clipboard(), clipboard);
}

TEST_F(EditOperationsTest, InsertSilenceOfHalfASecondAt11025HzInserts5512Frames) {
  UseLayout(kLayouts[0]);
  Select(300, 200);  // used as it stands: the silence goes in at 300
  // The length is in hundredths of a second: 50 * 11025 / 100 = 5512.5, cut to 5512 frames.
  ASSERT_EQ(InsertSilenceAtSelection(50, Counting()), ErrorCode::None);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(Working(), FileWith(Concat({Frames(0, 300), Repeated(5512, 0x80), Frames(300, 1000)})));
  EXPECT_EQ(TestDocument().FileInfo.sampleCount, 6512);
  // Both ends move by the inserted length without being put in order: 300 + 5512 = 5812 and 200 +
  // 5512 = 5712.
  EXPECT_EQ(Session.SelectionRange.start, 5812);
  EXPECT_EQ(Session.SelectionRange.end, 5712);
}

TEST_F(EditOperationsTest, InsertSilenceAtTheEndOf16BitStereo) {
  UseLayout(kLayouts[1]);
  Select(1000, 1000);
  ASSERT_EQ(InsertSilenceAtSelection(1), ErrorCode::None);  // 0.01 s at 11025 Hz: 110 frames of four zero bytes
  EXPECT_EQ(Working(), FileWith(Concat({data, Repeated(440, 0)})));
  EXPECT_EQ(Session.SelectionRange.start, 1110);
}

// This check runs on its own, ahead of any length. Only the session's description of the file is
// altered here, and each round sets all four fields, so no case inherits a refusal from the one
// before.
TEST_F(EditOperationsTest, InsertSilenceRefusesWhatItCannotEditBeforeTheLengthIsAsked) {
  struct Case {
    const char* what;
    int16_t compression, multiChunk, rateInvalid;
    ErrorCode error;
    int16_t bits = 8;
  } cases[] = {
      {"editable", CompressionNone, 0, 0, ErrorCode::None},
      {"compressed", Compression4Bit, 0, 0, ErrorCode::CompressedFile},
      {"multi-chunk", CompressionNone, 1, 0, ErrorCode::MultiChunk},
      {"invalid rate", CompressionNone, 0, 1, ErrorCode::InvalidRate},
      {"4-bit PCM", CompressionNone, 0, 0, ErrorCode::CompressedFile, 4},
  };
  UseLayout(kLayouts[0]);
  Bytes original = Working();
  for (const Case& c : cases) {
    Session.CurrentFormat.compression = c.compression;
    Session.CurrentFormat.bitsPerSample = c.bits;
    TestDocument().WorkingMultiChunk = c.multiChunk;
    TestDocument().WorkingRateInvalid = c.rateInvalid;
    // Cleared so that the editable case proves the check leaves no error behind, and the others
    // that they set their own.
    Session.LastError = ErrorCode::None;
    EXPECT_EQ(CheckSilenceInsertable(), c.error) << c.what;
    EXPECT_EQ(Session.LastError, c.error) << c.what;
    EXPECT_EQ(Working(), original) << c.what;
  }
}

TEST_F(EditOperationsTest, SelectAllCoversTheFile) {
  UseWorkingFile(PcmWav(1, 11025, 8, {}), Format(FileKindWav, 11025, 8, 0), 0);
  Select(0, 0);
  SelectWholeFile();
  EXPECT_EQ(Session.SelectionRange.start, 0);
  EXPECT_EQ(Session.SelectionRange.end, 0);
  UseLayout(kLayouts[0]);
  Select(5, 6);
  SelectWholeFile();
  EXPECT_EQ(Session.SelectionRange.start, 0);
  EXPECT_EQ(Session.SelectionRange.end, 1000);
}

// The path reported is the directory as the session holds it, closing slash included. It is
// changed only after the files are set up, since they need a directory that exists.
TEST_F(EditOperationsTest, MissingTempDirectoryIsNamed) {
  UseLayout(kLayouts[0]);
  PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 8, 0, 1, SamplePattern(3, 3)));
  Bytes original = Working(), clipboard = Clipboard();
  Session.TempDir = dir / "gone/";
  Select(100, 200);
  errno = 0;
  EXPECT_EQ(CutSelection(), ErrorCode::TempDirUnusable);
  EXPECT_EQ(Session.LastError, ErrorCode::TempDirUnusable);
  EXPECT_EQ(Session.LastErrorPath, dir / "gone/");
  EXPECT_EQ(Working(), original);
  EXPECT_EQ(Clipboard(), clipboard);  // the cut failed before it reached the clipboard
  EXPECT_EQ(TestDocument().NewCopyPath, "");
}

TEST_F(EditOperationsTest, SelectionChecksRefuseEveryEdit) {
  using Edit = ErrorCode (*)();
  // These five share the selection check and take no argument, so one pointer type fits them all.
  const std::pair<const char*, Edit> edits[] = {{"Cut", CutSelection},
                                                {"Copy", CopySelection},
                                                {"Delete", DeleteSelectedFrames},
                                                {"Erase", EraseSelection},
                                                {"Trim", TrimToSelection}};
  // The first three cases select a valid 0 to 10, so only the flag can cause the refusal; the last
  // three leave the file editable and vary the range. 1001 is the first end past the 1000 frames.
  struct Case {
    const char* what;
    int32_t s, e;
    int16_t compression, multiChunk;
    ErrorCode error;
    int16_t rateInvalid = 0;
  } cases[] = {
      {"compressed", 0, 10, Compression4Bit, 0, ErrorCode::CompressedFile},
      // A header rate outside the valid range: a new header would change the sound's speed.
      {"invalid rate", 0, 10, CompressionNone, 0, ErrorCode::InvalidRate, 1},
      {"multi-chunk", 0, 10, CompressionNone, 1, ErrorCode::MultiChunk},
      {"past the end", 10, 1001, CompressionNone, 0, ErrorCode::RangeNotValid},
      {"below 0", -1, 10, CompressionNone, 0, ErrorCode::RangeNotValid},
      {"empty", 10, 10, CompressionNone, 0, ErrorCode::SelectNothing},
  };
  UseLayout(kLayouts[0]);
  PutClipboard(ClipboardFile("", 0, 0, 0, 0, 11025, 8, 0, 1, SamplePattern(3, 3)));
  Bytes original = Working(), clipboard = Clipboard();
  // Files are set up once for all 30 combinations, so a refusal that changed anything would show
  // up in the combinations after it too.
  for (const Case& c : cases) {
    for (const auto& [name, edit] : edits) {
      SCOPED_TRACE(std::string(name) + ", " + c.what);
      Session.CurrentFormat.compression = c.compression;
      TestDocument().WorkingMultiChunk = c.multiChunk;
      TestDocument().WorkingRateInvalid = c.rateInvalid;
      Select(c.s, c.e);
      EXPECT_EQ(edit(), c.error);
      EXPECT_EQ(Session.LastError, c.error);
      EXPECT_EQ(Working(), original);
      EXPECT_EQ(Clipboard(), clipboard);
      EXPECT_EQ(TestDocument().UndoAvailable, 0);
      EXPECT_EQ(TestDocument().NewCopyPath, "");
    }
  }
  ExpectOnlySessionFiles();
}

TEST_F(EditOperationsTest, APlantedClipboardIsNeverPastedIntoAnEmptyFile) {
  // 12 bits, stereo, kind 5, rate 0: a layout the program never writes.
  SoundFormat empty = Format(FileKindWav, 11025, 8, 0);
  UseWorkingFile(SoundFile(empty, {}), empty, 0);
  Bytes original = Working();
  // 12-bit stereo makes 3 bytes a frame, so the 30 bytes match the 10 frames of the header. The
  // size gives no ground for refusal; only the layout does.
  PutClipboard(ClipboardFile("X", 0, 10, 0, 0, 0, 12, 1, 5, SamplePattern(30, 1)));
  EXPECT_EQ(PasteClipboard(Counting()), ErrorCode::ClipboardEmpty);
  EXPECT_EQ(Session.LastError, ErrorCode::ClipboardEmpty);
  EXPECT_EQ(started, 0);
  EXPECT_EQ(Working(), original);
  EXPECT_EQ(Session.CurrentFormat.bitsPerSample, 8);
  // The default format must not be taken from a refused header, or the next new file would be made
  // with it.
  EXPECT_EQ(Session.DefaultFormat.fileKind, FileKindWav);
  ExpectOnlySessionFiles();
}

TEST_F(EditOperationsTest, AClipboardNameTheProgramCannotFreeIsNamedAndLeftAlone) {
  // Another user's file in a shared temp directory cannot be removed; a directory that is
  // not empty stands for it here (root may remove anything else).
  UseLayout(kLayouts[0]);
  Bytes original = Working();
  std::string taken = dir / "~STKCLIP.TMP";
  ASSERT_EQ(mkdir(taken.c_str(), 0700), 0);
  // The file inside is what keeps the directory from being removed; an empty one could simply be
  // deleted and the copy would succeed.
  WriteFileBytes(taken + "/inside", {1});
  Select(100, 200);
  EXPECT_EQ(CopySelection(), ErrorCode::ClipboardNameTaken);
  EXPECT_EQ(Session.LastError, ErrorCode::ClipboardNameTaken);
  EXPECT_EQ(Session.LastErrorPath, taken);
  EXPECT_EQ(ReadFileBytes(taken + "/inside"), Bytes{1});
  EXPECT_EQ(Working(), original);
  // The inner file goes first, because rmdir removes only an empty directory.
  std::remove((taken + "/inside").c_str());
  rmdir(taken.c_str());
}

}  // namespace
