// Files from other programs, end to end below the screen: a corpus of WAV and VOC layouts made
// by sox and byte by byte, and of what phones, recorders and videos carry made by ffmpeg (AAC,
// Opus, WMA, ALAC in their containers). Each must open (as it is, or through the import) with
// the right rate, channels, bits, sample count and duration; the copy must hold the source's
// samples (sox or ffmpeg decodes the source as the oracle); playing the working file must
// deliver them; and Cut plus Save As must give a file that sox and libsndfile read with the
// right length and format.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numeric>

#include "edit/open_sound_file.h"
#include "edit/save_file.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/sound/kpl.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "support/edit_fixture.h"
#include "support/error_code_print.h"
#include "support/sound_fixtures.h"
#include "support/test_document.h"
#include "ui/edit_commands.h"

namespace {

enum class Way { AsItIs, Import };
enum class Oracle { Sox, Ffmpeg };

struct CorpusCase {
  const char* name;
  const char* fileName;
  std::function<void(const std::string& path)> make;
  Way way;
  uint32_t rate;
  int channels, bits;
  int32_t frames;
  // How far a sample may lie from sox's decoding: 0 exact, 1 for float sources (sox rounds
  // twice), -1 not compared (a lossy encoding decoded by another decoder).
  int tolerance = 0;
  Bytes samples = {};  // the source's samples when sox does not read them (data size 0)
  Oracle oracle = Oracle::Sox;
  // What a lossy codec's frames add or lose at the end, as FFmpeg decodes them: AAC's last
  // frame of 1024 comes whole (its padding kept), WMA's last partial frame of 2048 is lost.
  int32_t extraFrames = 0;
  int32_t missingFrames = 0;
};

bool Shell(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

// A tone that does not start on silence (the device output is found by its first sound frame).
std::function<void(const std::string&)> Sox(const std::string& options, double seconds = 0.1) {
  return [options, seconds](const std::string& path) {
    char length[32];
    std::snprintf(length, sizeof length, "%.3f", seconds);
    ASSERT_TRUE(Shell("sox -n " + options + " '" + path + "' synth " + length + " sine 440 0 25 sine 660 0 25"))
        << options;
  };
}

// ffmpeg's encoding of 0.3 s of two cosines (which start at their peak), mono or stereo.
std::function<void(const std::string&)> Ffmpeg(uint32_t rate, int channels, const std::string& options) {
  return [=](const std::string& path) {
    std::string tone = channels == 1 ? "0.5*cos(2*PI*440*t)" : "0.5*cos(2*PI*440*t)|0.4*cos(2*PI*660*t)";
    ASSERT_TRUE(Shell("ffmpeg -v error -y -f lavfi -i 'aevalsrc=" + tone + ":s=" + std::to_string(rate) +
                      ":d=0.3' " + options + " '" + path + "'"))
        << options;
  };
}

bool FfmpegInstalled() { return Shell("command -v ffmpeg >/dev/null"); }

// The 16-bit samples ffmpeg decodes from a file; empty when it fails.
Bytes FfmpegSamples(const std::string& path, const std::string& rawPath) {
  if (!Shell("ffmpeg -v error -y -i '" + path + "' -f s16le -c:a pcm_s16le '" + rawPath + "'")) return {};
  return ReadFileBytes(rawPath);
}

std::function<void(const std::string&)> Written(Bytes bytes) {
  return [bytes](const std::string& path) { WriteFileBytes(path, bytes); };
}

// 16-bit stereo frames that never sit at silence.
Bytes Stereo16(size_t frames) {
  Bytes b;
  for (size_t i = 0; i < frames; ++i) {
    AppendLE16(b, uint16_t(int16_t(1000 + i * 97)));
    AppendLE16(b, uint16_t(int16_t(-2000 - i * 53)));
  }
  return b;
}

// WAVE_FORMAT_EXTENSIBLE around PCM.
Bytes ExtensibleFmt(uint16_t channels, uint32_t rate, uint16_t bits) {
  Bytes body;
  AppendLE16(body, 0xFFFE);
  AppendLE16(body, channels);
  AppendLE32(body, rate);
  AppendLE32(body, rate * channels * bits / 8);
  AppendLE16(body, uint16_t(channels * bits / 8));
  AppendLE16(body, bits);
  AppendLE16(body, 22);
  AppendLE16(body, bits);
  AppendLE32(body, channels == 2 ? 3 : 4);
  const uint8_t pcmGuid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
  body.insert(body.end(), pcmGuid, pcmGuid + 16);
  return RiffChunk("fmt ", body);
}

Bytes Rf64(const Bytes& fmt, const Bytes& data) {
  Bytes b;
  AppendText(b, "RF64");
  AppendLE32(b, 0xFFFFFFFF);
  AppendText(b, "WAVE");
  Bytes ds64;
  uint64_t riffSize = 4 + 36 + fmt.size() + 8 + data.size();
  for (uint64_t v : {riffSize, uint64_t(data.size()), uint64_t(data.size() / 4)}) {
    AppendLE32(ds64, uint32_t(v));
    AppendLE32(ds64, uint32_t(v >> 32));
  }
  AppendLE32(ds64, 0);
  Bytes chunk = RiffChunk("ds64", ds64);
  b.insert(b.end(), chunk.begin(), chunk.end());
  b.insert(b.end(), fmt.begin(), fmt.end());
  AppendText(b, "data");
  AppendLE32(b, 0xFFFFFFFF);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// A PCM WAV file whose header lengths are wrong in the given way.
Bytes WithLengths(Bytes file, uint32_t riffSize, uint32_t dataSize) {
  PutLE32(&file[4], riffSize);
  PutLE32(&file[40], dataSize);
  return file;
}

std::vector<CorpusCase> Corpus() {
  const Bytes s16 = Stereo16(800);
  const Bytes list = RiffChunk("LIST", Concat({{'I', 'N', 'F', 'O'}, RiffChunk("INAM", {'t', 'a', 'k', 'e', 0})}));
  const Bytes fmt16 = WavFormatChunk(1, 2, 8000, 16);
  const Bytes data16 = RiffChunk("data", s16);
  const Bytes odd8File = PcmWav(1, 8000, 8, SamplePattern(801, 3));  // odd data and its pad byte
  return {
      // Layouts the program takes as they are.
      {"8-bit mono PCM at 8000 Hz", "a.wav", Sox("-r 8000 -b 8 -c 1 -e unsigned"), Way::AsItIs, 8000, 1, 8, 800},
      {"16-bit stereo PCM at 44100 Hz", "a.wav", Sox("-r 44100 -b 16 -c 2"), Way::AsItIs, 44100, 2, 16, 4410},
      {"16-bit mono PCM at 192000 Hz", "a.wav", Sox("-r 192000 -b 16 -c 1"), Way::AsItIs, 192000, 1, 16, 19200},
      {"8-bit mono VOC at 48000 Hz (time constant 235)", "a.voc", Sox("-r 48000 -b 8 -c 1"), Way::AsItIs, 48000, 1, 8,
       4800},
      {"8-bit mono VOC at 8000 Hz", "a.voc", Sox("-r 8000 -b 8 -c 1"), Way::AsItIs, 8000, 1, 8, 800},
      {"odd 8-bit mono data with its pad byte", "a.wav", Written(odd8File), Way::AsItIs, 8000, 1, 8, 801},
      {"RIFF size wrong", "a.wav", Written(WithLengths(PcmWav(2, 8000, 16, s16), 7, uint32_t(s16.size()))),
       Way::AsItIs, 8000, 2, 16, 800},
      {"data size 0", "a.wav", Written(WithLengths(PcmWav(2, 8000, 16, s16), 0, 0)), Way::AsItIs, 8000, 2, 16, 800, 0,
       s16},
      {"data size 0xFFFFFFFF", "a.wav", Written(WithLengths(PcmWav(2, 8000, 16, s16), 0, 0xFFFFFFFF)), Way::AsItIs,
       8000, 2, 16, 800, 0, s16},
      {"file cut short inside its data", "a.wav", Written(Slice(PcmWav(2, 8000, 16, s16), 0, 44 + 400 * 4 + 3)),
       Way::AsItIs, 8000, 2, 16, 400, 0, Slice(s16, 0, 400 * 4)},
      // Imported: a copy in the program's own layout.
      {"LIST chunk before the data", "a.wav", Written(WavFile({fmt16, list, data16})), Way::Import, 8000, 2, 16, 800},
      {"LIST chunk after the data", "a.wav", Written(WavFile({fmt16, data16, list})), Way::Import, 8000, 2, 16, 800},
      {"bext chunk (Broadcast WAV)", "a.wav", Written(WavFile({RiffChunk("bext", Bytes(602, 0)), fmt16, data16})),
       Way::Import, 8000, 2, 16, 800},
      {"JUNK chunk", "a.wav", Written(WavFile({RiffChunk("JUNK", Bytes(28, 0)), fmt16, data16})), Way::Import, 8000, 2,
       16, 800},
      {"cue chunk", "a.wav", Written(WavFile({fmt16, RiffChunk("cue ", Concat({Bytes{1, 0, 0, 0}, Bytes(24, 0)})), data16})),
       Way::Import, 8000, 2, 16, 800},
      {"id3 chunk", "a.wav", Written(WavFile({fmt16, data16, RiffChunk("id3 ", Bytes(10, 0))})), Way::Import, 8000, 2,
       16, 800},
      {"fmt chunk of 18 bytes", "a.wav", Written(WavFile({WavFormatChunk(1, 2, 8000, 16, 2), data16})), Way::Import, 8000, 2, 16,
       800},
      {"bytes after the data chunk", "a.wav", Written(Concat({PcmWav(2, 8000, 16, s16), Bytes(6, 0x55)})), Way::Import,
       8000, 2, 16, 800},
      {"WAVE_FORMAT_EXTENSIBLE, 16-bit stereo", "a.wav", Written(WavFile({ExtensibleFmt(2, 8000, 16), data16})),
       Way::Import, 8000, 2, 16, 800},
      {"RF64", "a.wav", Written(Rf64(fmt16, s16)), Way::Import, 8000, 2, 16, 800},
      {"24-bit stereo at 48000 Hz", "a.wav", Sox("-r 48000 -b 24 -c 2"), Way::Import, 48000, 2, 16, 4800},
      {"32-bit integer mono", "a.wav", Sox("-r 22050 -b 32 -e signed -c 1"), Way::Import, 22050, 1, 16, 2205},
      {"32-bit float stereo", "a.wav", Sox("-r 44100 -b 32 -e floating-point -c 2"), Way::Import, 44100, 2, 16, 4410, 1},
      {"64-bit float mono", "a.wav", Sox("-r 8000 -b 64 -e floating-point -c 1"), Way::Import, 8000, 1, 16, 800, 1},
      {"16-bit mono VOC (block type 9)", "a.voc", Sox("-r 11025 -b 16 -c 1"), Way::Import, 11025, 1, 16, 1103},
      // Other containers: FLAC holds its PCM compressed, AIFF big-endian, CAF and Wave64 as WAV does.
      {"16-bit stereo FLAC", "a.flac", Sox("-r 44100 -b 16 -c 2"), Way::Import, 44100, 2, 16, 4410},
      {"24-bit mono FLAC", "a.flac", Sox("-r 48000 -b 24 -c 1"), Way::Import, 48000, 1, 16, 4800},
      {"24-bit stereo AIFF", "a.aiff", Sox("-r 48000 -b 24 -c 2"), Way::Import, 48000, 2, 16, 4800},
      {"24-bit stereo CAF", "a.caf", Sox("-r 44100 -b 24 -c 2"), Way::Import, 44100, 2, 16, 4410},
      {"32-bit mono Wave64", "a.w64", Sox("-r 22050 -b 32 -e signed -c 1"), Way::Import, 22050, 1, 16, 2205},
      {"8-bit PCM extensible stays 8-bit", "a.wav", Written(WavFile({ExtensibleFmt(1, 8000, 8),
                                                                     RiffChunk("data", SamplePattern(800, 9))})),
       Way::Import, 8000, 1, 8, 800},
      {"MS ADPCM (a kind the player does not decode)", "a.wav", Sox("-r 8000 -e ms-adpcm -c 1"), Way::Import, 8000, 1,
       16, 0, -1},
  };
}

// What libsndfile does not read, through FFmpeg. 0.3 s: 13230 frames at 44100 Hz, 14400 at
// 48000 Hz. Lossy codecs decode to floats, which ffmpeg rounds half to even and the import
// half up: within 1.
std::vector<CorpusCase> FfmpegCorpus() {
  auto lossy = [](CorpusCase c, int32_t extra, int32_t missing) {
    c.oracle = Oracle::Ffmpeg;
    c.tolerance = 1;
    c.extraFrames = extra;
    c.missingFrames = missing;
    return c;
  };
  CorpusCase alac16{"16-bit ALAC in an M4A file", "a.m4a", Ffmpeg(44100, 2, "-c:a alac -sample_fmt s16p"),
                    Way::Import, 44100, 2, 16, 13230};
  alac16.oracle = Oracle::Ffmpeg;
  CorpusCase alac24{"24-bit ALAC in an M4A file (ffmpeg truncates to 16 bits, the import rounds)", "a.m4a",
                    Ffmpeg(44100, 2, "-c:a alac -sample_fmt s32p"), Way::Import, 44100, 2, 16, 13230, 1};
  alac24.oracle = Oracle::Ffmpeg;
  // A 1-bit codec whose decoder delivers 8-bit values: not 8-bit PCM, so the copy is 16-bit as
  // the import question says.
  CorpusCase dfpwm{"DFPWM (1 bit a sample) in a WAV file", "a.wav", Ffmpeg(48000, 1, "-c:a dfpwm"), Way::Import,
                   48000, 1, 16, 14400};
  dfpwm.oracle = Oracle::Ffmpeg;
  return {
      lossy({"AAC in an M4A file", "a.m4a", Ffmpeg(44100, 2, "-c:a aac"), Way::Import, 44100, 2, 16, 13230}, 1023, 0),
      lossy({"AAC in an MP4 file with a video stream", "a.mp4",
             Ffmpeg(48000, 1, "-f lavfi -i color=c=black:s=32x32:d=0.3 -c:a aac -c:v mpeg4"), Way::Import, 48000, 1,
             16, 14400},
            1023, 0),
      lossy({"Opus in a WebM file", "a.webm", Ffmpeg(48000, 2, "-c:a libopus"), Way::Import, 48000, 2, 16, 14400}, 0,
            0),
      lossy({"Opus in a Matroska file", "a.mkv", Ffmpeg(48000, 1, "-c:a libopus"), Way::Import, 48000, 1, 16, 14400},
            0, 0),
      lossy({"WMA 2", "a.wma", Ffmpeg(44100, 2, "-c:a wmav2"), Way::Import, 44100, 2, 16, 13230}, 0, 2047),
      alac16,
      alac24,
      dfpwm,
  };
}

class ImportCorpusTest : public EditTest {
 protected:
  // Opens the file answering yes to every conversion; true when the import was asked.
  bool Open(const std::string& path) {
    bool importAsked = false;
    OpenQuestions q;
    q.multiChunk = [](int, bool) { return int(MultiChunkConvert); };
    q.import = [&](const ImportSource&, ImportChoice&) {
      importAsked = true;
      return true;
    };
    q.refuse = [](ImportCheck, const ImportSource&) { ADD_FAILURE() << "refused"; };
    OpenSoundFileWith(path, q);
    return importAsked;
  }

  // What the device received while the whole working file played.
  Bytes Played() {
    EXPECT_EQ(KplSetupPlay(MakePlayRequest(TestDocument().WorkingFilePath, 0, 0), Session.CurrentFormat), KplOk);
    EXPECT_EQ(KplStart(), KplOk);
    EXPECT_TRUE(WaitForIdle());
    KplStop();
    Bytes out = audio->Delivered();
    WriteFileBytes(audio->OutputPath(), {});
    return out;
  }

  void SetUp() override {
    EditTest::SetUp();
    audio = std::make_unique<DiskAudio>(output);
  }
  void TearDown() override {
    audio.reset();
    EditTest::TearDown();
  }

  ScopedTempDir sources;
  ScopedTempDir output;
  std::unique_ptr<DiskAudio> audio;
};

::testing::AssertionResult Near(const Bytes& got, const Bytes& want, int bits, int tolerance) {
  if (got.size() != want.size()) return ::testing::AssertionFailure() << got.size() << " bytes, expected " << want.size();
  for (size_t i = 0; i < got.size(); i += size_t(bits / 8)) {
    int a = bits == 8 ? got[i] : int16_t(GetLE16(&got[i]));
    int b = bits == 8 ? want[i] : int16_t(GetLE16(&want[i]));
    if (std::abs(a - b) > tolerance) return ::testing::AssertionFailure() << "sample " << i << ": " << a << " vs " << b;
  }
  return ::testing::AssertionSuccess();
}

// True when a reader's VOC rate lies within what the file's time constant can tell of rate: the
// reader's period, as a whole number of the constant's steps (1 microsecond for the 8-bit
// constant of a plain file, 1/256 microsecond for both channels for the 16-bit one of the
// extended layout), is less than one step from rate's exact period.
bool WithinTimeConstant(double read, uint32_t rate, int channels, bool extended) {
  if (read <= 0) return false;
  double unit = extended ? 256e6 / channels : 1e6;
  return std::fabs(std::round(unit / read) - unit / rate) < 1.0;
}

TEST_F(ImportCorpusTest, EveryLayoutOpensPlaysAndSavesWithItsOwnFormat) {
  std::vector<CorpusCase> corpus = Corpus();
  if (FfmpegInstalled()) {
    for (CorpusCase& c : FfmpegCorpus()) corpus.push_back(c);
  } else {
    std::printf("ffmpeg is not installed: the files of the FFmpeg corpus are not made\n");
  }
  for (const CorpusCase& c : corpus) {
    SCOPED_TRACE(c.name);
    StartOver();
    audio.reset();
    audio = std::make_unique<DiskAudio>(output);
    ASSERT_EQ(audio->openResult(), KplOk);
    std::string source = sources / c.fileName;
    c.make(source);
    Bytes original = ReadFileBytes(source);
    Bytes expected = !c.samples.empty()          ? c.samples
                     : c.oracle == Oracle::Sox ? SoxSamples(source, c.bits, sources / "oracle.raw")
                                               : FfmpegSamples(source, sources / "oracle.raw");

    bool imported = Open(source);
    EXPECT_EQ(imported, c.way == Way::Import);
    ASSERT_FALSE(TestDocument().WorkingFilePath.empty());
    EXPECT_EQ(TestDocument().WorkingFilePath == source, c.way == Way::AsItIs);
    EXPECT_EQ(TestDocument().DisplayName, source);
    EXPECT_EQ(Session.CurrentFormat.sampleRate, c.rate);
    EXPECT_EQ(Session.CurrentFormat.stereo + 1, c.channels);
    EXPECT_EQ(Session.CurrentFormat.bitsPerSample, c.bits);
    int32_t frames = c.frames != 0 ? c.frames : int32_t(expected.size() / size_t(c.channels * c.bits / 8));
    EXPECT_GE(TestDocument().FileInfo.sampleCount, frames - c.missingFrames);
    EXPECT_LE(TestDocument().FileInfo.sampleCount, frames + c.extraFrames);
    frames = TestDocument().FileInfo.sampleCount;
    long hundredths = std::lround(frames * 100.0 / c.rate);
    EXPECT_EQ(long(TestDocument().FileInfo.seconds) * 100 + TestDocument().FileInfo.hundredths, hundredths);
    if (c.tolerance >= 0) {
      size_t start = size_t(WorkingDataStart());
      Bytes held = Slice(ReadFileBytes(TestDocument().WorkingFilePath), start, start + expected.size());
      EXPECT_TRUE(Near(held, expected, c.bits, c.tolerance));
    }

    // Playback of the working file: the source's samples (8- and 16-bit sources exactly).
    int frameBytes = c.channels * c.bits / 8;
    Bytes working = ReadFileBytes(TestDocument().WorkingFilePath);
    Bytes workingSamples = Slice(working, size_t(WorkingDataStart()),
                                 size_t(WorkingDataStart()) + size_t(frames) * size_t(frameBytes));
    // (Frames of silence at the start cannot be told from the device's own.)
    Bytes heard = workingSamples;
    uint8_t silence = c.bits == 8 ? 0x80 : 0;
    while (heard.size() >= size_t(frameBytes) &&
           std::all_of(heard.begin(), heard.begin() + frameBytes, [&](uint8_t b) { return b == silence; })) {
      heard.erase(heard.begin(), heard.begin() + frameBytes);
    }
    EXPECT_TRUE(DeliveredExactly(Played(), heard, frameBytes, silence));

    // Cut a quarter out of the middle, then Save As: sox and libsndfile read the result.
    int32_t from = frames / 4, to = frames / 2;
    Select(from, to);
    ASSERT_TRUE(Cut());
    RefreshCount();
    // Saved under the working file's own kind (an imported VOC file is a WAV copy).
    bool voc = Session.CurrentFormat.fileKind == FileKindVoc;
    std::string saved = home / (voc ? "saved.voc" : "saved.wav");
    ASSERT_EQ(SaveWorkingFile(saved, {}), ErrorCode::None);
    int32_t left = frames - (to - from);
    EXPECT_EQ(Soxi("-c", saved), std::to_string(c.channels));
    EXPECT_EQ(Soxi("-b", saved), std::to_string(c.bits));
    if (voc) {
      // sox reads a VOC rate from the time constant by its own rule (235 gives 47619 Hz), so the
      // rate is right to within what the constant can tell; the length is known only by decoding
      // (below).
      double soxRate = std::atof(Soxi("-r", saved).c_str());
      EXPECT_TRUE(WithinTimeConstant(soxRate, c.rate, c.channels, TestDocument().WorkingVocExtended != 0)) << soxRate;
    } else {
      EXPECT_EQ(Soxi("-r", saved), std::to_string(c.rate));
      EXPECT_EQ(Soxi("-s", saved), std::to_string(left));
    }
    // libsndfile reads the saved file too (the VOC files of the corpus are mono: libsndfile
    // does not know the program's stereo mark).
    SF_INFO info{};
    SNDFILE* sound = sf_open(saved.c_str(), SFM_READ, &info);
    ASSERT_NE(sound, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.frames, left);
    EXPECT_EQ(info.channels, c.channels);
    if (voc) {
      EXPECT_TRUE(WithinTimeConstant(info.samplerate, c.rate, c.channels, TestDocument().WorkingVocExtended != 0))
          << info.samplerate;
    } else {
      EXPECT_EQ(info.samplerate, int(c.rate));
      EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, c.bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    }
    sf_close(sound);
    Bytes kept = Concat({Slice(workingSamples, 0, size_t(from * frameBytes)),
                         Slice(workingSamples, size_t(to * frameBytes), workingSamples.size())});
    EXPECT_EQ(SoxSamples(saved, c.bits, sources / "saved.raw"), kept);
    // Opened again, the saved file has the rate, format and length it should: no edit or save
    // changed its speed.
    EXPECT_FALSE(Open(saved));
    EXPECT_EQ(Session.CurrentFormat.sampleRate, c.rate);
    EXPECT_EQ(Session.CurrentFormat.bitsPerSample, c.bits);
    EXPECT_EQ(Session.CurrentFormat.stereo + 1, c.channels);
    EXPECT_EQ(TestDocument().FileInfo.sampleCount, left);
    // The user's file is as it was.
    EXPECT_EQ(ReadFileBytes(source), original);
    FileDelete(saved);
  }
}

// The sample count of a WAV file's "fact" chunk; -1 when it has none.
int64_t FactCount(const Bytes& file) {
  for (size_t at = 12; at + 12 <= file.size();) {
    uint32_t size = GetLE32(&file[at + 4]);
    if (std::equal(file.begin() + long(at), file.begin() + long(at) + 4, "fact")) return GetLE32(&file[at + 8]);
    at += 8 + size + (size & 1);
  }
  return -1;
}

// IMA ADPCM WAV files from sox and ffmpeg (without a LIST chunk, so that they open as they
// are): # Samples is the count of their "fact" chunk, not what the size of their last, padded
// block would make of it. sox states the frames it encoded (0.5 s: 4000 at 8000 Hz, 5512 at
// 11025 Hz); ffmpeg counts its last block whole.
TEST_F(ImportCorpusTest, ImaAdpcmOpenedAsItIsShowsTheFactCount) {
  if (!SoxInstalled() || !Shell("command -v ffmpeg >/dev/null")) GTEST_SKIP() << "sox and ffmpeg are needed";
  struct Case { const char* what; std::string command; int64_t soxFrames; } cases[] = {
      {"sox, mono", "sox -n -r 8000 -c 1 -e ima-adpcm '%s' synth 0.5 sine 440", 4000},
      {"sox, stereo", "sox -n -r 11025 -c 2 -e ima-adpcm '%s' synth 0.5 sine 440", 5512},
      {"ffmpeg, mono", "ffmpeg -v error -y -f lavfi -i sine=440:d=0.5:sample_rate=8000 -fflags +bitexact "
                       "-c:a adpcm_ima_wav '%s'", -1},
      {"ffmpeg, stereo", "ffmpeg -v error -y -f lavfi -i sine=440:d=0.5:sample_rate=11025 -ac 2 -fflags +bitexact "
                         "-c:a adpcm_ima_wav '%s'", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartOver();
    std::string path = sources / "ima.wav";
    char command[512];
    std::snprintf(command, sizeof command, c.command.c_str(), path.c_str());
    ASSERT_TRUE(Shell(command));
    int64_t fact = FactCount(ReadFileBytes(path));
    ASSERT_GT(fact, 0);
    if (c.soxFrames >= 0) {
      EXPECT_EQ(fact, c.soxFrames);
    }
    EXPECT_FALSE(Open(path));  // no conversion asked: the file plays as it is
    EXPECT_EQ(TestDocument().WorkingFilePath, path);
    EXPECT_EQ(Session.CurrentFormat.compression, CompressionDviAdpcm);
    EXPECT_EQ(TestDocument().FileInfo.sampleCount, fact);
  }
}

// A WAV file whose data chunk is empty and followed by a LIST chunk holds no sound: it opens
// (through the import, for the LIST chunk) with 0 samples, and nothing of the LIST chunk plays.
TEST_F(ImportCorpusTest, AnEmptyDataChunkFollowedByAListChunkHoldsNoSamples) {
  for (int bits : {8, 16}) {
    SCOPED_TRACE(bits);
    StartOver();
    const Bytes list = RiffChunk("LIST", Concat({{'I', 'N', 'F', 'O'}, RiffChunk("INAM", {'t', 'a', 'k', 'e', 0})}));
    std::string path = sources / "empty.wav";
    WriteFileBytes(path, WavFile({WavFormatChunk(1, 1, 8000, uint16_t(bits)), RiffChunk("data", {}), list}));
    Open(path);
    ASSERT_FALSE(TestDocument().WorkingFilePath.empty());
    EXPECT_EQ(Session.CurrentFormat.sampleRate, 8000u);
    EXPECT_EQ(Session.CurrentFormat.bitsPerSample, bits);
    EXPECT_EQ(TestDocument().FileInfo.sampleCount, 0);
    EXPECT_EQ(TestDocument().FileInfo.seconds * 100 + TestDocument().FileInfo.hundredths, 0u);
    EXPECT_TRUE(DeliveredExactly(Played(), {}, bits / 8, bits == 8 ? 0x80 : 0));
  }
}

// --- More than two channels ------------------------------------------------------------

// Frames of n channels of 16-bit samples: channel c of frame f is a value of its own, at most a
// fifth of full scale, so that no mix clips.
std::vector<std::vector<int>> ChannelFrames(int channels, int frames) {
  std::vector<std::vector<int>> v(size_t(frames), std::vector<int>(size_t(channels), 0));
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) v[size_t(f)][size_t(c)] = ((f * 131 + c * 977) % 12001) - 6000 + c;
  }
  return v;
}

Bytes Interleaved16(const std::vector<std::vector<int>>& frames) {
  Bytes b;
  for (const auto& frame : frames) {
    for (int v : frame) AppendLE16(b, uint16_t(int16_t(v)));
  }
  return b;
}

int RoundedHalfUp(double v) { return int(std::floor(v + 0.5)); }

// The standard fold-down, worked out here from its definition: front left and right at full
// level, the centre and the surrounds at -3 dB into their side, LFE left out, then scaled so
// that the louder side's coefficients add up to 1. Mono averages the two sides.
struct Fold {
  std::vector<double> left, right;
};

Fold FoldFor(const std::vector<char>& roles) {
  const double k = std::sqrt(0.5);
  Fold f;
  for (char r : roles) {
    f.left.push_back(r == 'L' ? 1.0 : r == 'C' ? k : r == 'l' ? k : 0.0);
    f.right.push_back(r == 'R' ? 1.0 : r == 'C' ? k : r == 'r' ? k : 0.0);
  }
  double sum = std::max(std::accumulate(f.left.begin(), f.left.end(), 0.0),
                        std::accumulate(f.right.begin(), f.right.end(), 0.0));
  for (double& v : f.left) v /= sum;
  for (double& v : f.right) v /= sum;
  return f;
}

// The samples of the copy, frame by frame, as 16-bit values.
std::vector<int> CopySamples(const std::string& path) {
  Bytes b = ReadFileBytes(path);
  std::vector<int> v;
  for (size_t i = 44; i + 1 < b.size(); i += 2) v.push_back(int16_t(GetLE16(&b[i])));
  return v;
}

::testing::AssertionResult Within(const std::vector<int>& got, const std::vector<int>& want, int tolerance) {
  if (got.size() != want.size()) return ::testing::AssertionFailure() << got.size() << " samples, expected " << want.size();
  for (size_t i = 0; i < got.size(); ++i) {
    if (std::abs(got[i] - want[i]) > tolerance) {
      return ::testing::AssertionFailure() << "sample " << i << ": " << got[i] << ", expected " << want[i];
    }
  }
  return ::testing::AssertionSuccess();
}

// A 6-channel WAV file (5.1 in the usual order: L R C LFE Ls Rs) and a 4-channel FLAC file
// (quad: L R Ls Rs), opened by each choice: the stereo and the mono mix-downs, and two channels
// by number, left and right as chosen. The 16-bit channels taken are copied exactly; a mix is
// the fold-down rounded to nearest (within 1 of this test's own double arithmetic).
TEST_F(ImportCorpusTest, MoreThanTwoChannelsOpenByEachChoiceWithTheirSamples) {
  struct Source {
    const char* what;
    const char* fileName;
    std::vector<char> roles;  // L R C (centre) F (LFE) l r (the surrounds of each side)
  } sources_[] = {
      {"a 6-channel WAV file", "six.wav", {'L', 'R', 'C', 'F', 'l', 'r'}},
      {"a 4-channel FLAC file", "four.flac", {'L', 'R', 'l', 'r'}},
  };
  const int frames = 3000;
  for (const Source& src : sources_) {
    const int channels = int(src.roles.size());
    std::vector<std::vector<int>> data = ChannelFrames(channels, frames);
    std::string path = sources / src.fileName;
    if (std::string(src.fileName).ends_with(".wav")) {
      WriteFileBytes(path, WavFile({WavFormatChunk(1, uint16_t(channels), 32000, 16), RiffChunk("data", Interleaved16(data))}));
    } else {
      SF_INFO info{};
      info.samplerate = 32000;
      info.channels = channels;
      info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
      SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
      ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
      std::vector<short> samples;
      for (const auto& frame : data) samples.insert(samples.end(), frame.begin(), frame.end());
      ASSERT_EQ(sf_writef_short(out, samples.data(), frames), frames);
      sf_close(out);
    }
    Bytes original = ReadFileBytes(path);
    Fold fold = FoldFor(src.roles);
    struct Take {
      const char* what;
      ChannelTake take;
      int first, second;
    } takes[] = {
        {"stereo mix", ChannelTake::StereoMix, 0, 1},
        {"mono mix", ChannelTake::MonoMix, 0, 1},
        {"channels 3 and 1", ChannelTake::TwoChannels, 2, 0},
        {"the last two channels", ChannelTake::TwoChannels, channels - 2, channels - 1},
    };
    for (const Take& t : takes) {
      SCOPED_TRACE(std::string(src.what) + ", " + t.what);
      StartOver();
      OpenQuestions q;
      q.multiChunk = [](int, bool) { return int(MultiChunkDoNotLoad); };
      int offered = 0;
      q.import = [&](const ImportSource& s, ImportChoice& choice) {
        offered = s.streams.at(0).channels;
        choice.take = t.take;
        choice.first = t.first;
        choice.second = t.second;
        return true;
      };
      q.refuse = [](ImportCheck, const ImportSource&) { ADD_FAILURE() << "refused"; };
      ASSERT_EQ(OpenSoundFileWith(path, q), ErrorCode::None);
      EXPECT_EQ(offered, channels);
      ASSERT_NE(TestDocument().WorkingFilePath, path);
      int outChannels = t.take == ChannelTake::MonoMix ? 1 : 2;
      EXPECT_EQ(Session.CurrentFormat.stereo + 1, outChannels);
      EXPECT_EQ(Session.CurrentFormat.bitsPerSample, 16);
      EXPECT_EQ(Session.CurrentFormat.sampleRate, 32000u);
      EXPECT_EQ(TestDocument().FileInfo.sampleCount, frames);
      std::vector<int> want;
      for (const auto& frame : data) {
        double l = 0, r = 0;
        for (int c = 0; c < channels; ++c) {
          l += fold.left[size_t(c)] * frame[size_t(c)];
          r += fold.right[size_t(c)] * frame[size_t(c)];
        }
        if (t.take == ChannelTake::StereoMix) {
          want.push_back(RoundedHalfUp(l));
          want.push_back(RoundedHalfUp(r));
        } else if (t.take == ChannelTake::MonoMix) {
          want.push_back(RoundedHalfUp((l + r) / 2));
        } else {
          want.push_back(frame[size_t(t.first)]);
          want.push_back(frame[size_t(t.second)]);
        }
      }
      EXPECT_TRUE(Within(CopySamples(TestDocument().WorkingFilePath), want, t.take == ChannelTake::TwoChannels ? 0 : 1));
      EXPECT_EQ(ReadFileBytes(path), original);
    }
  }
}

// A video file with two audio streams (mono AAC, then stereo Opus): the import question is asked
// with both, and the stream chosen is the one converted.
TEST_F(ImportCorpusTest, OfSeveralAudioStreamsTheChosenOneIsConverted) {
  if (!FfmpegInstalled()) GTEST_SKIP() << "ffmpeg is needed to make the file";
  std::string path = sources / "two.mkv";
  ASSERT_TRUE(Shell("ffmpeg -v error -y -f lavfi -i 'aevalsrc=0.5*cos(2*PI*440*t):s=44100:d=0.2' -f lavfi -i "
                    "'aevalsrc=0.3*cos(2*PI*330*t)|0.2*cos(2*PI*550*t):s=48000:d=0.2' -f lavfi -i "
                    "color=c=black:s=32x32:d=0.2 -map 2 -map 0 -map 1 -c:v mpeg4 -c:a:0 aac -c:a:1 libopus '" +
                    path + "'"));
  for (size_t chosen : {0u, 1u}) {
    SCOPED_TRACE(chosen);
    StartOver();
    std::vector<SourceStream> offered;
    SourceExtras extras;
    OpenQuestions q;
    q.multiChunk = [](int, bool) { return int(MultiChunkDoNotLoad); };
    q.import = [&](const ImportSource& s, ImportChoice& choice) {
      offered = s.streams;
      extras = s.extras;
      choice.stream = chosen;
      return true;
    };
    q.refuse = [](ImportCheck, const ImportSource&) { ADD_FAILURE() << "refused"; };
    ASSERT_EQ(OpenSoundFileWith(path, q), ErrorCode::None);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0].codec, "AAC");
    EXPECT_EQ(offered[0].channels, 1);
    EXPECT_EQ(offered[0].sampleRate, 44100u);
    EXPECT_EQ(offered[1].codec, "Opus");
    EXPECT_EQ(offered[1].channels, 2);
    EXPECT_EQ(offered[1].sampleRate, 48000u);
    EXPECT_TRUE(extras.video);
    EXPECT_EQ(Session.CurrentFormat.stereo, chosen == 0 ? 0 : 1);
    EXPECT_EQ(Session.CurrentFormat.sampleRate, chosen == 0 ? 44100u : 48000u);
    // 0.2 s. Matroska does not mark AAC's priming, so FFmpeg gives the encoder's 1024 frames of
    // it at the start, and the last frame padded.
    int32_t frames = chosen == 0 ? 8820 : 9600;
    EXPECT_GE(TestDocument().FileInfo.sampleCount, frames);
    EXPECT_LE(TestDocument().FileInfo.sampleCount, frames + (chosen == 0 ? 1024 + 1023 : 0));
    EXPECT_EQ(TestDocument().ConvertedFrom.choice.stream, chosen);
  }
}

}  // namespace
