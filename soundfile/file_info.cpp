/*
 * Works out how many frames a sound file holds and how long it lasts from its size in bytes and
 * the session's current format, since packed and odd-width samples need different sums. The
 * figures land in the document's FileInfo, and the position and selection setters clamp against
 * the sampleCount found there. The working file must therefore be measured again after its
 * contents or format change, before a position or range is set. The play position is stored in
 * packed units and turned back into frames when read.
 */
#include "soundfile/file_info.h"

#include <algorithm>
#include <climits>

#include "platform/files.h"
#include "platform/layouts/file_layout.h"
#include "platform/layouts/sound_header.h"
#include "session/document_rules.h"

namespace {

bool WorkingIsVoc() { return Session.CurrentFormat.fileKind == FileKindVoc; }

int32_t ClampToFrames(int64_t n) { return int32_t(std::clamp<int64_t>(n, 0, INT32_MAX)); }

int32_t ClampToFileLength(int32_t frames) {
  return std::max<int32_t>(0, std::min(frames, DocumentForRules().FileInfo.sampleCount));
}

// A WAV file whose data chunk has an odd length and is followed by exactly one more byte: the
// pad byte that keeps chunks at even offsets, not a sample.
bool EndsInPadByte(const FileLayout& layout, int64_t size) {
  // With dataStart 44 and dataBytes 5, a file of 50 bytes ends in a pad byte; one of 49 or 51
  // bytes does not.
  return (layout.dataBytes & 1) != 0 && layout.dataStart + layout.dataBytes + 1 == size;
}

}  // namespace

int16_t WorkingDataStart() {
  if (DocumentForRules().WorkingHeader != nullptr) return DocumentForRules().WorkingHeader->HeaderSize();
  const SoundFormat& f = Session.CurrentFormat;
  if (f.fileKind == FileKindVoc) return DocumentForRules().WorkingVocExtended != 0 ? kVocExtendedHeaderBytes : kVocPlainHeaderBytes;
  switch (f.compression) {
    case CompressionAdpcm4:
    case CompressionDviAdpcm: return kWavAdpcmHeaderBytes;
    case CompressionMma4:
    case CompressionALaw:
    case CompressionMuLaw: return kWavCompressedHeaderBytes;
    default: return kWavPcmHeaderBytes;
  }
}

int32_t WorkingPackFactor() {
  int16_t c = Session.CurrentFormat.compression;
  return (WorkingIsVoc() && c > 0) ? c + 1 : 1;
}

int64_t FramesFromFileSize(int64_t size) {
  const SoundFormat& f = Session.CurrentFormat;
  int64_t bits = f.bitsPerSample >= 1 ? f.bitsPerSample : 8;
  int64_t n = size - WorkingDataStart();
  // Widths that are not whole bytes are counted in bits: 3 bytes of 12-bit samples give 2. For
  // 16-bit stereo behind a 44-byte header, 4044 bytes give 4000 / 2 / 2 = 1000 frames.
  n = (bits % 8 != 0) ? (n * 8) / bits : n / (bits / 8);
  n /= (f.stereo > 0 ? 2 : 1);
  if (n < 0) return 0;
  return n * WorkingPackFactor();
}

int32_t SamplesFromFileSize(int64_t size) { return ClampToFrames(FramesFromFileSize(size)); }

bool WorkingFileTooLong() { return DocumentForRules().FileInfo.allFrames > INT32_MAX; }

bool ComputeFileInfo(const std::string& path, FileInfoRecord& info) {
  uint64_t rate = Session.CurrentFormat.sampleRate;
  int64_t size = FindFileSize(path);
  if (size < 0) return false;
  info.fileSize = size;
  // Unset channels and width become mono and 8 bits in the session itself, before
  // FramesFromFileSize reads them below. The fallback rate stays local to this function.
  if (Session.CurrentFormat.stereo == -1) {
    Session.CurrentFormat.stereo = 0;
    Session.DefaultFormat.stereo = 0;
  }
  if (Session.CurrentFormat.bitsPerSample < 1) {
    Session.CurrentFormat.bitsPerSample = 8;
    Session.DefaultFormat.bitsPerSample = 8;
  }
  if (rate == 0) rate = 11025;
  // Half of a hundredth of a second in frames, added so that the duration rounds to the nearest
  // hundredth: at 44100 Hz, 66150 frames plus 220 give 1 second and 50 hundredths.
  uint64_t halfHundredth = rate / 200;
  int64_t statedFrames = -1;  // IMA ADPCM blocks hold more samples than the sound has
  if (WorkingIsVoc()) {
    size -= 1;  // the terminator block
  } else if (FileLayout layout; ExamineSoundFile(path, layout) && layout.kind == FileKindWav) {
    // Only the local size shrinks; info.fileSize keeps the full length on disk.
    if (EndsInPadByte(layout, size)) size -= 1;
    if (Session.CurrentFormat.compression == CompressionDviAdpcm) statedFrames = layout.frames;
  }
  info.allFrames = statedFrames >= 0 ? statedFrames : FramesFromFileSize(size);
  info.sampleCount = ClampToFrames(info.allFrames);
  // The duration of every frame, also of those past the largest count.
  uint64_t rounded = uint64_t(info.allFrames) + halfHundredth;
  bool silenceCompressed = WorkingIsVoc() && Session.CurrentFormat.compression == CompressionAdpcm4;
  info.seconds = silenceCompressed ? kNoDuration : uint32_t(rounded / rate);
  info.hundredths = uint8_t((rounded % rate) * 100 / rate);
  return true;
}

void SetPlayPosition(int32_t frames) {
  int32_t stored = frames;
  if (Session.TransportState != TransportRecording) {
    int32_t last = std::max<int32_t>(0, DocumentForRules().FileInfo.sampleCount - 10);
    stored = std::clamp<int32_t>(frames, 0, last);
  }
  // The division drops a part of a packed unit: with a factor of 4, frame 1003 is stored as 250
  // and read back as 1000.
  Session.PlayPosition = stored / WorkingPackFactor();
}

int32_t GetPlayPosition() {
  return int32_t(std::clamp<int64_t>(int64_t(Session.PlayPosition) * WorkingPackFactor(), INT32_MIN, INT32_MAX));
}

void SetRangeStart(int32_t frames) { Session.SelectionRange.start = ClampToFileLength(frames); }

void SetRangeEnd(int32_t frames) { Session.SelectionRange.end = ClampToFileLength(frames); }

void RebuildWorkingHeader() {
  const SoundFormat& f = Session.CurrentFormat;
  // From here on WorkingDataStart takes its answer from this object; if none could be created, it
  // falls back to the layout table.
  DocumentForRules().WorkingHeader = CreateSoundHeader(f.fileKind, f.compression, DocumentForRules().WorkingVocExtended != 0,
                                            f.sampleRate, f.bitsPerSample, f.stereo);
}

bool MeasureWorkingFile() {
  Document& doc = DocumentForRules();
  return ComputeFileInfo(doc.WorkingFilePath, doc.FileInfo);
}

// The sizes of a WAV and a VOC file that hold no sound.
constexpr int64_t kBareVocSize = 32;
constexpr int64_t kBareWavSize = 44;

void MeasureWorkingFileForPanel() {
  MeasureWorkingFile();
  FileInfoRecord& info = DocumentForRules().FileInfo;
  if (info.fileSize > 0 && info.sampleCount >= 0) return;
  info = FileInfoRecord{};
  info.fileSize = Session.CurrentFormat.fileKind == FileKindVoc ? kBareVocSize : kBareWavSize;
}

void TakeRecordedWorkingFile() {
  DocumentForRules().Modified = 1;
  MeasureWorkingFile();
}
