#include "edit/play_range.h"

#include <algorithm>

#include "audio/transport.h"
#include "edit/editable_selection.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"

namespace {

// A range play of a packed file whose selection reaches into its last 80 frames ends 84 frames
// before the selection's end, short of the packed data's last bytes.
constexpr int32_t kPackedEndZone = 80;
constexpr int32_t kPackedEndBackOff = 84;

// The selection must be orderly and inside the file; a packed file is taken as it is (its
// own end rule follows), and so is a file too long to edit; anything else refused without a
// message.
bool RangeMayPlay() {
  ErrorCode refusal = CheckEditableSelection();
  return refusal == ErrorCode::None || refusal == ErrorCode::CompressedFile || refusal == ErrorCode::FileTooLong;
}

}  // namespace

ErrorCode StartPlayRange() {
  SessionState& s = Session;
  const Document& doc = WorkingDocument();
  if (!s.DriverPresent || doc.WorkingFilePath.empty()) return ErrorCode::None;
  if (s.CurrentFormat.compression == CompressionAdpcm4) return ErrorCode::SeekSilenceCompressed;
  if (doc.WorkingMultiChunk) return ErrorCode::MultiChunk;
  if (s.TransportState == TransportRecordArmed) return ErrorCode::None;
  if (s.TransportState == TransportPlaying) StopTransport();
  if (s.TransportState == TransportRecording) StopPressed();  // see PlayRangeButton
  if (!RangeMayPlay()) return ErrorCode::None;
  if (int64_t(s.SelectionRange.start) + kMinimumPlayFrames > s.SelectionRange.end) return ErrorCode::None;

  int32_t end = s.SelectionRange.end;
  bool packed = s.CurrentFormat.compression != CompressionNone;
  if (packed && end >= doc.FileInfo.sampleCount - kPackedEndZone) end -= kPackedEndBackOff;
  int32_t start = std::min(s.SelectionRange.start, end - kMinimumPlayFrames);
  if (start < 0) return ErrorCode::None;

  SetPlayPosition(start);
  return PlayWorkingFile(start, end);
}
