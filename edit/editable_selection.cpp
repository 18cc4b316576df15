#include "edit/editable_selection.h"

#include <utility>

#include "app/error_codes.h"
#include "app/session_state.h"
#include "audio/transport.h"

void StopTransportForEdit() {
  if (Session.TransportState == TransportStopped) return;
  StopTransport();
  if (Session.AutoRewind != 0 || Session.CurrentFormat.compression != CompressionNone) RewindToStart();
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
  if (Session.WorkingRateInvalid != 0) {  // a new header would give the sound another speed
    Session.LastError = ErrInvalidRate;
    return false;
  }
  StopTransportForEdit();
  SelectionFrames& range = Session.SelectionRange;
  if (range.start > range.end) std::swap(range.start, range.end);
  if (range.start < 0 || range.end > Session.FileInfo.sampleCount) {
    Session.LastError = ErrRangeNotValid;
    return false;
  }
  if (range.start == range.end) {
    Session.LastError = ErrSelectNothing;
    return false;
  }
  return true;
}
