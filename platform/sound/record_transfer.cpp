#include "platform/sound/record_transfer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/layouts/sound_header.h"
#include "platform/sound/sample_widths.h"

namespace kpl {

namespace {

constexpr size_t kWriteChunkBytes = 65536;
constexpr int64_t kSyncIntervalMs = 2000;  // on the tick clock: time stopped is not counted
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

RecordTransfer::RecordTransfer(OwnedFile file, const DeviceFormat& format, bool voc, int64_t headerBytes)
    : Transfer(kStatusTransferRecord, format),
      file_(std::move(file)),
      voc_(voc),
      headerBytes_(headerBytes),
      maxDataBytes_(WholeFrames(voc ? kVocMaxDataBytes : kWavMaxDataBytes, format.FrameBytes())),
      ring_(RingBytes(format)) {}

RecordTransfer::~RecordTransfer() { Stop(); }

int16_t RecordTransfer::Start() {
  started_ = true;
  if (!voc_ && (FileSeek(file_, 0) != 0 || FileRead(file_, wavHeader_, kWavPcmHeaderBytes) != kWavPcmHeaderBytes ||
                FileSeek(file_, kWavPcmHeaderBytes) != kWavPcmHeaderBytes)) {
    Stop();
    endResult_ = KplDiskFileError;
    return KplDiskFileError;
  }
  lastSyncMs_ = TickMilliseconds();
  int16_t result = StartDevice(true, Callback, kActivityRecording);
  if (result == KplOk) writer_ = std::thread(&RecordTransfer::Write, this);
  return result;
}

// Ends the capture first, so that everything the device delivered reaches the file.
void RecordTransfer::Stop() {
  CloseDevice();
  ring_.Finish();
  if (writer_.joinable()) writer_.join();
  if (file_.IsOpen()) FinishFile();
  activity_ = kActivityIdle;
}

void RecordTransfer::Callback(void* user, Uint8* stream, int length) {
  static_cast<RecordTransfer*>(user)->Capture(stream, size_t(length));
}

// When SDL has stopped the device, the block it hands over last holds the sound that arrived
// before the loss and then SDL's silence up to its end: the silence goes (sound that was silent
// at the very end of that block goes with it), the sound is kept, and the recording ends.
void RecordTransfer::Capture(const uint8_t* stream, size_t length) {
  if (!accepting_) return;
  bool lost = DeviceStoppedInCallback();
  if (lost) length = WithoutSilentTail(stream, length, opened_.format.FrameBytes(), opened_.format.Silence());
  bool kept = true;
  if (!Converts()) {
    kept = Keep(stream, length);
  } else {
    for (size_t done = 0; kept && done + 2 <= length;) {
      size_t samples = std::min(scratch_.size(), (length - done) / 2);
      NarrowSamples16To8(stream + done, samples, scratch_.data());
      kept = Keep(scratch_.data(), samples);
      done += 2 * samples;
    }
  }
  if (!kept) {
    overrun_ = true;
    accepting_ = false;
    ring_.Finish();
  } else if (lost) {
    SignalLost();
  }
}

bool RecordTransfer::Keep(const uint8_t* samples, size_t length) {
  meter_.Measure(samples, length);
  return ring_.PutAvailable(samples, length) == length;
}

// The writer writes what was captured, finishes the file and ends the recording.
void RecordTransfer::DeviceLost() {
  accepting_ = false;
  ring_.Finish();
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
    if (written != int64_t(n) || !KeepFileValid()) {
      failed = true;
      break;
    }
  }
  if (!failed && !full && !overrun_ && !lost_) return;  // Stop ended the recording and finishes the file
  accepting_ = false;
  CloseDevice();
  FinishFile();
  // A block that the callback could not keep once the loss had finished the ring is part of the
  // loss, not an overflow.
  Ended(failed ? KplDiskFileError : lost_ ? KplDeviceLost : overrun_ ? KdacNoDmaBuffers : KplOk);
}

// After every write the header's lengths describe the samples written (a VOC file gets its
// terminator behind them, which the next samples overwrite), so the file is complete at every
// moment; every few seconds the data is written through to the disk, so that a power cut
// loses no more than that. The two WAV lengths go in one write, so that a failing write leaves
// both as they were; the RIFF size counts the pad byte an odd data size needs, which FinishFile
// adds.
bool RecordTransfer::KeepFileValid() {
  bool patched;
  if (voc_) {
    patched = FinishVocSoundBlock(file_, true);
  } else {
    PutLE32(wavHeader_ + 4, uint32_t(headerBytes_ + dataBytes_ + (dataBytes_ & 1) - 8));
    PutLE32(wavHeader_ + 40, uint32_t(dataBytes_));
    patched = FileSeek(file_, 4) == 4 && FileWrite(file_, wavHeader_ + 4, 40) == 40;
  }
  if (!patched || FileSeek(file_, headerBytes_ + dataBytes_) < 0) return false;
  describedBytes_ = dataBytes_;
  int64_t now = TickMilliseconds();
  if (now - lastSyncMs_ >= kSyncIntervalMs) {
    FileSync(file_);
    lastSyncMs_ = now;
  }
  return true;
}

// The file ends where its header says. Samples written after the last patch are described
// once more (in whole frames); when even that fails they are cut off. A VOC file's terminator
// and a WAV file's pad byte are made by extending the file, which needs no write (the disk may
// be full).
void RecordTransfer::FinishFile() {
  if (dataBytes_ != describedBytes_) {
    dataBytes_ = WholeFrames(dataBytes_, format_.FrameBytes());
    if (FileTruncate(file_, headerBytes_ + dataBytes_)) KeepFileValid();
  }
  dataBytes_ = describedBytes_;
  FileTruncate(file_, headerBytes_ + dataBytes_);
  if (voc_ || (dataBytes_ & 1) != 0) FileTruncate(file_, headerBytes_ + dataBytes_ + 1);
  FileSync(file_);
  file_.Close();
  frames_ = uint32_t(dataBytes_ / format_.FrameBytes());
}

}  // namespace kpl
