#include "edit/editable_selection.h"

#include <utility>

#include "audio/transport.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"

bool CheckEditableFile() {
  if (WorkingFileTooLong()) {
    Session.LastError = ErrFileTooLong;
    return false;
  }
  return true;
}

bool EditableEncoding() {
  const SoundFormat& f = Session.CurrentFormat;
  return f.compression == CompressionNone && (f.bitsPerSample == 8 || f.bitsPerSample == 16);
}

bool CheckEditableSelection() {
  if (!EditableEncoding()) {
    Session.LastError = ErrCompressedFile;
    return false;
  }
  if (Session.WorkingMultiChunk != 0) {
    Session.LastError = ErrMultiChunk;
    return false;
  }
  if (Session.WorkingRateInvalid != 0) {  // a new header would give the sound another speed
    Session.LastError = ErrInvalidRate;
    return false;
  }
  StopAndRewind();
  SelectionFrames& range = Session.SelectionRange;
  if (range.start > range.end) std::swap(range.start, range.end);
  if (range.start < 0 || range.end > Session.FileInfo.sampleCount) {
    Session.LastError = ErrRangeNotValid;
    return false;
  }
  if (!CheckEditableFile()) return false;  // after the ordering, which Play Range uses too
  if (range.start == range.end) {
    Session.LastError = ErrSelectNothing;
    return false;
  }
  return true;
}
