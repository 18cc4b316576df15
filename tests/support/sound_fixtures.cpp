/*
 * Builds WAV and VOC files in memory, runs the sound driver against files instead of a sound card,
 * and checks results with sox. The small builders nest: a body goes into a chunk or block, which
 * computes its length field, and the chunks go into a file. For driver tests, a DiskAudio must
 * exist before playing or recording; WaitForIdle then waits for the transfer, and DeliveredExactly
 * compares the bytes from Delivered with the expected sound.
 */
#include "support/sound_fixtures.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/sound/kpl.h"
#include "platform/sound/sdl_audio.h"

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

Bytes RiffChunk(const char* id, const Bytes& body) {
  Bytes out;
  AppendText(out, id);
  // The size field leaves out the pad byte: a 3-byte body is stored with size 3 but takes 12 bytes
  // in all, 8 of header, 3 of body and 1 of padding.
  AppendLE32(out, uint32_t(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2) out.push_back(0);
  return out;
}

Bytes WavFormatChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t extraBytes) {
  Bytes body;
  // Bits are rounded up to whole bytes per sample, so 12-bit stereo gives 2 * ((12 + 7) / 8) = 4
  // bytes per frame.
  uint16_t align = uint16_t(channels * ((bits + 7) / 8));
  AppendLE16(body, tag);
  AppendLE16(body, channels);
  AppendLE32(body, rate);
  AppendLE32(body, rate * align);
  AppendLE16(body, align);
  AppendLE16(body, bits);
  // extraBytes counts the 2-byte size word itself, so it must be 0 or at least 2. With 2 the word
  // says 0 and the body is 18 bytes long; with 0 the word is left out and the body is 16.
  if (extraBytes > 0) {
    AppendLE16(body, uint16_t(extraBytes - 2));
    body.resize(body.size() + extraBytes - 2, 0);
  }
  return RiffChunk("fmt ", body);
}

Bytes WavFile(std::initializer_list<Bytes> chunks) {
  Bytes body = Concat(chunks);
  Bytes out;
  AppendText(out, "RIFF");
  // The RIFF size covers the "WAVE" tag as well as the chunks, hence the 4.
  AppendLE32(out, uint32_t(body.size() + 4));
  AppendText(out, "WAVE");
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes PcmWav(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& data) {
  return WavFile({WavFormatChunk(1, channels, rate, bits), RiffChunk("data", data)});
}

Bytes ImaAdpcmWav(const Bytes& block) {
  Bytes fmt;
  AppendLE16(fmt, 0x11);
  AppendLE16(fmt, 1);
  AppendLE32(fmt, 8000);
  // The average byte rate: 8-byte blocks of 9 samples at 8000 samples a second come to 7111 bytes
  // a second.
  AppendLE32(fmt, 8000 * 8 / 9);
  AppendLE16(fmt, 8);  // block align
  AppendLE16(fmt, 4);
  AppendLE16(fmt, 2);  // extra format bytes
  AppendLE16(fmt, 9);  // samples per block
  Bytes fact;
  AppendLE32(fact, 9);
  return WavFile({RiffChunk("fmt ", fmt), RiffChunk("fact", fact), RiffChunk("data", block)});
}

Bytes ProgramMuLawWav(const Bytes& coded) {
  Bytes fact;
  AppendLE32(fact, 0);
  // The coded samples are appended after WavFile has computed its sizes, so neither the data size
  // (0) nor the RIFF size (50) counts them. The 58 bytes before them are 12 of RIFF header, 26 of
  // format chunk, 12 of fact chunk and 8 of data chunk header.
  return Concat({WavFile({WavFormatChunk(7, 2, 11025, 8, 2), RiffChunk("fact", fact), RiffChunk("data", {})}), coded});
}

Bytes VocHeader(uint16_t headerSize) {
  Bytes out;
  AppendText(out, "Creative Voice File");
  out.push_back(0x1A);
  AppendLE16(out, headerSize);
  AppendLE16(out, 0x0100);
  // The check word is the complement of the version plus 0x1234, in 16 bits: 0xFEFF + 0x1234 gives
  // 0x1133.
  AppendLE16(out, 0x1133);
  // A headerSize above 26 adds zero bytes before the first block, which lets a test check that a
  // reader follows the offset.
  out.resize(headerSize, 0);
  return out;
}

Bytes VocBlock(uint8_t type, const Bytes& body) {
  Bytes out{type};
  // The length leaves out the type byte and the length field itself, so a block takes 4 bytes more
  // than its body.
  AppendLE24(out, uint32_t(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes VocSoundBlock(uint8_t timeConstant, uint8_t pack, const Bytes& data) {
  // The time constant and pack byte belong to the body: 10 bytes of sound make a block length of
  // 12.
  return VocBlock(1, Concat({{timeConstant, pack}, data}));
}

Bytes VocExtendedBlock(uint16_t timeConstant, uint8_t pack, uint8_t mode) {
  Bytes body;
  AppendLE16(body, timeConstant);
  body.push_back(pack);
  body.push_back(mode);
  return VocBlock(8, body);
}

Bytes Ramp(size_t count, uint8_t first, uint8_t step) {
  Bytes out(count);
  for (size_t i = 0; i < count; ++i) out[i] = uint8_t(first + i * step);
  return out;
}

Bytes SquareFrames16(size_t frames, int channels, int16_t left, int16_t right) {
  Bytes out;
  for (size_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      // The sign flips on each odd frame: left 1000 gives 1000, -1000, 1000. Use peaks above
      // -32768, whose negative does not fit in 16 bits.
      int16_t v = int16_t((c == 0 ? left : right) * (i % 2 ? -1 : 1));
      out.push_back(uint8_t(uint16_t(v) & 0xFF));
      out.push_back(uint8_t(uint16_t(v) >> 8));
    }
  }
  return out;
}

DiskAudio::DiskAudio(const ScopedTempDir& dir) : output_(dir / "device-out.raw"), input_(dir / "device-in.raw") {
  // The variables have to be set before KplOpen so that SDL finds them when it starts its audio.
  // They stay set in the process after this object is destroyed.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
  setenv("SDL_DISKAUDIOFILEIN", input_.c_str(), 1);
  openResult_ = KplOpen(0);
}

DiskAudio::~DiskAudio() { KplClose(); }

Bytes DiskAudio::Delivered() const {
  kpl::WaitForClosedAudioDevices();
  return ReadFileBytes(output_);
}

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool WaitForIdle(int timeoutMs) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  DriverStatus status;
  // The comma expression polls afresh before each test of the activity. The deadline is looked at
  // only while the driver is active, so an idle driver gives true even with a timeout of 0.
  while (KplGetStatus(status), status.activity() >= kDriverActive) {
    if (std::chrono::steady_clock::now() > until) return false;
    SleepMs(5);
  }
  return true;
}

::testing::AssertionResult DeliveredExactly(const Bytes& output, const Bytes& expected, int frameBytes,
                                            uint8_t silence) {
  // Silence is skipped in whole frames, so a first frame that only begins with a silent byte is
  // not split. The expected sound must itself begin with a frame that is not silent, or that frame
  // is counted as lead. With 2-byte frames and silence 0x80, output 80 80 90 91 80 80 and expected
  // 90 91 give a lead of 2, a match at bytes 2 and 3, and a silent tail.
  size_t lead = 0;
  auto silentFrame = [&](size_t at) {
    for (int i = 0; i < frameBytes; ++i)
      if (output[at + size_t(i)] != silence) return false;
    return true;
  };
  while (lead + size_t(frameBytes) <= output.size() && silentFrame(lead)) lead += size_t(frameBytes);
  // This check comes first because the next loop reads output up to lead + expected.size().
  if (output.size() < lead + expected.size())
    return ::testing::AssertionFailure() << "output holds " << output.size() - lead << " bytes after "
                                         << lead << " bytes of silence, expected " << expected.size();
  for (size_t i = 0; i < expected.size(); ++i)
    if (output[lead + i] != expected[i])
      return ::testing::AssertionFailure() << "byte " << i << " of the sound is " << int(output[lead + i])
                                           << ", expected " << int(expected[i]);
  for (size_t i = lead + expected.size(); i < output.size(); ++i)
    if (output[i] != silence)
      return ::testing::AssertionFailure() << "byte " << i - lead - expected.size()
                                           << " after the sound is not silence: " << int(output[i]);
  return ::testing::AssertionSuccess();
}

namespace {

std::string FirstLineOf(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  char line[128] = {};
  // fgets returns null when the command prints nothing, which gives an empty string. At most 127
  // characters of the line are kept.
  std::string out = fgets(line, sizeof line, pipe) ? line : "";
  pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

}  // namespace

std::string Soxi(const char* option, const std::string& path) {
  // Error text is discarded, so a file that soxi rejects yields an empty answer instead of a
  // message.
  return FirstLineOf(std::string("soxi ") + option + " '" + path + "' 2>/dev/null");
}

Bytes SoxSamples(const std::string& path, int bits, const std::string& rawPath) {
  // Any bits value other than 8 selects 16-bit output.
  std::string encoding = bits == 8 ? "-e unsigned-integer -b 8" : "-e signed-integer -b 16 -L";
  std::string command = "sox -D '" + path + "' -t raw " + encoding + " '" + rawPath + "' 2>/dev/null";
  // A failed run returns here, so a rawPath file left by an earlier call is not taken for the
  // result.
  if (std::system(command.c_str()) != 0) return {};
  return ReadFileBytes(rawPath);
}

bool SoxInstalled() { return std::system("command -v soxi >/dev/null 2>&1") == 0; }

SoundFormat Format(int16_t kind, uint32_t rate, int16_t bits, int16_t stereo) {
  SoundFormat f;
  f.fileKind = kind;
  f.sampleRate = rate;
  f.bitsPerSample = bits;
  f.stereo = stereo;
  return f;
}
