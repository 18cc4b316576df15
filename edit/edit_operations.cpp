#include "edit/edit_operations.h"

#include <algorithm>
#include <climits>

#include "audio/transport.h"
#include "edit/clipboard.h"
#include "edit/editable_selection.h"
#include "edit/mix.h"
#include "edit/new_copy.h"
#include "edit/new_file.h"
#include "edit/range_copy.h"
#include "edit/silence.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"

namespace {

constexpr bool kRewritesClipboard = true;
constexpr bool kKeepsClipboard = false;

int32_t SelStart() { return Session.SelectionRange.start; }
int32_t SelEnd() { return Session.SelectionRange.end; }

// Finishes the new working copy and brings FileInfo up to the new file, so that the selection
// setters below limit to its length.
bool FinishEdit() {
  if (!FinishWorkingCopy()) return false;
  ComputeFileInfo(Session.WorkingFilePath, Session.FileInfo);
  return true;
}

// The end of every edit: on failure the partial working copy goes (and the clipboard file, when
// the edit had begun to rewrite it); both keep errno, which the report of ErrSystem reads.
int16_t EndEdit(bool ok, bool clipboardRewritten) {
  if (ok) return ErrNone;
  DiscardNewWorkingCopy();
  if (clipboardRewritten) DeleteClipboardFile();
  return Session.LastError;
}

// A refusal before the edit has begun.
int16_t Refuse(int code) {
  Session.LastError = int16_t(code);
  return int16_t(code);
}

bool SameSampleLayout(const SoundFormat& a, const SoundFormat& b) {
  return a.bitsPerSample == b.bitsPerSample && a.stereo == b.stereo;
}

// Paste and Mix Paste need clipboard frames whose bits and channels match a non-empty working
// file. n receives the clipboard's frame count.
int16_t CheckClipboardFits(ClipboardHeader& header, int32_t& n) {
  int64_t size = 0;
  ClipboardRead read = ReadClipboard(header, size);
  if (read == ClipboardRead::Failed) return Refuse(ErrSystem);
  n = read == ClipboardRead::Fits ? ClipboardFramesOfSize(size) : 0;
  if (n <= 0) return Refuse(ErrClipboardEmpty);
  if (Session.FileInfo.sampleCount != 0 && !SameSampleLayout(header.format, Session.CurrentFormat)) {
    return Refuse(ErrIncompatibleClipboard);
  }
  return ErrNone;
}

// Paste into an empty working file: a new empty file in the clipboard's format, which becomes
// the format for new files too (put back when the new file cannot be made).
bool StartFileInFormatOf(const SoundFormat& format) {
  SoundFormat previous = Session.DefaultFormat;
  Session.DefaultFormat.fileKind = format.fileKind;
  Session.DefaultFormat.bitsPerSample = format.bitsPerSample;
  Session.DefaultFormat.sampleRate = format.sampleRate;
  Session.DefaultFormat.compression = format.compression;
  Session.DefaultFormat.stereo = format.stereo;
  if (NewWorkingFile()) return true;
  Session.DefaultFormat = previous;
  return false;
}

// Paste and Mix Paste work without a selection: an empty one only marks the place.
bool CheckInsertionPoint() {
  return CheckEditableSelection() || Session.LastError == ErrSelectNothing;
}

int32_t LimitFrames(int64_t frames) { return int32_t(std::clamp<int64_t>(frames, 0, INT32_MAX)); }

// Cut and Erase: the frames before the selection, the selection onto a new clipboard, for Erase
// silence of the same length in its place, then the frames after it. Cut leaves an empty
// selection at its start; Erase leaves the selection on the silence.
int16_t MoveSelectionToClipboard(bool leaveSilence) {
  if (!CheckEditableSelection()) return EndEdit(false, kKeepsClipboard);
  int32_t s = SelStart(), e = SelEnd(), count = Session.FileInfo.sampleCount;
  if (!CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, s)) {
    return EndEdit(false, kKeepsClipboard);
  }
  bool ok = CopyRange(CopyTarget::NewClipboard, CopySource::WorkingFile, s, e) &&
            (!leaveSilence || AppendSilence(e - s)) &&
            CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::WorkingFile, e, count) &&
            FinishEdit();
  if (ok) {
    SetPasteAvailable();
    if (!leaveSilence) SetRangeEnd(s);
  }
  return EndEdit(ok, kRewritesClipboard);
}

// What Paste and Mix Paste do before they copy: the clipboard checked and counted (n), started
// called, an empty working file given the clipboard's format (n is counted again in it), the
// insertion point checked. ErrNone when the paste may go on; otherwise the code, with nothing
// left behind.
int16_t StartPaste(int32_t& n, const BeforeWork& started) {
  ClipboardHeader header;
  if (int16_t refusal = CheckClipboardFits(header, n); refusal != ErrNone) return refusal;
  StartWork(started);
  if (Session.FileInfo.sampleCount == 0) {
    if (!StartFileInFormatOf(header.format)) return Session.LastError;
    n = ClipboardFrameCount();
  }
  if (!CheckInsertionPoint()) return EndEdit(false, kKeepsClipboard);
  return ErrNone;
}

}  // namespace

int16_t CutSelection() { return MoveSelectionToClipboard(false); }

int16_t CopySelection() {
  if (!CheckEditableSelection()) return EndEdit(false, kKeepsClipboard);
  bool ok = CopyRange(CopyTarget::NewClipboard, CopySource::WorkingFile, SelStart(), SelEnd());
  if (ok) SetPasteAvailable();
  return EndEdit(ok, kRewritesClipboard);
}

int16_t PasteClipboard(const BeforeWork& started) {
  int32_t n = 0;
  if (int16_t stop = StartPaste(n, started); stop != ErrNone) return stop;
  int32_t s = SelStart(), count = Session.FileInfo.sampleCount;
  bool ok = CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, s) &&
            CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::Clipboard, 0, n) &&
            CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::WorkingFile, s, count) &&
            FinishEdit();
  return EndEdit(ok, kKeepsClipboard);
}

int16_t MixPasteClipboard(const BeforeWork& started) {
  int32_t n = 0;
  if (int16_t stop = StartPaste(n, started); stop != ErrNone) return stop;
  int32_t s = SelStart(), count = Session.FileInfo.sampleCount;
  int32_t rest = LimitFrames(std::min<int64_t>(int64_t(s) + n, count));
  bool ok = CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, s) &&
            MixClipboardInto(s, n) &&
            CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::WorkingFile, rest, count) &&
            FinishEdit();
  return EndEdit(ok, kKeepsClipboard);
}

void SelectWholeFile() {
  SetRangeStart(0);
  SetRangeEnd(Session.FileInfo.sampleCount);
}

int16_t DeleteSelectedFrames() {
  if (!CheckEditableSelection()) return EndEdit(false, kKeepsClipboard);
  int32_t s = SelStart(), e = SelEnd(), count = Session.FileInfo.sampleCount;
  bool ok = CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, s) &&
            CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::WorkingFile, e, count) &&
            FinishEdit();
  if (ok) SetRangeEnd(s);
  return EndEdit(ok, kKeepsClipboard);
}

int16_t EraseSelection() { return MoveSelectionToClipboard(true); }

int16_t TrimToSelection() {
  if (!CheckEditableSelection()) return EndEdit(false, kKeepsClipboard);
  int32_t s = SelStart(), e = SelEnd();
  bool ok = CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, s, e) && FinishEdit();
  if (ok) {
    SetRangeEnd(e - s);
    SetRangeStart(0);
    RewindToStart();
  }
  return EndEdit(ok, kKeepsClipboard);
}

int16_t CheckSilenceInsertable() {
  if (!CheckEditableFile()) return Session.LastError;
  if (!EditableEncoding()) return Refuse(ErrCompressedFile);
  if (Session.WorkingMultiChunk != 0) return Refuse(ErrMultiChunk);
  if (Session.WorkingRateInvalid != 0) return Refuse(ErrInvalidRate);
  return ErrNone;
}

int16_t InsertSilenceAtSelection(int32_t hundredths, const BeforeWork& started) {
  if (!CheckEditableFile()) return Session.LastError;
  int32_t n = int32_t(uint32_t(hundredths) * Session.CurrentFormat.sampleRate / 100);
  StartWork(started);
  Session.LastError = ErrNone;
  StopAndRewind();
  int32_t s = SelStart(), e = SelEnd(), count = Session.FileInfo.sampleCount;
  bool ok = CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, s) &&
            AppendSilence(n) &&
            CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::WorkingFile, s, count) &&
            FinishEdit();
  if (ok) {  // the selection moves behind the silence
    SetRangeStart(LimitFrames(int64_t(s) + n));
    SetRangeEnd(LimitFrames(int64_t(e) + n));
  }
  return EndEdit(ok, kKeepsClipboard);
}
