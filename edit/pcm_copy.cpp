#include "edit/pcm_copy.h"

#include "edit/undo.h"
#include "session/error_codes.h"
#include "session/screen_events.h"
#include "session/session_state.h"
#include "soundfile/config.h"
#include "soundfile/file_info.h"
#include "soundfile/import.h"
#include "soundfile/paths.h"

bool WorkingFileConvertsToPcm() {
  ImportSource source;
  return Session.WorkingMultiChunk == 0 &&
         CanConvertToPcm(Session.WorkingFilePath, Session.CurrentFormat, source);
}

ErrorCode ConvertWorkingFileToPcm(const ConversionProgress& progress) {
  SessionState& s = Session;
  ImportSource source;
  if (s.WorkingMultiChunk != 0 || !CanConvertToPcm(s.WorkingFilePath, s.CurrentFormat, source)) {
    return s.LastError = ErrorCode::CompressedFile;
  }
  Selection selection = s.SelectionRange;
  int32_t position = GetPlayPosition();
  ErrorCode result = ConvertToPcmCopy(s.WorkingFilePath, s.CurrentFormat, s.FileInfo.allFrames, progress);
  if (result != ErrorCode::None) {
    s.NewCopyPath.clear();
    return s.LastError = result == ErrorCode::Cancelled ? ErrorCode::None : result;
  }
  CopyOrigin origin;
  if (s.KeepWorkingFile != 0) {  // the user's own file: the copy stands for it
    origin = {s.WorkingFilePath, source, {}};
    MakeFullPath(origin.path);
  }
  s.NewCopyMultiChunk = 0;
  CommitWorkingCopy(s.NewCopyPath);
  if (!origin.path.empty()) {
    s.SaveAsFirst = 1;
    s.ConvertedFrom = origin;
  }
  NotifyNotice(CheckSampleRate());
  RebuildWorkingHeader();
  ComputeFileInfo(s.WorkingFilePath, s.FileInfo);
  SetRangeStart(selection.start);
  SetRangeEnd(selection.end);
  SetPlayPosition(position);
  return s.LastError = ErrorCode::None;
}
