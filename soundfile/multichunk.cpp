#include "soundfile/multichunk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/layouts/sound_header.h"
#include "platform/layouts/voc_blocks.h"
#include "session/document_rules.h"
#include "session/error_codes.h"
#include "session/screen_events.h"
#include "session/session_state.h"
#include "soundfile/copy_buffer.h"
#include "soundfile/temp_files.h"

namespace {

// The type 1 block length (24 bits) also counts its time constant and pack byte.
constexpr int64_t kMaxSoundBytes = 0xFFFFFF - 2;

struct Conversion {
  OwnedFile source;
  OwnedFile destination;
  std::string tempPath;
  uint8_t* buffer = nullptr;
  uint32_t bufferSize = 0;
  int64_t sourceSize = 0;
  bool soundHeaderWritten = false;
  int64_t soundBytes = 0;  // sound data written so far
  bool sourceEnded = false;  // the source ended inside a sound block
  ConversionProgress progress;
};

bool Fail(ErrorCode code) {
  Session.LastError = code;
  return false;
}

// Copies count bytes through the copy buffer. A source that ends first is not an error: the
// copy simply stops there.
bool CopyFileBytes(Conversion& c, int64_t count) {
  while (count > 0) {
    int64_t got = FileRead(c.source, c.buffer, std::min<int64_t>(count, c.bufferSize));
    if (got < 0) return false;
    if (got == 0) return true;
    if (FileWrite(c.destination, c.buffer, got) != got) return false;
    count -= got;
    if (c.progress) {
      int64_t at = FileSeek(c.source, 0, SeekFrom::Current);
      int percent = c.sourceSize > 0 && at >= 0 ? int(std::min<int64_t>(100, at * 100 / c.sourceSize)) : 100;
      if (!c.progress(percent)) return Fail(ErrorCode::Cancelled);
    }
  }
  return true;
}

bool SkipFileBytes(FileHandle file, int64_t count) { return FileSeek(file, count, SeekFrom::Current) >= 0; }

// Appends count bytes of sound data, refusing before anything is written when the one sound
// block of the result could no longer describe its length. A source cut short inside the
// block gives what it has.
bool AppendSound(Conversion& c, int64_t count) {
  if (!c.soundHeaderWritten) return Fail(ErrorCode::CorruptFile);  // sound data with no parameters
  int64_t position = FileSeek(c.source, 0, SeekFrom::Current);
  if (position < 0) return false;
  int64_t available = std::clamp<int64_t>(c.sourceSize - position, 0, count);
  if (c.soundBytes + available > kMaxSoundBytes) return Fail(ErrorCode::SizeLimit);
  if (!CopyFileBytes(c, count)) return false;
  c.soundBytes += available;
  c.sourceEnded = available < count;
  return true;
}

// The first block that gives sound parameters writes the type 8 and type 1 headers.
bool WriteSoundHeaderOnce(Conversion& c, const SoundFormat& format) {
  if (c.soundHeaderWritten) return true;
  if (!WriteVocExtendedBlocks(c.destination, format)) return false;
  c.soundHeaderWritten = true;
  return true;
}

// The signature's words; the byte after them is not looked at.
bool HasVocSignature(FileHandle file) {
  char text[kVocSignatureBytes - 1];
  if (FileSeek(file, 0) != 0) return false;
  return FileRead(file, text, sizeof text) == int64_t(sizeof text) &&
         std::memcmp(text, kVocSignature, sizeof text) == 0;
}

// One pass over the source's blocks. LastError is 1 unless a more specific reason is set.
bool CopyBlocks(Conversion& c) {
  for (;;) {
    SoundFormat format;
    int32_t length = 0;
    errno = 0;
    int type = ReadVocBlockHeader(c.source, format, length);
    switch (type) {
      case kVocBlockTerminator: return true;
      case kVocBlockReadFailed:  // a clean end of file here means the file was cut short
        return errno == 0 ? Fail(ErrorCode::CorruptFile) : false;
      case kVocBlockSound:
        if (length < 2) return Fail(ErrorCode::CorruptFile);
        if (!WriteSoundHeaderOnce(c, format) || !AppendSound(c, length - 2)) return false;
        if (c.sourceEnded) return true;
        break;
      case kVocBlockContinuation:
        if (!AppendSound(c, length)) return false;
        if (c.sourceEnded) return true;
        break;
      case kVocBlockExtended:  // its four body bytes are read; later ones only repeat the parameters
        if (!WriteSoundHeaderOnce(c, format)) return false;
        if (length > 4 && !SkipFileBytes(c.source, length - 4)) return false;
        break;
      default:  // silence, markers, texts, repeats: dropped
        if (!SkipFileBytes(c.source, length)) return false;
        break;
    }
  }
}

bool Convert(Conversion& c, const std::string& path) {
  c.bufferSize = AcquireCopyBuffer(c.buffer);
  if (c.bufferSize == 0) return Fail(ErrorCode::NoMemory);
  Session.LastError = ErrorCode::System;
  c.source = FileOpenRead(path);
  if (!c.source.IsOpen()) return false;
  c.sourceSize = FileLength(c.source);
  if (c.sourceSize < 0) return false;
  if (!HasVocSignature(c.source)) return Fail(ErrorCode::CorruptFile);
  c.tempPath = CreateTempFile();
  if (c.tempPath.empty()) return false;
  c.destination = FileOpenReadWrite(c.tempPath, LinkRule::Refuse);
  if (!c.destination.IsOpen()) return false;
  if (!SkipVocHeader(c.source) || !WriteVocFileHeader(c.destination)) return false;
  if (!CopyBlocks(c)) return false;
  if (!c.soundHeaderWritten) return Fail(ErrorCode::CorruptFile);  // no sound block at all
  if (!FinishVocSoundBlock(c.destination, true)) return false;
  return c.destination.Close();  // a late write error shows up here
}

}  // namespace

ErrorCode ConvertMultiChunkVoc(const std::string& path, int /*verdict*/, const ConversionProgress& progress) {
  NotifyProgress(true);
  std::string source = path;
  Conversion c;
  c.progress = progress;
  bool ok = Convert(c, source);
  int error = errno;
  if (c.buffer != nullptr) ReleaseCopyBuffer();
  c.destination.Close();
  c.source.Close();
  if (ok) {
    DocumentForRules().NewCopyPath = c.tempPath;
    DocumentForRules().NewCopyVocExtended = 1;
    Session.LastError = ErrorCode::None;
  } else {
    if (!c.tempPath.empty()) FileDelete(c.tempPath);
    DocumentForRules().NewCopyPath = source;
  }
  errno = error;
  NotifyProgress(false);
  return ok ? ErrorCode::None : Session.LastError;
}
