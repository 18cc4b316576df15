#include "platform/sound/record_transfer.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "soundfile/sound_header.h"

namespace kpl {

namespace {

constexpr size_t kWriteChunkBytes = 65536;
// A VOC sound block's 24-bit length counts its data and 2 parameter bytes; the RIFF size of a
// WAV file counts everything but its first 8 bytes.
constexpr int64_t kVocMaxDataBytes = 0xFFFFFF - 2;
constexpr int64_t kWavMaxDataBytes = int64_t(UINT32_MAX) - 36;

// Two seconds of sound, at least 64 KiB.
size_t RingBytes(const DeviceFormat& format) {
  return size_t(std::max<int64_t>(format.BytesPerSecond() * 2, 65536));
}

int64_t WholeFrames(int64_t bytes, int frameBytes) { return std::max<int64_t>(bytes, 0) / frameBytes * frameBytes; }

}  // namespace

RecordTransfer::RecordTransfer(FileHandle file, const DeviceFormat& format, bool voc, int64_t headerBytes)
    : Transfer(kStatusTransferRecord, format),
      file_(file),
      format_(format),
      voc_(voc),
      headerBytes_(headerBytes),
      maxDataBytes_(WholeFrames(voc ? kVocMaxDataBytes : kWavMaxDataBytes, format.FrameBytes())),
      ring_(RingBytes(format)) {}

RecordTransfer::~RecordTransfer() { Stop(); }

int16_t RecordTransfer::Start() {
  started_ = true;
  int16_t result = StartDevice(format_, true, Callback, kActivityRecording);
  if (result == KplOk) writer_ = std::thread(&RecordTransfer::Write, this);
  return result;
}

// Ends the capture first, so that everything the device delivered reaches the file.
void RecordTransfer::Stop() {
  CloseDevice();
  ring_.Finish();
  if (writer_.joinable()) writer_.join();
  if (file_ != kNoFile) FinishFile(false);
  activity_ = kActivityIdle;
}

void RecordTransfer::Callback(void* user, Uint8* stream, int length) {
  static_cast<RecordTransfer*>(user)->Capture(stream, size_t(length));
}

void RecordTransfer::Capture(const uint8_t* stream, size_t length) {
  if (!accepting_) return;
  meter_.Measure(stream, length);
  if (ring_.PutAvailable(stream, length) < length) {
    overrun_ = true;
    accepting_ = false;
    ring_.Finish();
  }
}

// The transfer's thread: writes what the callback captured until the ring is finished.
void RecordTransfer::Write() {
  std::vector<uint8_t> chunk(kWriteChunkBytes);
  bool failed = false, full = false;
  for (;;) {
    size_t want = size_t(std::min<int64_t>(int64_t(chunk.size()), maxDataBytes_ - dataBytes_));
    size_t n = want == 0 ? 0 : ring_.TakeWaiting(chunk.data(), want);
    if (n == 0) {
      full = want == 0;
      break;
    }
    int64_t written = FileWrite(file_, chunk.data(), int64_t(n));
    dataBytes_ += std::max<int64_t>(written, 0);
    frames_ = uint32_t(dataBytes_ / format_.FrameBytes());
    if (written != int64_t(n)) {
      failed = true;
      break;
    }
  }
  if (!failed && !full && !overrun_) return;  // Stop ended the recording and finishes the file
  accepting_ = false;
  CloseDevice();
  FinishFile(failed);
  Ended(failed ? KplDiskFileError : overrun_ ? KdacNoDmaBuffers : KplOk);
}

// Whole frames only; after a failed write a VOC file gives back one frame, so that its
// terminator byte has room even on a full disk. Then the lengths are patched.
void RecordTransfer::FinishFile(bool writeFailed) {
  int64_t keep = WholeFrames(dataBytes_ - (voc_ && writeFailed ? 1 : 0), format_.FrameBytes());
  if (keep != dataBytes_ && ::ftruncate(file_, off_t(headerBytes_ + keep)) == 0) dataBytes_ = keep;
  bool finished = voc_ ? FinishVocSoundBlock(file_, true) : FinishWavPcmHeader(file_);
  if (!finished && endResult_ == 0) endResult_ = KplDiskFileError;
  FileClose(file_);
  file_ = kNoFile;
  frames_ = uint32_t(dataBytes_ / format_.FrameBytes());
}

}  // namespace kpl
