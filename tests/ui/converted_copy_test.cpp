// Converted copies as the user meets them on the headless screen: the import question names the
// file's format and what a copy keeps; the title says what the copy took; Save over the
// original asks what will be lost, with "no" chosen; and an edit refused for a compressed
// working file offers a 16-bit PCM copy and goes on with the edit on it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "edit/open_sound_file.h"
#include "edit/undo.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_headless.h"
#include "platform/kit/kit_keys.h"
#include "platform/layouts/sound_header.h"
#include "platform/sound/kpl.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "support/edit_fixture.h"
#include "support/error_code_print.h"
#include "support/key_steps.h"
#include "support/sound_fixtures.h"
#include "support/test_document.h"
#include "support/voc_fixtures.h"
#include "ui/commands.h"
#include "ui/edit_commands.h"
#include "ui/file_commands.h"
#include "ui/main_screen.h"
#include "ui/save.h"

namespace {

int Key(char c) { return KitCharKey(char32_t(c)); }

// A LIST/INFO chunk with the tags given as id, text pairs.
Bytes InfoList(const std::vector<std::pair<const char*, std::string>>& tags) {
  Bytes body = {'I', 'N', 'F', 'O'};
  for (const auto& [id, text] : tags) {
    Bytes value(text.begin(), text.end());
    value.push_back(0);
    Bytes chunk = RiffChunk(id, value);
    body.insert(body.end(), chunk.begin(), chunk.end());
  }
  return RiffChunk("LIST", body);
}

// frames of 24-bit stereo samples.
Bytes Samples24(size_t frames) {
  Bytes b;
  for (size_t i = 0; i < frames * 2; ++i) AppendLE24(b, uint32_t(int32_t(i * 40503) - 3000000) & 0xFFFFFF);
  return b;
}

// The rows of the shot that hold the text, and where.
struct Found {
  int row = -1, col = -1;
};
Found Find(const ScreenShot& shot, const std::string& text) {
  for (int row = 0; row < kKitScreenRows; ++row) {
    std::string line;
    std::vector<size_t> starts;
    for (int col = 0; col < kKitScreenCols; ++col) {
      starts.push_back(line.size());
      line += shot.cells[size_t(row)][size_t(col)];
    }
    size_t at = line.find(text);
    if (at == std::string::npos) continue;
    for (int col = 0; col < kKitScreenCols; ++col) {
      if (starts[size_t(col)] == at) return {row, col};
    }
  }
  return {};
}

class ConvertedCopyTest : public EditTest {
 protected:
  void TearDown() override {
    CloseMainScreen();
    EditTest::TearDown();
  }
  // The main screen as the main loop shows it after a command.
  std::string Title() {
    BuildMainScreen();
    UpdateStatusPanel();
    PaintMainScreen();
    std::string title = KitHeadlessRowText(0);
    CloseMainScreen();
    return title;
  }
  ScopedTempDir sources;
};

// The import question's rows, wrapped where they are long: the file's format with its rate,
// channels and what else it holds, then what a copy keeps and drops.
TEST_F(ConvertedCopyTest, TheImportQuestionNamesTheFormatAndWhatACopyKeeps) {
  Bytes s16 = SquareFrames16(200, 1, 1000);
  Bytes bext = RiffChunk("bext", Bytes(602, 0));
  Bytes cue = RiffChunk("cue ", Concat({Bytes{1, 0, 0, 0}, Bytes(24, 0)}));
  struct Case {
    const char* what;
    Bytes file;
    std::vector<std::string> rows;
  } cases[] = {
      {"24-bit with a LIST title",
       WavFile({WavFormatChunk(1, 2, 48000, 24), InfoList({{"INAM", "Take 1"}}), RiffChunk("data", Samples24(100))}),
       {"This file is 24-bit PCM WAV, 48000 Hz, stereo, with a title.",
        "A copy holds its sound rounded to 16 bits, but not the title.", "Do you want to convert a copy of it?"}},
      {"16-bit, only a LIST chunk of tags (as ffmpeg writes)",
       WavFile({WavFormatChunk(1, 1, 44100, 16), InfoList({{"ISFT", "Lavf59.27.100"}}), RiffChunk("data", s16)}),
       {"This file is 16-bit PCM WAV, 44100 Hz, mono, with other tags.",
        "A copy keeps its sound exactly, but not the other tags.", "Do you want to convert a copy of it?"}},
      {"16-bit with a title, an artist, bext and cue points",
       WavFile({WavFormatChunk(1, 1, 44100, 16), bext, InfoList({{"INAM", "Take 1"}, {"IART", "Me"}}), cue,
                RiffChunk("data", s16)}),
       {"This file is 16-bit PCM WAV, 44100 Hz, mono, with a title, an",
        "artist, broadcast information and cue points.",
        "A copy keeps its sound exactly, but not the title, the artist,",
        "the broadcast information and the cue points.", "Do you want to convert a copy of it?"}},
      {"8-bit in WAVE_FORMAT_EXTENSIBLE, nothing else",
       WavFile({RiffChunk("fmt ", Concat({Bytes{0xFE, 0xFF, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0, 22, 0,
                                                 8, 0, 4, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38,
                                                 0x9B, 0x71}})),
                RiffChunk("data", SamplePattern(300, 4))}),
       {"This file is 8-bit PCM WAV, 8000 Hz, mono.", "A copy keeps its sound exactly.",
        "Do you want to convert a copy of it?"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartOver();
    std::string path = sources / "take.wav";
    WriteFileBytes(path, c.file);
    KeySteps steps({kKeyEnter});
    OpenSoundFile(path);
    ASSERT_GE(steps.shots().size(), 1u);
    const ScreenShot& question = steps.shots()[0];
    Found first = Find(question, c.rows[0]);
    ASSERT_GE(first.row, 0) << "not on the screen: " << c.rows[0] << "\n" << [&] {
      std::string all;
      for (int r = 0; r < kKitScreenRows; ++r) all += question.Text(r, 0, kKitScreenCols) + "\n";
      return all;
    }();
    for (size_t i = 1; i < c.rows.size(); ++i) {
      EXPECT_EQ(question.Text(first.row + int(i), first.col, int(c.rows[i].size())), c.rows[i]) << i;
    }
    EXPECT_FALSE(question.Shows("in a format that Sonitrek does not edit"));
    EXPECT_EQ(TestDocument().DisplayName, path);
    EXPECT_NE(TestDocument().WorkingFilePath, path);
  }
}

// The copy's title says what it took of a file of more than two channels or of several
// streams, until it is saved under a name of its own.
TEST_F(ConvertedCopyTest, TheTitleSaysWhatTheCopyTook) {
  Bytes four = WavFile({WavFormatChunk(1, 4, 8000, 16), RiffChunk("data", Bytes(800, 3))});
  struct Case {
    const char* what;
    std::vector<int> keys;  // after the question comes up
    const char* note;
    int channels;
  } cases[] = {
      {"stereo mix", {Key('s')}, " (stereo mix of 4 channels)", 2},
      {"mono mix", {Key('m')}, " (mono mix of 4 channels)", 1},
      {"channels 1 and 2", {Key('t'), Key('1'), Key('2')}, " (channels 1+2 of 4)", 2},
      {"channels 4 and 2", {Key('t'), Key('4'), Key('2')}, " (channels 4+2 of 4)", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartOver();
    std::string path = sources / "four.wav";
    WriteFileBytes(path, four);
    KeySteps steps(c.keys);
    OpenSoundFile(path);
    ASSERT_GE(steps.shots().size(), c.keys.size());
    if (c.keys.size() == 3) {
      EXPECT_TRUE(steps.shots()[1].Shows("Which channel goes to the left?"));
      EXPECT_TRUE(steps.shots()[2].Shows("Which channel goes to the right?"));
      // The channel taken for the left is not offered again.
      std::string taken = " " + std::string(1, char(c.keys[1] & 0xFF)) + " ";
      EXPECT_LT(Find(steps.shots()[2], taken).row, 0);
    }
    EXPECT_EQ(Session.CurrentFormat.stereo + 1, c.channels);
    EXPECT_NE(Title().find(std::string(" Korvane Sonitrek - four.wav") + c.note), std::string::npos) << Title();
  }
  // Saved under a name of its own, the copy is that file: no note.
  KeySteps save(TypedKeys(sources / "mine.wav") + std::vector<int>{kKeyEnter});
  SaveAsAction(4);
  ASSERT_EQ(TestDocument().DisplayName, sources / "mine.wav");
  EXPECT_NE(Title().find(" Korvane Sonitrek - mine.wav"), std::string::npos) << Title();
  EXPECT_EQ(Title().find("(channels"), std::string::npos) << Title();
}

// A file of more channels than a choice box can list (24) is offered the mix-downs only.
TEST_F(ConvertedCopyTest, ManyMoreChannelsThanAListHoldsAreOfferedTheMixDownsOnly) {
  std::string path = sources / "many.wav";
  WriteFileBytes(path, WavFile({WavFormatChunk(1, 24, 8000, 16), RiffChunk("data", Bytes(24 * 2 * 50, 3))}));
  KeySteps steps({Key('m')});
  OpenSoundFile(path);
  ASSERT_FALSE(steps.shots().empty());
  const ScreenShot& question = steps.shots()[0];
  EXPECT_TRUE(question.Shows("Sonitrek edits mono and stereo files: a copy can mix the 24"));
  EXPECT_TRUE(question.Shows("channels down."));
  EXPECT_TRUE(question.Shows(" stereo: mix all channels down   "));
  EXPECT_TRUE(question.Shows(" mono: mix all channels down     "));
  EXPECT_FALSE(question.Shows("two channels"));
  EXPECT_TRUE(question.Shows(" cancel (do NOT load this file)  "));
  EXPECT_EQ(Session.CurrentFormat.stereo, 0);
  EXPECT_EQ(TestDocument().FileInfo.sampleCount, 50);
}

// A file of two audio streams: the first question asks which, listing each with its codec,
// rate, channels and language; the import question is then about the one chosen, and the title
// says which it was.
TEST_F(ConvertedCopyTest, OfTwoAudioStreamsTheUserChoosesOne) {
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is needed to make the file";
  std::string path = sources / "film.mkv";
  ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i 'aevalsrc=0.5*cos(2*PI*440*t):s=44100:d=0.2' -f lavfi -i "
                         "'aevalsrc=0.3*cos(2*PI*330*t)|0.2*cos(2*PI*550*t):s=48000:d=0.2' -map 0 -map 1 -c:a:0 aac "
                         "-c:a:1 libopus -metadata:s:a:1 language=fre '" + path + "' 2>/dev/null").c_str()),
            0);
  KeySteps steps({kKeyDown, kKeyEnter, kKeyEnter});
  OpenSoundFile(path);
  ASSERT_GE(steps.shots().size(), 3u);
  const ScreenShot& which = steps.shots()[0];
  EXPECT_TRUE(which.Shows("This file holds 2 audio streams."));
  EXPECT_TRUE(which.Shows("Which one do you want to open?"));
  EXPECT_TRUE(which.Shows(" 1: AAC, 44100 Hz, mono "));
  EXPECT_TRUE(which.Shows(" 2: Opus, 48000 Hz, stereo, fre "));
  EXPECT_TRUE(steps.shots()[2].Shows("This file is Opus in a Matroska file, 48000 Hz, stereo."));
  EXPECT_TRUE(steps.shots()[2].Shows("A copy holds its sound decoded to 16-bit PCM, but not the other"));
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 48000u);
  EXPECT_EQ(Session.CurrentFormat.stereo, 1);
  EXPECT_NE(Title().find(" Korvane Sonitrek - film.mkv (stream 2 of 2)"), std::string::npos) << Title();
}

// File > Save of an imported copy over its original (the name Save offers): a question of its
// own names what will be lost, with "no" chosen. Enter on it, or Escape, goes back to the name
// and leaves the original as it was; only "yes" replaces it, after which the copy is that file.
TEST_F(ConvertedCopyTest, SavingTheCopyOverItsOriginalAsksWhatIsLostWithNoChosen) {
  std::string path = sources / "take.wav";
  Bytes original =
      WavFile({WavFormatChunk(1, 2, 48000, 24), InfoList({{"INAM", "Take 1"}}), RiffChunk("data", Samples24(300))});
  WriteFileBytes(path, original);
  {
    KeySteps open({kKeyEnter});
    OpenSoundFile(path);
    ASSERT_FALSE(open.shots().empty());
    EXPECT_TRUE(open.shots()[0].Shows("24-bit PCM WAV"));
    EXPECT_TRUE(open.shots()[0].Shows("with a title"));
  }
  ASSERT_EQ(TestDocument().SaveAsFirst, 1);
  const std::string question = "Replace the original take.wav with this copy?";
  for (int answer : {kKeyEnter, kKeyEscape}) {
    SCOPED_TRACE(answer == kKeyEnter ? "Enter on no" : "Escape");
    KeySteps save({kKeyEnter, answer, kKeyEscape});  // the name as offered; the question; leave
    SaveAction(3);
    ASSERT_GE(save.shots().size(), 3u);
    EXPECT_TRUE(save.shots()[0].Shows("File name:"));
    const ScreenShot& asked = save.shots()[1];
    EXPECT_TRUE(asked.Shows(question));
    EXPECT_TRUE(asked.Shows("This copy holds its sound rounded to 16 bits, but not the title."));
    EXPECT_FALSE(asked.Shows("Overwrite existing file?"));
    Found no = Find(asked, "    no        ");
    Found yes = Find(asked, "    yes               ");
    ASSERT_GE(no.row, 0);
    ASSERT_GE(yes.row, 0);
    EXPECT_EQ(asked.Attr(no.row, no.col), 0x07);  // chosen
    EXPECT_EQ(asked.Attr(yes.row, yes.col), 0x70);
    EXPECT_TRUE(save.shots()[2].Shows("File name:"));  // back to the name
    EXPECT_EQ(ReadFileBytes(path), original);
    EXPECT_EQ(Session.SaveCancelled, 1);
    EXPECT_EQ(TestDocument().Modified, 1);
  }
  // Up to "yes": the copy replaces the original, which is now the working file.
  KeySteps save({kKeyEnter, kKeyUp, kKeyEnter});
  SaveAction(3);
  EXPECT_EQ(Session.SaveCancelled, 0);
  EXPECT_EQ(TestDocument().WorkingFilePath, path);
  EXPECT_EQ(TestDocument().Modified, 0);
  EXPECT_NE(ReadFileBytes(path), original);
  EXPECT_TRUE(TestDocument().ConvertedFrom.path.empty());
  EXPECT_EQ(Soxi("-b", path), "16");
}

// A compressed working file opened as it is: an edit offers a 16-bit PCM copy, and after yes
// the edit is done on the copy, which holds what sox decodes (IMA ADPCM to the count its
// "fact" chunk gives). Undo goes back to the copy before the edit; the original is unchanged.
// After no, nothing changes and nothing else is shown.
TEST_F(ConvertedCopyTest, AnEditOfACompressedFileOffersAPcmCopyAndGoesOnOnIt) {
  if (!SoxInstalled()) GTEST_SKIP() << "sox is needed to make the files";
  struct Case {
    const char* what;
    const char* options;
    int channels;
    int32_t frames;
  } cases[] = {
      {"µ-law, mono", "-r 8000 -c 1 -e mu-law", 1, 2000},
      {"A-law, stereo", "-r 11025 -c 2 -e a-law", 2, 2756},
      {"IMA ADPCM, mono", "-r 8000 -c 1 -e ima-adpcm", 1, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartOver();
    std::string path = sources / "take.wav";
    ASSERT_EQ(std::system((std::string("sox -n ") + c.options + " '" + path +
                           "' synth 0.25 sine 440 0 25 2>/dev/null").c_str()),
              0);
    Bytes original = ReadFileBytes(path);
    Bytes decoded = SoxSamples(path, 16, sources / "decoded.raw");
    const size_t frameBytes = size_t(2 * c.channels);
    decoded.resize(size_t(c.frames) * frameBytes);  // sox decodes IMA ADPCM's last block whole
    ASSERT_EQ(OpenSoundFileWith(path, [](int) { return int(MultiChunkDoNotLoad); }), ErrorCode::None);
    ASSERT_EQ(TestDocument().WorkingFilePath, path);
    ASSERT_NE(Session.CurrentFormat.compression, CompressionNone);
    ASSERT_EQ(TestDocument().FileInfo.sampleCount, c.frames);

    // No: the file stays as it is; the question was the refusal.
    Select(500, 900);
    {
      KeySteps no({Key('n')});
      RunCommand(CmdCut);
      ASSERT_EQ(no.shots().size(), 1u);  // no message box after it
      EXPECT_TRUE(no.shots()[0].Shows(kPcmCopyQuestion));
    }
    EXPECT_EQ(TestDocument().WorkingFilePath, path);
    EXPECT_NE(Session.CurrentFormat.compression, CompressionNone);
    EXPECT_FALSE(ClipboardExists());

    // Yes: the copy, and the Cut on it.
    Select(500, 900);
    KeySteps yes({Key('y')});
    RunCommand(CmdCut);
    ASSERT_FALSE(yes.shots().empty());
    EXPECT_TRUE(yes.shots()[0].Shows(kPcmCopyQuestion));
    EXPECT_NE(TestDocument().WorkingFilePath, path);
    EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindWav);
    EXPECT_EQ(Session.CurrentFormat.compression, CompressionNone);
    EXPECT_EQ(Session.CurrentFormat.bitsPerSample, 16);
    EXPECT_EQ(Session.CurrentFormat.stereo + 1, c.channels);
    EXPECT_EQ(TestDocument().FileInfo.sampleCount, c.frames - 400);
    Bytes kept = Concat({Slice(decoded, 0, 500 * frameBytes), Slice(decoded, 900 * frameBytes, decoded.size())});
    EXPECT_EQ(Slice(Working(), 44, Working().size()), kept);
    Bytes clip = Clipboard();
    ASSERT_GT(clip.size(), 42u);
    EXPECT_EQ(Slice(clip, 42, clip.size()), Slice(decoded, 500 * frameBytes, 900 * frameBytes));
    EXPECT_EQ(TestDocument().SaveAsFirst, 1);  // the copy stands for take.wav: Save asks
    EXPECT_EQ(TestDocument().DisplayName, path);
    EXPECT_EQ(ReadFileBytes(path), original);

    ASSERT_TRUE(UndoLastChange());
    RefreshCount();
    EXPECT_EQ(TestDocument().FileInfo.sampleCount, c.frames);
    EXPECT_EQ(Slice(Working(), 44, Working().size()), decoded);
    EXPECT_EQ(ReadFileBytes(path), original);
  }
}

// A packed 4-bit VOC file: the copy holds what the player plays of it, as 16-bit samples.
TEST_F(ConvertedCopyTest, APackedVocCopyHoldsWhatThePlayerPlays) {
  ScopedTempDir output;
  Bytes packed = SamplePattern(300, 9);
  Bytes file = VocFileHeaderBytes();
  AppendVocBlock(file, 1, Type1Body(131, 1, packed));  // 8000 Hz, 2 samples per byte
  file.push_back(0);
  std::string path = sources / "packed.voc";
  WriteFileBytes(path, file);
  Bytes played;
  {
    DiskAudio audio(output);
    ASSERT_EQ(audio.openResult(), KplOk);
    SoundFormat f = Format(FileKindVoc, 8000, 8, 0);
    f.compression = Compression4Bit;
    ASSERT_EQ(KplSetupPlay(MakePlayRequest(path, 0, 0), f), KplOk);
    ASSERT_EQ(KplStart(), KplOk);
    ASSERT_TRUE(WaitForIdle());
    KplStop();
    played = audio.Delivered();
  }
  ASSERT_EQ(OpenSoundFileWith(path, [](int) { return int(MultiChunkDoNotLoad); }), ErrorCode::None);
  ASSERT_EQ(Session.CurrentFormat.compression, Compression4Bit);
  ASSERT_EQ(TestDocument().FileInfo.sampleCount, 600);
  Select(0, 600);
  KeySteps yes({Key('y')});
  RunCommand(CmdCopy);
  ASSERT_FALSE(yes.shots().empty());
  EXPECT_TRUE(yes.shots()[0].Shows(kPcmCopyQuestion));
  ASSERT_EQ(Session.CurrentFormat.compression, CompressionNone);
  ASSERT_EQ(TestDocument().FileInfo.sampleCount, 600);
  Bytes copy = Slice(Working(), 44, Working().size());
  Bytes clip = Clipboard();
  ASSERT_GT(clip.size(), 42u);
  EXPECT_EQ(Slice(clip, 42, clip.size()), copy);  // and the Copy went on, on the copy
  Bytes as16;
  for (uint8_t v : played) AppendLE16(as16, uint16_t(int16_t((int(v) - 128) * 256)));
  EXPECT_TRUE(DeliveredExactly(as16, copy, 2, 0));
  EXPECT_EQ(ReadFileBytes(path), file);
}

// An encoding the player does not decode (the program's OKI ADPCM layout) is refused as before.
TEST_F(ConvertedCopyTest, AnEncodingThePlayerDoesNotDecodeIsRefusedAsBefore) {
  std::string path = home / "oki.wav";
  OwnedFile out = FileCreate(path);
  std::unique_ptr<SoundHeader> header = CreateSoundHeader(FileKindWav, CompressionAdpcm4, false, 11025, 4, 0);
  ASSERT_TRUE(header->WriteHeader(out));
  Bytes data(200, 0x35);
  ASSERT_EQ(FileWrite(out, data.data(), 200), 200);
  out.Close();
  ASSERT_EQ(OpenSoundFileWith(path, [](int) { return int(MultiChunkDoNotLoad); }), ErrorCode::None);
  ASSERT_EQ(Session.CurrentFormat.compression, CompressionAdpcm4);
  Select(10, 20);
  screens.clear();
  RunCommand(CmdCut);
  EXPECT_TRUE(Shown("Cannot edit a compressed file"));
  EXPECT_FALSE(Shown(kPcmCopyQuestion));
  EXPECT_EQ(TestDocument().WorkingFilePath, path);
}

}  // namespace
