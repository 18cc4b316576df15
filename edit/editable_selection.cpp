/*
 * Decides whether the working file and its selection can be edited. The file's encoding and state
 * are tested first, so those refusals leave transport and selection alone; only then is the
 * transport stopped and the selection ordered and measured against the file.
 */
#include "edit/editable_selection.h"

#include <utility>

#include "audio/transport.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"

ErrorCode CheckEditableFile() {
  if (WorkingFileTooLong()) return SetLastError(ErrorCode::FileTooLong);
  return ErrorCode::None;
}

bool EditableEncoding() {
  const SoundFormat& f = Session.CurrentFormat;
  return f.compression == CompressionNone && (f.bitsPerSample == 8 || f.bitsPerSample == 16);
}

ErrorCode CheckEditableSelection() {
  if (!EditableEncoding()) return SetLastError(ErrorCode::CompressedFile);
  if (WorkingDocument().WorkingMultiChunk != 0) return SetLastError(ErrorCode::MultiChunk);
  if (WorkingDocument().WorkingRateInvalid != 0) {  // a new header would give the sound another speed
    return SetLastError(ErrorCode::InvalidRate);
  }
  StopAndRewind();
  // A reference, so the swap changes the session's own selection and lasts even if a later check
  // refuses.
  Selection& range = Session.SelectionRange;
  if (range.start > range.end) std::swap(range.start, range.end);
  if (range.start < 0 || range.end > WorkingDocument().FileInfo.sampleCount) return SetLastError(ErrorCode::RangeNotValid);
  // after the ordering, which Play Range uses too
  if (ErrorCode refusal = CheckEditableFile(); refusal != ErrorCode::None) return refusal;
  // Tested last, so SelectNothing means that all else passed; Paste relies on this to accept an
  // empty selection as its insertion point.
  if (range.start == range.end) return SetLastError(ErrorCode::SelectNothing);
  return ErrorCode::None;
}
