/*
 * Builds WAV and VOC headers in small buffers, writes them ahead of the samples, and patches the
 * lengths afterwards. CreateSoundHeader picks the layout; its WriteHeader has to run before
 * samples are appended, and a PCM WAV or VOC file then needs its Finish call after the last one.
 * Until then the stored sizes describe a file without samples. Both VOC layouts pass their rate
 * through VocCheckedRate first, which keeps the time constant divisions away from zero and their
 * results in range.
 */
#include "platform/layouts/sound_header.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/bytes.h"
#include "platform/layouts/voc_blocks.h"

namespace {

bool WriteAll(FileHandle file, const uint8_t* bytes, int count) {
  return FileWrite(file, bytes, count) == count;
}

int16_t Channels(int16_t stereo) { return stereo != 0 ? 2 : 1; }

// (bits x channels) / 8, plus 1 when the bits are not a whole number of bytes.
uint16_t PcmBlockAlign(int16_t bits, int16_t stereo) {
  // Whole bytes only: 16 bits stereo gives 4, while 12 bits mono gives 12 / 8 = 1 and the next
  // line makes it 2.
  int value = (bits * Channels(stereo)) / 8;
  if (bits % 8 != 0) value += 1;
  return uint16_t(value);
}

// The fields every WAV header starts with: "RIFF", size, "WAVE", "fmt ", fmt size, tag,
// channels, rate, byte rate, block align, bits.
void PutWavStart(uint8_t* h, uint32_t riffSize, uint32_t fmtSize, uint16_t tag, uint16_t channels,
                 uint32_t rate, uint32_t byteRate, uint16_t blockAlign, uint16_t bits) {
  std::memcpy(h, "RIFF", 4);
  PutLE32(h + 4, riffSize);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutLE32(h + 16, fmtSize);
  PutLE16(h + 20, tag);
  PutLE16(h + 22, channels);
  PutLE32(h + 24, rate);
  PutLE32(h + 28, byteRate);
  PutLE16(h + 32, blockAlign);
  PutLE16(h + 34, bits);
}

class WavPcmHeader : public SoundHeader {
 public:
  using SoundHeader::SoundHeader;
  bool WriteHeader(FileHandle file) override {
    uint8_t h[kWavPcmHeaderBytes] = {};
    uint16_t align = PcmBlockAlign(bitsPerSample, stereo);
    // 36 is the 44 header bytes less the 8 that RIFF sizes leave out. At 44100 Hz, 16 bits,
    // stereo, the block align is 4 and the byte rate 176400. The data size at byte 40 stays 0
    // until FinishWavPcmHeader fills it in.
    PutWavStart(h, 36, 16, kWavTagPcm, Channels(stereo), sampleRate, sampleRate * align, align,
                uint16_t(bitsPerSample));
    std::memcpy(h + 36, "data", 4);
    return WriteAll(file, h, sizeof h);
  }
  int16_t HeaderSize() const override { return kWavPcmHeaderBytes; }
};

// The two 60-byte ADPCM layouts differ only in their format tag.
class WavAdpcmHeader : public SoundHeader {
 public:
  WavAdpcmHeader(uint16_t formatTag, uint32_t rate, int16_t bits, int16_t stereoFlag)
      : SoundHeader(rate, bits, stereoFlag), tag(formatTag) {}
  bool WriteHeader(FileHandle file) override {
    uint8_t h[kWavAdpcmHeaderBytes] = {};
    uint16_t channels = Channels(stereo);
    // 52 is 60 - 8. The byte rate counts half a byte per sample and channel, so 22050 Hz mono
    // gives 11025.
    PutWavStart(h, 52, 20, tag, channels, sampleRate, (sampleRate * channels) / 2,
                PcmBlockAlign(bitsPerSample, stereo), 4);
    // The fmt chunk is 20 bytes long here: 16 common ones, this extension size of 2, and the one
    // extension word it announces.
    PutLE16(h + 36, 2);
    PutLE16(h + 38, 1);
    std::memcpy(h + 40, "fact", 4);
    PutLE32(h + 44, 4);
    std::memcpy(h + 52, "data", 4);
    return WriteAll(file, h, sizeof h);
  }
  int16_t HeaderSize() const override { return kWavAdpcmHeaderBytes; }

 private:
  uint16_t tag;
};

class WavAdpcm4Header : public WavAdpcmHeader {
 public:
  WavAdpcm4Header(uint32_t rate, int16_t bits, int16_t stereoFlag) : WavAdpcmHeader(kWavTagOkiAdpcm, rate, bits, stereoFlag) {}
};

class WavDviAdpcmHeader : public WavAdpcmHeader {
 public:
  WavDviAdpcmHeader(uint32_t rate, int16_t bits, int16_t stereoFlag) : WavAdpcmHeader(kWavTagImaAdpcm, rate, bits, stereoFlag) {}
};

// The 58-byte layouts: MMA 4-bit ADPCM, A-law and µ-law.
class WavCompressedHeader : public SoundHeader {
 public:
  WavCompressedHeader(uint16_t formatTag, uint32_t rate, int16_t bits, int16_t stereoFlag)
      : SoundHeader(rate, bits, stereoFlag), tag(formatTag) {}
  bool WriteHeader(FileHandle file) override {
    uint8_t h[kWavCompressedHeaderBytes] = {};
    uint16_t channels = Channels(stereo);
    bool mma = tag == kWavTagYamahaAdpcm;
    // The MMA rate is halved before it is multiplied, so an odd rate loses its half: 11025 Hz
    // stereo gives 2 * 5512 = 11024. A-law and µ-law take one byte per sample.
    uint32_t byteRate = mma ? channels * (sampleRate / 2) : sampleRate * channels;
    uint16_t align = mma ? PcmBlockAlign(bitsPerSample, stereo) : channels;
    // 50 is 58 - 8. The fmt size of 18 takes in the extension size word at byte 36, which the
    // zeroed buffer leaves at 0, so "fact" follows at byte 38.
    PutWavStart(h, 50, 18, tag, channels, sampleRate, byteRate, align, mma ? 4 : 8);
    std::memcpy(h + 38, "fact", 4);
    PutLE32(h + 42, 4);
    std::memcpy(h + 50, "data", 4);
    return WriteAll(file, h, sizeof h);
  }
  int16_t HeaderSize() const override { return kWavCompressedHeaderBytes; }

 private:
  uint16_t tag;
};

class WavMma4Header : public WavCompressedHeader {
 public:
  WavMma4Header(uint32_t rate, int16_t bits, int16_t stereoFlag) : WavCompressedHeader(kWavTagYamahaAdpcm, rate, bits, stereoFlag) {}
};

class WavALawHeader : public WavCompressedHeader {
 public:
  WavALawHeader(uint32_t rate, int16_t bits, int16_t stereoFlag) : WavCompressedHeader(kWavTagALaw, rate, bits, stereoFlag) {}
};

class WavMuLawHeader : public WavCompressedHeader {
 public:
  WavMuLawHeader(uint32_t rate, int16_t bits, int16_t stereoFlag) : WavCompressedHeader(kWavTagMuLaw, rate, bits, stereoFlag) {}
};

class VocHeader : public SoundHeader {
 public:
  VocHeader(int16_t packValue, uint32_t rate, int16_t bits, int16_t stereoFlag)
      : SoundHeader(rate, bits, stereoFlag), compression(packValue) {}
  int16_t compression;
};

class VocPlainHeader : public VocHeader {
 public:
  using VocHeader::VocHeader;
  bool WriteHeader(FileHandle file) override {
    // The checked rate is kept in the object, so after this call sampleRate tells what the file
    // really states, 11025 if the given rate was out of range.
    sampleRate = VocCheckedRate(sampleRate);
    if (!WriteVocFileHeader(file)) return false;
    uint8_t block[6] = {kVocBlockSound};
    // The block length counts the time constant and pack byte as well as the samples, so an empty
    // block already has length 2.
    PutLE24(block + 1, 2);
    // Adding half the rate rounds to the nearest constant: 11025 Hz gives 1005512 / 11025 = 91 and
    // so 165, which RateFromTimeConstant reads back as 11025.
    block[4] = uint8_t(256 - (1000000 + sampleRate / 2) / sampleRate);
    // Stereo has to be 0 or 1 here: 1 sets the top bit, which ReadVocBlockHeader tests, and the
    // compression takes the low seven.
    block[5] = uint8_t(stereo * 128 + compression);
    return WriteAll(file, block, sizeof block);
  }
  int16_t HeaderSize() const override { return kVocPlainHeaderBytes; }
};

class VocExtendedHeader : public VocHeader {
 public:
  using VocHeader::VocHeader;
  bool WriteHeader(FileHandle file) override {
    sampleRate = VocCheckedRate(sampleRate);
    SoundFormat format;
    format.sampleRate = sampleRate;
    format.stereo = stereo;
    format.compression = compression;
    return WriteVocFileHeader(file) && WriteVocExtendedBlocks(file, format);
  }
  int16_t HeaderSize() const override { return kVocExtendedHeaderBytes; }
};

// Patches a 3-byte or 4-byte length at offset and returns to the end of the file.
bool PatchLength(FileHandle file, int64_t offset, uint32_t value, int width) {
  uint8_t bytes[4];
  PutLE32(bytes, value);
  // Little-endian order puts the low bytes first, so a width of 3 leaves out just the top byte,
  // and the value must then fit 24 bits. The position ends right after the patched bytes.
  return FileSeek(file, offset) == offset && FileWrite(file, bytes, width) == width;
}

}  // namespace

bool RateIsValid(int16_t fileKind, uint32_t rate) {
  // Every kind but VOC gets the WAV limit.
  return rate >= kLowestRate && rate <= (fileKind == FileKindVoc ? kHighestVocRate : kHighestWavRate);
}

uint32_t VocCheckedRate(uint32_t rate) { return RateIsValid(FileKindVoc, rate) ? rate : 11025; }

std::unique_ptr<SoundHeader> CreateSoundHeader(int16_t fileKind, int16_t compression, bool extendedLayout,
                                               uint32_t sampleRate, int16_t bitsPerSample, int16_t stereo) {
  auto make = [&]() -> SoundHeader* {
    // Any other kind ends up with a WAV layout, for which extendedLayout plays no part.
    if (fileKind == FileKindVoc) {
      if (extendedLayout) return new (std::nothrow) VocExtendedHeader(compression, sampleRate, bitsPerSample, stereo);
      return new (std::nothrow) VocPlainHeader(compression, sampleRate, bitsPerSample, stereo);
    }
    switch (compression) {
      case CompressionAdpcm4: return new (std::nothrow) WavAdpcm4Header(sampleRate, bitsPerSample, stereo);
      case CompressionDviAdpcm: return new (std::nothrow) WavDviAdpcmHeader(sampleRate, bitsPerSample, stereo);
      case CompressionMma4: return new (std::nothrow) WavMma4Header(sampleRate, bitsPerSample, stereo);
      case CompressionALaw: return new (std::nothrow) WavALawHeader(sampleRate, bitsPerSample, stereo);
      case CompressionMuLaw: return new (std::nothrow) WavMuLawHeader(sampleRate, bitsPerSample, stereo);
      // Also taken by compression codes with no WAV class of their own, such as CompressionCcitt.
      default: return new (std::nothrow) WavPcmHeader(sampleRate, bitsPerSample, stereo);
    }
  };
  return std::unique_ptr<SoundHeader>(make());
}

bool WriteVocFileHeader(FileHandle file) {
  uint8_t h[kVocFileHeaderBytes] = {};
  std::memcpy(h, kVocSignature, kVocSignatureBytes);
  PutLE16(h + 20, kVocFileHeaderBytes);
  // Version 1.10 and its check value (0x1234 plus the one's complement of the version): the
  // version other readers of VOC files accept. The program's own readers look at neither word.
  PutLE16(h + 22, kVocWrittenVersion);
  // The sum is cut to 16 bits: 0xFEF5 + 0x1234 = 0x11129 is stored as 0x1129.
  PutLE16(h + 24, uint16_t(0x1234 + uint16_t(~kVocWrittenVersion)));
  return WriteAll(file, h, sizeof h);
}

bool WriteVocExtendedBlocks(FileHandle file, const SoundFormat& format) {
  uint32_t rate = VocCheckedRate(format.sampleRate);
  uint8_t b[14] = {kVocBlockExtended};
  // The type 8 block fills bytes 26 to 33 of the file, so the sound block starts at 34 with its
  // length at 35, where FinishVocSoundBlock patches it.
  PutLE24(b + 1, 4);
  PutLE16(b + 4, ExtendedTimeConstantFor(rate, format.stereo));
  b[6] = uint8_t(format.compression);
  b[7] = uint8_t(format.stereo);
  b[8] = kVocBlockSound;
  PutLE24(b + 9, 2);
  // Rounds down, unlike the plain layout: 44100 Hz gives 234 here and 233 there. The type 8 block
  // before it carries the finer constant.
  b[12] = uint8_t(256 - 1000000 / rate);
  b[13] = uint8_t(format.compression | (format.stereo != 0 ? 0x80 : 0));
  return WriteAll(file, b, sizeof b);
}

bool FinishWavPcmHeader(FileHandle file) {
  int64_t size = FileLength(file);
  if (size < 0) return false;
  int64_t data = size - kWavPcmHeaderBytes;
  int64_t pad = data & 1;  // a chunk of odd length is followed by one pad byte
  // Checked before anything is written, so a file that is too large is left as it was.
  if (size + pad - 8 > int64_t(UINT32_MAX)) {  // the RIFF size field cannot describe the file
    errno = EFBIG;
    return false;
  }
  uint8_t zero = 0;
  if (pad != 0 && (FileSeek(file, 0, SeekFrom::End) < 0 || FileWrite(file, &zero, 1) != 1)) return false;
  // The RIFF size counts the pad byte and the data size does not: with 3 sample bytes the file is
  // 47 long, and the fields become 40 and 3.
  bool ok = PatchLength(file, 4, uint32_t(size + pad - 8), 4) && PatchLength(file, 40, uint32_t(data), 4);
  // Runs even when a patch failed, so that the position goes back to the end either way.
  return FileSeek(file, 0, SeekFrom::End) >= 0 && ok;
}

bool FinishVocSoundBlock(FileHandle file, bool extendedLayout) {
  int64_t size = FileLength(file);
  if (size < 0) return false;
  // 30 and 38 are the bytes up to the end of the sound block's length field. The limit includes
  // the two body bytes before the samples.
  if (size - (extendedLayout ? 38 : 30) > 0xFFFFFF) {  // one sound block holds at most 16 MiB
    errno = EFBIG;
    return false;
  }
  uint8_t terminator = 0;
  if (FileSeek(file, 0, SeekFrom::End) < 0 || FileWrite(file, &terminator, 1) != 1) return false;
  // The size was taken before the terminator was appended, so the length leaves it out: 1000
  // sample bytes in the plain layout make 1032 - 30 = 1002.
  return extendedLayout ? PatchLength(file, 35, uint32_t(size - 38), 3)
                        : PatchLength(file, 27, uint32_t(size - 30), 3);
}
