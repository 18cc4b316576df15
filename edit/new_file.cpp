/*
 * Builds an empty sound file from the default format and makes it the working file. NewWorkingFile
 * stops the transport, creates the copy, sets the current format and writes the header, then
 * either commits or puts the old format back. The default format is put in order before anything
 * reads it, and those corrections remain even if the creation fails.
 */
#include "edit/new_file.h"

#include <cerrno>

#include "audio/transport.h"
#include "edit/new_copy.h"
#include "edit/stream_copy.h"
#include "edit/undo.h"
#include "platform/layouts/sound_header.h"
#include "session/document_rules.h"
#include "session/error_codes.h"
#include "session/screen_events.h"
#include "session/session_state.h"
#include "soundfile/config.h"
#include "soundfile/file_info.h"

namespace {

// Replaces unusable values only: a rate of 0 becomes 11025, fewer than 4 bits become 8, a stereo
// value of 2 becomes 0, and a kind other than WAV becomes VOC.
void PutDefaultFormatInOrder() {
  SoundFormat& f = Session.DefaultFormat;
  if (f.sampleRate == 0) f.sampleRate = 11025;
  if (f.bitsPerSample < 4) f.bitsPerSample = 8;
  if (f.stereo != 1) f.stereo = 0;
  if (f.fileKind != FileKindWav) f.fileKind = FileKindVoc;
}

// Writes the new file's header (and for VOC the terminator byte) and hands the header object
// back in header; false when anything fell short.
bool WriteEmptyFile(FileHandle file, std::unique_ptr<SoundHeader>& header) {
  const SoundFormat& f = Session.DefaultFormat;
  bool voc = f.fileKind == FileKindVoc;
  DocumentForRules().NewCopyVocExtended = voc ? 1 : 0;
  header = CreateSoundHeader(f.fileKind, f.compression, voc, f.sampleRate, f.bitsPerSample, f.stereo);
  if (header == nullptr || !header->WriteHeader(file)) return false;
  uint8_t terminator = 0;
  // A WAV file is complete after its header; a VOC file also needs the terminator written in full.
  return !voc || FileWrite(file, &terminator, 1) == 1;
}

void CommitEmptyFile(std::unique_ptr<SoundHeader> header) {
  DocumentForRules().WorkingHeader = std::move(header);
  CommitWorkingCopy(DocumentForRules().NewCopyPath);
  NotifyNotice(CheckSampleRate());
  DocumentForRules().Modified = 0;
  // Cleared only after the commit, so that the undo document keeps the name it was loaded under.
  DocumentForRules().DisplayName.clear();
  MeasureWorkingFile();
}

}  // namespace

ErrorCode NewWorkingFile() {
  if (Session.TransportState == TransportPlaying || Session.TransportState == TransportRecording) {
    StopTransport();
  }
  // Taken before the fields below are overwritten, for the failure branch to restore.
  SoundFormat previous = Session.CurrentFormat;
  Session.LastError = ErrorCode::System;
  OwnedFile file = CreateNewCopy();
  PutDefaultFormatInOrder();
  DocumentForRules().NewCopyMultiChunk = 0;
  Session.CurrentFormat.compression = CompressionNone;
  Session.CurrentFormat.sampleRate = Session.DefaultFormat.sampleRate;
  Session.CurrentFormat.bitsPerSample = Session.DefaultFormat.bitsPerSample;
  Session.CurrentFormat.stereo = Session.DefaultFormat.stereo;
  Session.CurrentFormat.fileKind = Session.DefaultFormat.fileKind;
  std::unique_ptr<SoundHeader> header;
  // If the file did not open, nothing is written and header stays null.
  bool ok = file.IsOpen() && CloseWrittenFile(file, WriteEmptyFile(file, header));
  if (ok) {
    CommitEmptyFile(std::move(header));
  } else {
    Session.CurrentFormat = previous;
    // The flag may already describe the new layout, so it is set back to the old working file's.
    DocumentForRules().NewCopyVocExtended = DocumentForRules().WorkingVocExtended;
    DiscardNewWorkingCopy();
    // LastError: the system's failure, or the temp directory named (CreateNewCopy)
  }
  // Saved because the position calls below may change errno; it is put back just before returning.
  int error = errno;  // the failure's, for the caller's report
  SetRangeStart(0);
  SetRangeEnd(0);
  SetPlayPosition(0);
  NotifyPositionMoved();
  errno = error;
  return ok ? ErrorCode::None : Session.LastError;
}
