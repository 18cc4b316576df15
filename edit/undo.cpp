#include "edit/undo.h"

#include "audio/transport.h"
#include "edit/peak_index.h"
#include "session/screen_events.h"
#include "session/session_state.h"
#include "soundfile/config.h"
#include "soundfile/file_info.h"
#include "soundfile/run_files.h"
#include "soundfile/temp_files.h"

// The files that drop out of the working/undo pair are deleted in steps, so that the command
// that replaced them is done as soon as its own copy is.
void CommitWorkingCopy(std::string& path) {
  SessionState& s = Session;
  CommitWorkingIndex(path);
  if (!s.UndoFilePath.empty() && s.KeepUndoFile == 0) DeleteFileInSteps(s.UndoFilePath);
  if (!s.WorkingFilePath.empty()) {
    s.UndoFilePath = s.WorkingFilePath;
    s.UndoVocExtended = s.WorkingVocExtended;
    s.UndoMultiChunk = s.WorkingMultiChunk;
    s.KeepUndoFile = s.KeepWorkingFile;
    s.KeepWorkingFile = 0;
    s.UndoDisplayName = s.DisplayName;
    s.UndoSaveAsFirst = s.SaveAsFirst;
    s.UndoModified = s.Modified;
    s.UndoConvertedFrom = s.ConvertedFrom;
    s.UndoAvailable = 1;
  } else {
    // The previous undo file is gone; nothing is left to undo.
    s.UndoFilePath.clear();
    s.KeepUndoFile = 0;
  }
  s.WorkingVocExtended = s.NewCopyVocExtended;
  s.WorkingMultiChunk = s.NewCopyMultiChunk;
  s.WorkingFilePath = path;
  path.clear();
  s.Modified = 1;
  NoteRunState();
}

bool UndoLastChange() {
  SessionState& s = Session;
  StopAndRewind();
  if (s.UndoFilePath.empty()) return false;
  UndoWorkingIndex();
  if (!s.WorkingFilePath.empty() && s.KeepWorkingFile == 0) DeleteFileInSteps(s.WorkingFilePath);
  s.KeepWorkingFile = s.KeepUndoFile;
  s.KeepUndoFile = 0;
  s.WorkingFilePath = s.UndoFilePath;
  s.WorkingVocExtended = s.UndoVocExtended;
  s.WorkingMultiChunk = s.UndoMultiChunk;
  s.UndoFilePath.clear();
  s.UndoAvailable = 0;
  s.DisplayName = s.UndoDisplayName;
  s.SaveAsFirst = s.UndoSaveAsFirst;
  s.Modified = s.UndoModified;
  s.ConvertedFrom = s.UndoConvertedFrom;
  NotifyNotice(CheckSampleRate());
  RebuildWorkingHeader();
  NoteRunState();
  return true;
}
