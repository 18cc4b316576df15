#include "edit/editable_selection.h"

#include <utility>

#include "app/error_codes.h"
#include "app/session_state.h"
#include "audio/transport.h"
#include "soundfile/file_info.h"

void StopTransportForEdit() {
  if (Session.TransportState == TransportStopped) return;
  StopTransport();
  if (Session.AutoRewind != 0 || Session.CurrentFormat.compression != CompressionNone) RewindToStart();
}

bool CheckEditableFile() {
  if (WorkingFileTooLong()) {
    Session.LastError = ErrFileTooLong;
    return false;
  }
  return true;
}

bool CheckEditableSelection() {
  if (Session.CurrentFormat.compression != CompressionNone) {
    Session.LastError = ErrCompressedFile;
    return false;
  }
  if (Session.WorkingMultiChunk != 0) {
    Session.LastError = ErrMultiChunk;
    return false;
  }
  StopTransportForEdit();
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
