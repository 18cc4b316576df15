#include "edit/undo.h"

#include "app/config.h"
#include "app/session_state.h"
#include "audio/transport.h"
#include "platform/files.h"
#include "soundfile/run_files.h"
#include "soundfile/sound_header.h"

void CommitWorkingCopy(std::string& path) {
  SessionState& s = Session;
  if (!s.UndoFilePath.empty() && s.KeepUndoFile == 0) FileDelete(s.UndoFilePath);
  if (!s.WorkingFilePath.empty()) {
    s.UndoFilePath = s.WorkingFilePath;
    s.UndoVocExtended = s.WorkingVocExtended;
    s.UndoMultiChunk = s.WorkingMultiChunk;
    s.KeepUndoFile = s.KeepWorkingFile;
    s.KeepWorkingFile = 0;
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
  if (s.TransportState != TransportStopped) {
    StopTransport();
    if (s.AutoRewind || s.CurrentFormat.compression != 0) RewindToStart();
  }
  if (s.UndoFilePath.empty()) return false;
  if (!s.WorkingFilePath.empty() && s.KeepWorkingFile == 0) FileDelete(s.WorkingFilePath);
  s.KeepWorkingFile = s.KeepUndoFile;
  s.KeepUndoFile = 0;
  s.WorkingFilePath = s.UndoFilePath;
  s.WorkingVocExtended = s.UndoVocExtended;
  s.WorkingMultiChunk = s.UndoMultiChunk;
  s.UndoFilePath.clear();
  s.UndoAvailable = 0;
  CheckSampleRate();
  DestroySoundHeader(s.WorkingHeader);
  s.WorkingHeader = CreateSoundHeader(s.CurrentFormat.fileKind, s.CurrentFormat.compression,
                                      s.WorkingVocExtended != 0, s.CurrentFormat.sampleRate,
                                      s.CurrentFormat.bitsPerSample, s.CurrentFormat.stereo);
  NoteRunState();
  return true;
}
