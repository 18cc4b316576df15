#pragma once
// Sound files built byte by byte, and the SDL "disk" audio back end for driver tests: the
// device output goes to a file, the device input comes from one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/layouts/sound_format.h"
#include "support/test_files.h"

Bytes Concat(std::initializer_list<Bytes> parts);

// RIFF pieces: a chunk (padded to an even size), a "fmt " chunk, a whole file of chunks.
Bytes RiffChunk(const char* id, const Bytes& body);
// A format record with the kind, rate, bits and stereo flag set (the rest zero).
SoundFormat Format(int16_t kind, uint32_t rate, int16_t bits, int16_t stereo);
Bytes WavFormatChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t extraBytes = 0);
Bytes WavFile(std::initializer_list<Bytes> chunks);
// The program's own 44-byte PCM layout with the data behind it (and its pad byte when the data
// is of odd length); the one builder of plain PCM WAV files for every test.
Bytes PcmWav(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& data);

// One IMA ADPCM block of 8 bytes (a 4-byte header, then 8 nibbles: 9 samples), 8000 Hz mono.
Bytes ImaAdpcmWav(const Bytes& block);
// The program's own 58-byte mu-law layout, stereo 11025 Hz: data size 0, the samples running
// to the end of the file.
Bytes ProgramMuLawWav(const Bytes& coded);

// VOC pieces: the 26-byte file header, a block, a type 1 sound block, a type 8 block.
Bytes VocHeader(uint16_t headerSize = 26);
Bytes VocBlock(uint8_t type, const Bytes& body);
Bytes VocSoundBlock(uint8_t timeConstant, uint8_t pack, const Bytes& data);
Bytes VocExtendedBlock(uint16_t timeConstant, uint8_t pack, uint8_t mode);
inline const Bytes kVocTerminator = {0};

// sox as the oracle. What soxi says about a file (-r rate, -c channels, -b bits, -s samples);
// empty when sox cannot read it.
std::string Soxi(const char* option, const std::string& path);
// The samples sox decodes from a file, as the program's working files hold them: 8-bit
// unsigned or 16-bit signed little-endian, without dither; empty when sox fails.
Bytes SoxSamples(const std::string& path, int bits, const std::string& rawPath);
bool SoxInstalled();

// A ramp of count bytes starting at first (wrapping at 256).
Bytes Ramp(size_t count, uint8_t first, uint8_t step = 1);
// 16-bit frames of a square wave at the highest rate: left and right (the second channel, when
// channels is 2) in the first frame, their negatives in the next, and so on. Its peak per
// channel is |left| and |right|.
Bytes SquareFrames16(size_t frames, int channels, int16_t left, int16_t right = 0);

// Opens the driver on SDL's disk back end with the output and input files in dir; closes it
// when destroyed.
class DiskAudio {
 public:
  explicit DiskAudio(const ScopedTempDir& dir);
  ~DiskAudio();
  DiskAudio(const DiskAudio&) = delete;
  DiskAudio& operator=(const DiskAudio&) = delete;
  const std::string& OutputPath() const { return output_; }
  // What the device received, once every closed device has written its output out.
  Bytes Delivered() const;
  const std::string& InputPath() const { return input_; }
  int16_t openResult() const { return openResult_; }

 private:
  std::string output_;
  std::string input_;
  int16_t openResult_;
};

// Polls the driver until its activity byte is below 4; false when that takes longer than
// timeoutMs (a hung transfer, not a speed check).
bool WaitForIdle(int timeoutMs = 20000);
void SleepMs(int ms);

// True when output is some whole frames of silence, then exactly expected, then silence only.
::testing::AssertionResult DeliveredExactly(const Bytes& output, const Bytes& expected, int frameBytes,
                                            uint8_t silence);
