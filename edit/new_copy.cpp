/*
 * Takes the copy an edit builds from creation through appending to its end as the working file or
 * its deletion. The document's NewCopyPath links the steps, so CreateNewCopy has to come first.
 * PrepareNewCopy must have set the layout before FinishWorkingCopy, which patches a VOC header
 * according to it.
 */
#include "edit/new_copy.h"

#include <cerrno>

#include "edit/peak_index.h"
#include "edit/stream_copy.h"
#include "edit/undo.h"
#include "platform/layouts/sound_header.h"
#include "session/document_rules.h"
#include "session/error_codes.h"
#include "session/screen_events.h"
#include "session/session_state.h"
#include "soundfile/config.h"
#include "soundfile/temp_files.h"

namespace {

// The 44-byte PCM layout is the only WAV header with lengths to patch; the 58- and 60-byte
// layouts of the compressed encodings keep what their writer put there.
bool HasPcmWavLayout() {
  switch (Session.CurrentFormat.compression) {
    case CompressionAdpcm4:
    case CompressionDviAdpcm:
    case CompressionMma4:
    case CompressionALaw:
    case CompressionMuLaw: return false;
    default: return true;
  }
}

bool PatchLengths(FileHandle file) {
  if (Session.CurrentFormat.fileKind == FileKindVoc) {
    return FinishVocSoundBlock(file, DocumentForRules().NewCopyVocExtended != 0);
  }
  // A compressed WAV counts as success without being touched.
  return !HasPcmWavLayout() || FinishWavPcmHeader(file);
}

}  // namespace

OwnedFile CreateNewCopy() {
  DocumentForRules().NewCopyPath = CreateTempFile();
  StartNewCopyIndex();
  // No file could be made when the path names no file in the directory.
  if (DocumentForRules().NewCopyPath.empty() || DocumentForRules().NewCopyPath.back() == '/') return OwnedFile();
  return FileOpenReadWrite(DocumentForRules().NewCopyPath, LinkRule::Refuse);
}

OwnedFile OpenNewCopyAtEnd() {
  OwnedFile file = FileOpenReadWrite(DocumentForRules().NewCopyPath, LinkRule::Refuse);
  // A failed seek gives up the handle, since writing from the start would overwrite the header.
  if (file.IsOpen() && FileSeek(file, 0, SeekFrom::End) < 0) return OwnedFile();
  return file;
}

bool FinishWorkingCopy() {
  Session.LastError = ErrorCode::System;
  OwnedFile file = FileOpenReadWrite(DocumentForRules().NewCopyPath, LinkRule::Refuse);
  if (file == kNoFile) return false;
  // PatchLengths is evaluated before the close, so the lengths are in the file when it is
  // committed by path.
  if (!CloseWrittenFile(file, PatchLengths(file))) return false;
  CommitWorkingCopy(DocumentForRules().NewCopyPath);
  // Follows the commit because it reads the format back from the working file.
  NotifyNotice(CheckSampleRate());
  Session.LastError = ErrorCode::None;
  return true;
}

void DiscardNewWorkingCopy() {
  // Comes before the path test, so the index goes even when no file was named.
  DropNewCopyIndex();
  if (DocumentForRules().NewCopyPath.empty()) return;
  int error = errno;
  FileDelete(DocumentForRules().NewCopyPath);
  errno = error;
  // With the path empty, a second call deletes nothing.
  DocumentForRules().NewCopyPath.clear();
}

void PrepareNewCopy(int16_t vocExtended) {
  Document& doc = DocumentForRules();
  doc.NewCopyVocExtended = vocExtended;
  doc.NewCopyMultiChunk = 0;
}

void ForgetNewCopy() { DocumentForRules().NewCopyPath.clear(); }

void CommitEmptyWorkingFile(int16_t vocExtended) {
  PrepareNewCopy(vocExtended);
  Document& doc = DocumentForRules();
  doc.NewCopyPath = CreateTempFile();
  // An empty file has no header to patch, so it is committed without going through
  // FinishWorkingCopy.
  CommitWorkingCopy(doc.NewCopyPath);
}
