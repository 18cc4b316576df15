/*
 * Turns the blocks of a VOC file into one run of 8-bit samples. Read calls Produce until its
 * buffer is full or the blocks end; Produce gives staged samples first, then turns to pending
 * silence, then to the current block, and moves to the next block when all three are used up.
 * Packed sound and silence go through the staging buffer, while unpacked sound is read straight
 * into the caller's.
 */
#include "platform/sound/voc_play_source.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/bytes.h"
#include "platform/layouts/voc_blocks.h"

namespace kpl {

namespace {

constexpr int64_t kStageBytes = 16384;
constexpr uint8_t kSilence8Bit = 0x80;

bool PlayableCompression(int16_t c) { return c >= CompressionNone && c <= Compression2Bit; }

DeviceFormat VocDeviceFormat(const FileLayout& layout) {
  return DeviceFormat{int(layout.format.sampleRate), AUDIO_U8, layout.channels};
}

}  // namespace

VocPlaySource::VocPlaySource(OwnedFile file, const FileLayout& layout, int32_t startFrame,
                             int32_t endFrame)
    : PlaySource(std::move(file), VocDeviceFormat(layout)),
      nextBlock_(layout.firstBlock),
      compression_(layout.format.compression),
      decoder_(MakePackedVocDecoder(layout.format.compression)) {
  int frameBytes = format_.FrameBytes();
  startFrame = std::max(startFrame, 0);
  skip_ = int64_t(startFrame) * frameBytes;
  // The limit counts from the start frame: at one byte per frame, frames 100 to 300 give 200
  // bytes. An end above 0 but not past the start gives 0, which plays nothing, unlike -1.
  limit_ = endFrame > 0 ? int64_t(std::max(endFrame - startFrame, 0)) * frameBytes : -1;
}

int64_t VocPlaySource::Read(uint8_t* out, int64_t capacity) {
  if (limit_ >= 0) capacity = std::min(capacity, limit_);
  int64_t produced = 0;
  while (produced < capacity) {
    int64_t n = Produce(out + produced, capacity - produced);
    // Samples already produced are handed over before a failure is told; -1 comes from a call that
    // has nothing to give.
    if (n < 0) return produced > 0 ? produced : -1;
    if (n == 0) break;
    produced += n;
  }
  if (limit_ >= 0) limit_ -= produced;
  return produced;
}

// Gives the next stretch of samples: staged ones first, then the current block's.
int64_t VocPlaySource::Produce(uint8_t* out, int64_t want) {
  for (;;) {
    if (stagedAt_ < staged_.size()) {
      int64_t held = int64_t(staged_.size() - stagedAt_);
      // skip_ counts output bytes, so a start inside packed sound or silence is reached by
      // producing the samples and dropping them.
      if (skip_ > 0) {
        int64_t n = std::min(held, skip_);
        skip_ -= n;
        stagedAt_ += size_t(n);
        continue;
      }
      int64_t n = std::min(held, want);
      std::memcpy(out, staged_.data() + stagedAt_, size_t(n));
      stagedAt_ += size_t(n);
      return n;
    }
    if (silenceLeft_ > 0) {
      StageSilence();
      continue;
    }
    if (blockLeft_ <= 0) {
      if (!NextBlock()) return 0;
      continue;
    }
    if (compression_ != CompressionNone) {
      if (!StagePacked()) return -1;
      continue;
    }
    int64_t got = 0;
    if (!ReadStretch(want, out, got)) return -1;
    // got is still 0 after a seek over skipped samples or at the end of the file; neither ends the
    // play here, the loop goes round again.
    if (got > 0) return got;
  }
}

// Unpacked samples come straight from the file; samples before the start are seeked over.
bool VocPlaySource::ReadStretch(int64_t want, uint8_t* out, int64_t& got) {
  if (skip_ > 0) {
    int64_t n = std::min(skip_, blockLeft_);
    if (FileSeek(file_, n, SeekFrom::Current) < 0) return false;
    skip_ -= n;
    blockLeft_ -= n;
    return true;
  }
  got = FileRead(file_, out, std::min(want, blockLeft_));
  if (got < 0) return false;
  // A block that claims more bytes than the file holds ends at the end of the file.
  blockLeft_ = got == 0 ? 0 : blockLeft_ - got;
  return true;
}

void VocPlaySource::StageSilence() {
  int64_t n = std::min(silenceLeft_, kStageBytes);
  staged_.assign(size_t(n), kSilence8Bit);
  stagedAt_ = 0;
  silenceLeft_ -= n;
}

bool VocPlaySource::StagePacked() {
  packed_.resize(size_t(std::min(blockLeft_, kStageBytes)));
  int64_t got = FileRead(file_, packed_.data(), int64_t(packed_.size()));
  if (got < 0) return false;
  blockLeft_ = got == 0 ? 0 : blockLeft_ - got;
  // At the end of the file got is 0: the stage stays empty, blockLeft_ is 0, and Produce goes on
  // to the next block.
  staged_.resize(size_t(got) * PackedSamplesPerByte(compression_));
  DecodePackedVoc(decoder_, packed_.data(), size_t(got), staged_.data());
  stagedAt_ = 0;
  return true;
}

// Moves to the next block that gives sound or silence; false at the terminator or the end of
// the file. Blocks the player does not use (markers, text, repeats) are passed over.
bool VocPlaySource::NextBlock() {
  // The seek is absolute, so it does not matter how much of the previous block was read. A block's
  // body follows its four header bytes, the type and a 24-bit length.
  if (FileSeek(file_, nextBlock_) != nextBlock_) return false;
  SoundFormat block;
  int32_t length = 0;
  int type = ReadVocBlockHeader(file_, block, length);
  if (type == kVocBlockTerminator || type == kVocBlockReadFailed) return false;
  int64_t body = nextBlock_ + 4;
  nextBlock_ = body + length;
  if (type == kVocBlockSound) {
    // The compression of a type 8 block replaces the sound block's own, once; later sound blocks
    // use theirs again.
    compression_ = havePending_ ? pending_.compression : block.compression;
    havePending_ = false;
    decoder_ = MakePackedVocDecoder(compression_);
    // The length includes the two bytes before the samples, so 1002 leaves 1000 sound bytes. With
    // a compression that cannot be played 0 is left, and the block is passed over.
    blockLeft_ = PlayableCompression(compression_) && length >= 2 ? int64_t(length) - 2 : 0;
  } else if (type == kVocBlockContinuation) {
    // A continuation keeps the compression and the decoder as the last sound block left them; a
    // new decoder here would lose any state carried across.
    blockLeft_ = PlayableCompression(compression_) ? length : 0;
  } else if (type == kVocBlockSilence) {
    uint8_t silence[3];
    // The stored count is one less than the silence's length in frames: 999 gives 1000.
    if (length >= 3 && FileRead(file_, silence, 3) == 3)
      silenceLeft_ = (int64_t(GetLE16(silence)) + 1) * format_.FrameBytes();
  } else if (type == kVocBlockExtended) {
    pending_ = block;
    havePending_ = true;
  }
  return true;
}

}  // namespace kpl
