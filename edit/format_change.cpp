#include "edit/format_change.h"

#include "audio/transport.h"
#include "edit/editable_selection.h"
#include "edit/new_copy.h"
#include "edit/range_copy.h"
#include "edit/stream_copy.h"
#include "platform/layouts/sound_header.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"

namespace {

// Creates the new file and writes a header of the given kind for CurrentFormat into it, with
// the extended layout for VOC.
bool WriteNewHeader(int16_t kind) {
  OwnedFile file = CreateNewCopy();
  if (file == kNoFile) return false;
  const SoundFormat& f = Session.CurrentFormat;
  std::unique_ptr<SoundHeader> header = CreateSoundHeader(kind, f.compression, true, f.sampleRate, f.bitsPerSample, f.stereo);
  bool ok = header != nullptr && header->WriteHeader(file);
  return CloseWrittenFile(file, ok);
}

bool RewriteWorkingFile(int16_t kind, bool takeDefaultRate) {
  if (CheckEditableFile() != ErrorCode::None) return false;
  if (WorkingDocument().WorkingMultiChunk != 0) {  // its bytes after the first header are no frames
    Session.LastError = ErrorCode::MultiChunk;
    return false;
  }
  if (WorkingDocument().WorkingRateInvalid != 0 && !takeDefaultRate) {  // only a new rate may be written
    Session.LastError = ErrorCode::InvalidRate;
    return false;
  }
  if (kind == FileKindVoc && Session.CurrentFormat.bitsPerSample == 16) {
    // A VOC sound block holds 8-bit samples: 16-bit data would be read back as noise.
    Session.LastError = ErrorCode::Voc16Bit;
    return false;
  }
  if (Session.TransportState == TransportPlaying || Session.TransportState == TransportRecording) {
    StopTransport();
  }
  if (takeDefaultRate) Session.CurrentFormat.sampleRate = Session.DefaultFormat.sampleRate;
  if (!WriteNewHeader(kind)) return false;
  if (!CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::WorkingFile, 0, WorkingDocument().FileInfo.sampleCount)) {
    return false;
  }
  Session.CurrentFormat.fileKind = kind;
  PrepareNewCopy(kind == FileKindVoc ? 1 : 0);
  return FinishWorkingCopy();
}

// The procedure both changes share; on failure the format is put back as the old working file
// has it, since later edits compute offsets from it.
ErrorCode ChangeFormat(int16_t kind, bool takeDefaultRate) {
  Session.LastError = ErrorCode::System;
  SoundFormat previous = Session.CurrentFormat;
  bool ok = RewriteWorkingFile(kind, takeDefaultRate);
  if (ok) {
    RebuildWorkingHeader();
    MeasureWorkingFile();
  } else {
    Session.CurrentFormat = previous;
    PrepareNewCopy(WorkingDocument().WorkingVocExtended);
    DiscardNewWorkingCopy();
  }
  return ok ? ErrorCode::None : Session.LastError;
}

}  // namespace

ErrorCode ChangeSampleRate() { return ChangeFormat(Session.CurrentFormat.fileKind, true); }

ErrorCode ChangeFileKind(int16_t kind) { return ChangeFormat(kind, false); }
