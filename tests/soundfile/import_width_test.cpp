// The width of an imported copy: 8-bit PCM keeps its 8 bits and its exact samples (unsigned,
// as the program's WAV files hold them) when the channels are taken as they are; a mix-down,
// and every wider source, gives 16 bits.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/bytes.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/import.h"
#include "support/edit_fixture.h"
#include "support/error_code_print.h"
#include "support/test_document.h"

namespace {

// A big-endian AIFF file of signed samples (8 or 16 bits) at 8000 Hz.
Bytes AiffFile(uint16_t channels, uint16_t bits, const Bytes& bigEndianSamples) {
  auto be16 = [](Bytes& b, uint16_t v) { b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)}); };
  auto be32 = [&](Bytes& b, uint32_t v) { be16(b, uint16_t(v >> 16)), be16(b, uint16_t(v)); };
  Bytes comm;
  be16(comm, channels);
  be32(comm, uint32_t(bigEndianSamples.size() / (channels * bits / 8)));
  be16(comm, bits);
  // 8000 as an 80-bit extended number: 2^12 * 1.953125, the mantissa's top bit the integer one.
  comm.insert(comm.end(), {0x40, 0x0B, 0xFA, 0, 0, 0, 0, 0, 0, 0});
  Bytes ssnd(8, 0);  // offset and block size 0
  ssnd.insert(ssnd.end(), bigEndianSamples.begin(), bigEndianSamples.end());
  Bytes body;
  AppendText(body, "AIFF");
  for (auto [id, chunk] : {std::pair{"COMM", &comm}, std::pair{"SSND", &ssnd}}) {
    AppendText(body, id);
    be32(body, uint32_t(chunk->size()));
    body.insert(body.end(), chunk->begin(), chunk->end());
  }
  Bytes file;
  AppendText(file, "FORM");
  be32(file, uint32_t(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// A WAV file the program does not take as it is (a LIST chunk before the data).
Bytes WavWithList(uint16_t channels, uint16_t bits, const Bytes& samples) {
  return WavFile({WavFormatChunk(1, channels, 8000, bits), RiffChunk("LIST", Bytes{'I', 'N', 'F', 'O'}),
                  RiffChunk("data", samples)});
}

Bytes Flipped(Bytes bytes) {  // signed 8-bit samples as unsigned ones
  for (uint8_t& b : bytes) b ^= 0x80;
  return bytes;
}

class ImportWidthTest : public EditEngineTest {};

TEST_F(ImportWidthTest, EightBitSamplesStayEightBitUnlessMixedDown) {
  const Bytes ramp = Ramp(300, 7, 13);          // 8-bit samples of every kind of value
  const Bytes threeChannels = Ramp(300, 0x21);  // 100 frames of 3 channels
  Bytes thirdAndFirst;                          // what TwoChannels takes of them
  for (size_t i = 0; i < threeChannels.size(); i += 3) {
    thirdAndFirst.insert(thirdAndFirst.end(), {threeChannels[i + 2], threeChannels[i]});
  }
  struct Case {
    const char* name;
    const char* fileName;
    Bytes file;
    ImportChoice choice;
    uint16_t channels;  // of the copy
    uint16_t bits;
    Bytes samples;  // the copy's samples
  } cases[] = {
      {"unsigned 8-bit WAV", "a.wav", WavWithList(1, 8, ramp), {}, 1, 8, ramp},
      {"unsigned 8-bit stereo WAV", "b.wav", WavWithList(2, 8, ramp), {}, 2, 8, ramp},
      {"signed 8-bit AIFF", "c.aiff", AiffFile(1, 8, ramp), {}, 1, 8, Flipped(ramp)},
      {"two of three 8-bit channels", "d.wav", WavWithList(3, 8, threeChannels),
       {0, ChannelTake::TwoChannels, 2, 0}, 2, 8, thirdAndFirst},
      {"8-bit stereo mix of three", "e.wav", WavWithList(3, 8, Bytes(300, 0x80)), {0, ChannelTake::StereoMix},
       2, 16, Bytes(400, 0)},
      {"8-bit mono mix of three", "f.wav", WavWithList(3, 8, Bytes(300, 0x80)), {0, ChannelTake::MonoMix},
       1, 16, Bytes(200, 0)},
      {"16-bit WAV", "g.wav", WavWithList(1, 16, ramp), {}, 1, 16, ramp},
      {"signed 16-bit AIFF", "h.aiff", AiffFile(1, 16, {0x12, 0x34, 0x80, 0x01}), {}, 1, 16, {0x34, 0x12, 0x01, 0x80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = home / c.fileName;
    WriteFileBytes(path, c.file);
    ImportSource source;
    ASSERT_EQ(ExamineForImport(path, source), ImportCheck::Importable);
    ASSERT_EQ(ImportSoundFile(path, source, c.choice, {}), ErrorCode::None);
    Bytes copy = ReadFileBytes(TestDocument().NewCopyPath);
    ASSERT_GE(copy.size(), 44u);
    EXPECT_EQ(GetLE16(copy.data() + 22), c.channels);
    EXPECT_EQ(GetLE16(copy.data() + 34), c.bits);
    EXPECT_EQ(GetLE32(copy.data() + 40), c.samples.size());
    EXPECT_EQ(Slice(copy, 44, 44 + c.samples.size()), c.samples);
    std::remove(TestDocument().NewCopyPath.c_str());
  }
}

}  // namespace
