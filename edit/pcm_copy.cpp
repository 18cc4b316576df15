/*
 * Decodes a compressed working file into a new copy, then commits that copy in its place. Both
 * failure returns come before the commit, so the old file is still the working file then.
 * Selection and play position are read first and set again last.
 */
#include "edit/pcm_copy.h"

#include "edit/new_copy.h"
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
  return WorkingDocument().WorkingMultiChunk == 0 &&
         CanConvertToPcm(WorkingDocument().WorkingFilePath, Session.CurrentFormat, source);
}

ErrorCode ConvertWorkingFileToPcm(const ConversionProgress& progress) {
  SessionState& s = Session;
  const Document& doc = WorkingDocument();
  ImportSource source;
  if (doc.WorkingMultiChunk != 0 || !CanConvertToPcm(doc.WorkingFilePath, s.CurrentFormat, source)) {
    return s.LastError = ErrorCode::CompressedFile;
  }
  Selection selection = s.SelectionRange;
  int32_t position = GetPlayPosition();
  ErrorCode result = ConvertToPcmCopy(doc.WorkingFilePath, s.CurrentFormat, doc.FileInfo.allFrames, progress);
  if (result != ErrorCode::None) {
    ForgetNewCopy();
    // A cancelled conversion also gives None, so the result alone does not tell the caller that a
    // copy was made.
    return s.LastError = result == ErrorCode::Cancelled ? ErrorCode::None : result;
  }
  // Filled in before CommitNewCopy, while WorkingFilePath still names the compressed file. With
  // KeepWorkingFile 0 the path stays empty and MarkConvertedCopy is skipped.
  CopyOrigin origin;
  if (doc.KeepWorkingFile != 0) {  // the user's own file: the copy stands for it
    origin = {doc.WorkingFilePath, source, {}};
    MakeFullPath(origin.path);
  }
  PrepareNewCopy(0);  // the conversion writes the plain PCM layout
  CommitNewCopy();
  if (!origin.path.empty()) MarkConvertedCopy(origin);
  NotifyNotice(CheckSampleRate());
  RebuildWorkingHeader();
  MeasureWorkingFile();
  SetRangeStart(selection.start);
  SetRangeEnd(selection.end);
  SetPlayPosition(position);
  return s.LastError = ErrorCode::None;
}
