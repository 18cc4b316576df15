/*
 * Keeps one step of undo by moving file paths and their flags between the document's working and
 * undo slots. A commit moves the working file to the undo slot and puts the new copy in its place;
 * undo moves it back and empties the undo slot. The peak index follows each move.
 */
#include "edit/undo.h"

#include "audio/transport.h"
#include "edit/peak_index.h"
#include "session/document_rules.h"
#include "session/screen_events.h"
#include "session/session_state.h"
#include "soundfile/config.h"
#include "soundfile/file_info.h"
#include "soundfile/run_files.h"
#include "soundfile/temp_files.h"

// The files that drop out of the working/undo pair are deleted in steps, so that the command
// that replaced them is done as soon as its own copy is.
void CommitWorkingCopy(std::string& path) {
  Document& doc = DocumentForRules();
  CommitWorkingIndex(path);
  // Must come before the undo path is overwritten below; a file marked to be kept only loses its
  // slot.
  if (!doc.UndoFilePath.empty() && doc.KeepUndoFile == 0) DeleteFileInSteps(doc.UndoFilePath);
  if (!doc.WorkingFilePath.empty()) {
    doc.UndoFilePath = doc.WorkingFilePath;
    doc.UndoVocExtended = doc.WorkingVocExtended;
    doc.UndoMultiChunk = doc.WorkingMultiChunk;
    doc.KeepUndoFile = doc.KeepWorkingFile;
    // The keep mark has gone with the old file; the new working file may be deleted when it is
    // undone.
    doc.KeepWorkingFile = 0;
    doc.UndoDisplayName = doc.DisplayName;
    doc.UndoSaveAsFirst = doc.SaveAsFirst;
    doc.UndoModified = doc.Modified;
    doc.UndoConvertedFrom = doc.ConvertedFrom;
    doc.UndoAvailable = 1;
  } else {
    // The previous undo file is gone; nothing is left to undo.
    doc.UndoFilePath.clear();
    doc.KeepUndoFile = 0;
  }
  doc.WorkingVocExtended = doc.NewCopyVocExtended;
  doc.WorkingMultiChunk = doc.NewCopyMultiChunk;
  doc.WorkingFilePath = path;
  path.clear();
  doc.Modified = 1;
  NoteRunState();
}

bool UndoLastChange() {
  Document& doc = DocumentForRules();
  StopAndRewind();
  if (doc.UndoFilePath.empty()) return false;
  UndoWorkingIndex();
  if (!doc.WorkingFilePath.empty() && doc.KeepWorkingFile == 0) DeleteFileInSteps(doc.WorkingFilePath);
  doc.KeepWorkingFile = doc.KeepUndoFile;
  doc.KeepUndoFile = 0;
  doc.WorkingFilePath = doc.UndoFilePath;
  doc.WorkingVocExtended = doc.UndoVocExtended;
  doc.WorkingMultiChunk = doc.UndoMultiChunk;
  doc.UndoFilePath.clear();
  doc.UndoAvailable = 0;
  doc.DisplayName = doc.UndoDisplayName;
  doc.SaveAsFirst = doc.UndoSaveAsFirst;
  doc.Modified = doc.UndoModified;
  doc.ConvertedFrom = doc.UndoConvertedFrom;
  NotifyNotice(CheckSampleRate());
  RebuildWorkingHeader();
  NoteRunState();
  return true;
}

void CommitNewCopy() { CommitWorkingCopy(DocumentForRules().NewCopyPath); }

// Call it after the commit: a commit copies both fields to the undo slot, so marking earlier would
// put the mark on the old file as well.
void MarkConvertedCopy(const CopyOrigin& origin) {
  Document& doc = DocumentForRules();
  doc.SaveAsFirst = 1;
  doc.ConvertedFrom = origin;
}

void ForgetWorkingName() { DocumentForRules().DisplayName.clear(); }
