// VOC files the program writes in its extended layout (a type 8 block in front of the sound
// block): what a format change to VOC and the multi-chunk conversion give, after a cut and Save
// As. The program opens them again with the rate they had and their length, and outside
// readers read them with the right length and a rate within what the time constant can tell.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "edit/format_change.h"
#include "edit/new_copy.h"
#include "edit/open_sound_file.h"
#include "edit/range_copy.h"
#include "edit/save_file.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "support/edit_fixture.h"
#include "support/error_code_print.h"
#include "support/test_document.h"
#include "support/voc_fixtures.h"

namespace {

// True when a reader's rate for a VOC file lies within what the 16-bit time constant can tell
// of rate: the reader's period (in 1/256 microseconds, both channels counted) comes to a whole
// step less than one step away from rate's exact period.
bool SameExtendedConstant(double read, uint32_t rate, int channels) {
  if (read <= 0) return false;
  double step = std::round(256e6 / (read * channels));
  return std::fabs(step - 256e6 / (double(rate) * channels)) < 1.0;
}

double ReadRate(const std::string& text) { return text.empty() ? 0.0 : std::atof(text.c_str()); }

class VocSaveTest : public EditTest {
 protected:
  void Open(const std::string& path) {
    OpenQuestions q;
    q.multiChunk = [](int, bool) { return int(MultiChunkConvert); };
    q.import = [](const ImportSource&, ImportChoice&) { return false; };
    q.refuse = [](ImportCheck, const ImportSource&) {};
    ASSERT_EQ(OpenSoundFileWith(path, q), ErrorCode::None);
  }
  // The frames from..to taken out of the working file, as Delete does.
  void DeleteFrames(int32_t from, int32_t to) {
    int32_t count = TestDocument().FileInfo.sampleCount;
    ASSERT_TRUE(CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, from));
    ASSERT_TRUE(CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::WorkingFile, to, count));
    ASSERT_TRUE(FinishWorkingCopy());
    RefreshCount();
  }
  ScopedTempDir sources;
};

// A multi-block VOC file at 48000 Hz (time constant 235): a sound block, a continuation, the
// terminator.
Bytes MultiBlock48k(const Bytes& first, const Bytes& second) {
  Bytes b = VocFileHeaderBytes();
  AppendVocBlock(b, 1, Type1Body(235, 0, first));
  AppendVocBlock(b, 2, second);
  b.push_back(0);
  return b;
}

TEST_F(VocSaveTest, ExtendedVocFilesKeepTheirRateAndOutsideReadersReadThem) {
  struct Case {
    const char* what;
    uint32_t rate;
    int channels;
    bool convert;  // a multi-chunk conversion; otherwise a WAV file changed to VOC
  } cases[] = {
      {"8000 Hz mono, changed to VOC", 8000, 1, false},
      {"11025 Hz mono, changed to VOC", 11025, 1, false},
      {"22050 Hz mono, changed to VOC", 22050, 1, false},
      {"44100 Hz mono, changed to VOC", 44100, 1, false},
      {"48000 Hz mono, changed to VOC", 48000, 1, false},
      {"22050 Hz stereo, changed to VOC", 22050, 2, false},
      {"44100 Hz stereo, changed to VOC", 44100, 2, false},
      {"48000 Hz stereo, changed to VOC", 48000, 2, false},
      {"48000 Hz multi-block VOC, converted", 48000, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartOver();
    const int32_t frames = 1200;
    Bytes data = SamplePattern(size_t(frames * c.channels), 11);
    std::string source = sources / (c.convert ? "multi.voc" : "take.wav");
    if (c.convert) {
      WriteFileBytes(source, MultiBlock48k(Slice(data, 0, 700), Slice(data, 700, data.size())));
    } else {
      WriteFileBytes(source, PcmWav(c.channels, c.rate, 8, data));
    }
    Open(source);
    if (!c.convert) {
      ASSERT_EQ(ChangeFileKind(FileKindVoc), ErrorCode::None);
    }
    ASSERT_EQ(Session.CurrentFormat.fileKind, FileKindVoc);
    ASSERT_EQ(TestDocument().WorkingVocExtended, 1);
    // The time constant cannot hold every rate (the constant for 22050 Hz gives 22051), but the
    // rate is the nearest it can tell, and a valid one: 48000 Hz, the highest, stays 48000.
    const uint32_t vocRate = Session.CurrentFormat.sampleRate;
    EXPECT_TRUE(SameExtendedConstant(vocRate, c.rate, c.channels)) << vocRate;
    if (c.rate == 48000) {
      EXPECT_EQ(vocRate, 48000u);
    }
    EXPECT_EQ(TestDocument().WorkingRateInvalid, 0);
    ASSERT_EQ(TestDocument().FileInfo.sampleCount, frames);

    const int32_t from = frames / 4, to = frames / 2, left = frames - (to - from);
    DeleteFrames(from, to);
    EXPECT_EQ(Session.CurrentFormat.sampleRate, vocRate);
    std::string saved = home / "saved.voc";
    ASSERT_EQ(SaveWorkingFile(saved, {}), ErrorCode::None);
    Bytes kept = Concat({Slice(data, 0, size_t(from * c.channels)), Slice(data, size_t(to * c.channels), data.size())});

    // Opened again: the same rate, its channels and length.
    Open(saved);
    EXPECT_EQ(Session.CurrentFormat.sampleRate, vocRate);
    EXPECT_EQ(TestDocument().WorkingRateInvalid, 0);
    EXPECT_EQ(Session.CurrentFormat.stereo + 1, c.channels);
    EXPECT_EQ(TestDocument().FileInfo.sampleCount, left);

    // sox. The program marks a stereo sound block by bit 7 of its pack byte, which sox takes
    // for an encoding it does not know, so sox reads the mono files only.
    if (SoxInstalled() && c.channels == 1) {
      double soxRate = ReadRate(Soxi("-r", saved));
      EXPECT_TRUE(SameExtendedConstant(soxRate, c.rate, c.channels)) << soxRate;
      EXPECT_EQ(SoxSamples(saved, 8, sources / "saved.raw"), kept);  // the length and every sample
    }

    // libsndfile reads the file as the program wrote it (its header version is one that
    // libsndfile takes): the block lengths, the terminator and the type 8 block's mode.
    SF_INFO info{};
    SNDFILE* sound = sf_open(saved.c_str(), SFM_READ, &info);
    ASSERT_NE(sound, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.frames, left);
    EXPECT_EQ(info.channels, c.channels);
    EXPECT_TRUE(SameExtendedConstant(info.samplerate, c.rate, c.channels)) << info.samplerate;
    sf_close(sound);
    FileDelete(saved);
  }
}

// Every mono 8-bit VOC file the program writes, in the plain layout (a file opened in that
// layout keeps it through its edits) and in the extended one (what a format change, a
// recording or a conversion gives), across the rates a VOC file takes: after a Delete and Save
// As, libsndfile reads it with its length, every sample, and a rate within what the time
// constant can tell.
TEST_F(VocSaveTest, LibsndfileReadsEveryMonoVocTheProgramWrites) {
  struct Case {
    bool extended;
    uint32_t rate;     // the extended layout's rate, or the rate a plain file's constant gives
    uint8_t plainTc;   // the plain file's time constant
  } cases[] = {
      {false, 3921, 1},    {false, 5000, 56},    {false, 8000, 131},   {false, 11025, 165},
      {false, 15873, 193}, {false, 22050, 211},  {false, 32000, 225},  {false, 44100, 233},
      {false, 48000, 235}, {true, 3907, 0},      {true, 5000, 0},      {true, 8000, 0},
      {true, 11025, 0},    {true, 16000, 0},     {true, 22050, 0},     {true, 32000, 0},
      {true, 44100, 0},    {true, 48000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.extended ? "extended " : "plain ") + std::to_string(c.rate) + " Hz");
    StartOver();
    const int32_t frames = 900;
    Bytes data = SamplePattern(size_t(frames), 5);
    std::string source = sources / (c.extended ? "take.wav" : "take.voc");
    if (c.extended) {
      WriteFileBytes(source, PcmWav(1, c.rate, 8, data));
    } else {
      Bytes b = VocFileHeaderBytes();  // a stored file: the header version the program once wrote
      AppendVocBlock(b, 1, Type1Body(c.plainTc, 0, data));
      b.push_back(0);
      WriteFileBytes(source, b);
    }
    Open(source);
    if (c.extended) {
      ASSERT_EQ(ChangeFileKind(FileKindVoc), ErrorCode::None);
    }
    ASSERT_EQ(Session.CurrentFormat.fileKind, FileKindVoc);
    ASSERT_EQ(TestDocument().WorkingVocExtended, c.extended ? 1 : 0);
    // The reader's period in the constant's steps (1 microsecond in the plain layout, 1/256
    // microsecond in the extended one) lies less than a step from the rate's own period.
    double unit = c.extended ? 256e6 : 1e6;
    auto withinConstant = [&](double read) { return std::fabs(std::round(unit / read) - unit / c.rate) < 1.0; };
    ASSERT_TRUE(withinConstant(Session.CurrentFormat.sampleRate)) << Session.CurrentFormat.sampleRate;
    ASSERT_EQ(TestDocument().WorkingRateInvalid, 0);
    ASSERT_EQ(TestDocument().FileInfo.sampleCount, frames);
    DeleteFrames(100, 300);
    std::string saved = home / "saved.voc";
    ASSERT_EQ(SaveWorkingFile(saved, {}), ErrorCode::None);
    Bytes kept = Concat({Slice(data, 0, 100), Slice(data, 300, data.size())});

    SF_INFO info{};
    SNDFILE* sound = sf_open(saved.c_str(), SFM_READ, &info);
    ASSERT_NE(sound, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.frames, int64_t(kept.size()));
    EXPECT_TRUE(withinConstant(info.samplerate)) << info.samplerate;
    std::vector<short> read(kept.size() + 1);
    EXPECT_EQ(sf_readf_short(sound, read.data(), sf_count_t(read.size())), sf_count_t(kept.size()));
    sf_close(sound);
    Bytes samples;
    for (size_t i = 0; i < kept.size(); ++i) samples.push_back(uint8_t((read[i] >> 8) + 128));
    EXPECT_EQ(samples, kept);
    FileDelete(saved);
  }
}

}  // namespace
