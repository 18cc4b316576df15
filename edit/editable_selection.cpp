#include "edit/editable_selection.h"

#include <utility>

#include "audio/transport.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"

bool CheckEditableFile() {
  if (WorkingFileTooLong()) {
    Session.LastError = ErrorCode::FileTooLong;
    return false;
  }
  return true;
}

bool CheckEditableSelection() {
  if (Session.CurrentFormat.compression != CompressionNone) {
    Session.LastError = ErrorCode::CompressedFile;
    return false;
  }
  if (Session.WorkingMultiChunk != 0) {
    Session.LastError = ErrorCode::MultiChunk;
    return false;
  }
  if (Session.WorkingRateInvalid != 0) {  // a new header would give the sound another speed
    Session.LastError = ErrorCode::InvalidRate;
    return false;
  }
  StopAndRewind();
  SelectionFrames& range = Session.SelectionRange;
  if (range.start > range.end) std::swap(range.start, range.end);
  if (range.start < 0 || range.end > Session.FileInfo.sampleCount) {
    Session.LastError = ErrorCode::RangeNotValid;
    return false;
  }
  if (!CheckEditableFile()) return false;  // after the ordering, which Play Range uses too
  if (range.start == range.end) {
    Session.LastError = ErrorCode::SelectNothing;
    return false;
  }
  return true;
}
