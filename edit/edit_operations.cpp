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
  MeasureWorkingFile();
  return true;
}

// The end of every edit: on failure the partial working copy goes (and the clipboard file, when
// the edit had begun to rewrite it); both keep errno, which the report of ErrorCode::System
// reads.
ErrorCode EndEdit(bool ok, bool clipboardRewritten) {
  if (ok) return ErrorCode::None;
  DiscardNewWorkingCopy();
  if (clipboardRewritten) DeleteClipboardFile();
  return Session.LastError;
}

bool SameSampleLayout(const SoundFormat& a, const SoundFormat& b) {
  return a.bitsPerSample == b.bitsPerSample && a.stereo == b.stereo;
}

// Paste and Mix Paste need clipboard frames whose bits and channels match a non-empty working
// file. n receives the clipboard's frame count.
ErrorCode CheckClipboardFits(ClipboardHeader& header, int32_t& n) {
  int64_t size = 0;
  ClipboardRead read = ReadClipboard(header, size);
  if (read == ClipboardRead::Failed) return SetLastError(ErrorCode::System);
  n = read == ClipboardRead::Fits ? ClipboardFramesOfSize(size) : 0;
  if (n <= 0) return SetLastError(ErrorCode::ClipboardEmpty);
  if (WorkingDocument().FileInfo.sampleCount != 0 && !SameSampleLayout(header.format, Session.CurrentFormat)) {
    return SetLastError(ErrorCode::IncompatibleClipboard);
  }
  return ErrorCode::None;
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
  if (NewWorkingFile() == ErrorCode::None) return true;
  Session.DefaultFormat = previous;
  return false;
}

// Paste and Mix Paste work without a selection: an empty one only marks the place.
bool CheckInsertionPoint() {
  ErrorCode refusal = CheckEditableSelection();
  return refusal == ErrorCode::None || refusal == ErrorCode::SelectNothing;
}

int32_t LimitFrames(int64_t frames) { return int32_t(std::clamp<int64_t>(frames, 0, INT32_MAX)); }

// Cut and Erase: the frames before the selection, the selection onto a new clipboard, for Erase
// silence of the same length in its place, then the frames after it. Cut leaves an empty
// selection at its start; Erase leaves the selection on the silence.
ErrorCode MoveSelectionToClipboard(bool leaveSilence) {
  if (CheckEditableSelection() != ErrorCode::None) return EndEdit(false, kKeepsClipboard);
  int32_t s = SelStart(), e = SelEnd(), count = WorkingDocument().FileInfo.sampleCount;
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
// insertion point checked. ErrorCode::None when the paste may go on; otherwise the code, with
// nothing left behind.
ErrorCode StartPaste(int32_t& n, const BeforeWork& started) {
  ClipboardHeader header;
  if (ErrorCode refusal = CheckClipboardFits(header, n); refusal != ErrorCode::None) return refusal;
  StartWork(started);
  if (WorkingDocument().FileInfo.sampleCount == 0) {
    if (!StartFileInFormatOf(header.format)) return Session.LastError;
    n = ClipboardFrameCount();
  }
  if (!CheckInsertionPoint()) return EndEdit(false, kKeepsClipboard);
  return ErrorCode::None;
}

}  // namespace

ErrorCode CutSelection() { return MoveSelectionToClipboard(false); }

ErrorCode CopySelection() {
  if (CheckEditableSelection() != ErrorCode::None) return EndEdit(false, kKeepsClipboard);
  bool ok = CopyRange(CopyTarget::NewClipboard, CopySource::WorkingFile, SelStart(), SelEnd());
  if (ok) SetPasteAvailable();
  return EndEdit(ok, kRewritesClipboard);
}

ErrorCode PasteClipboard(const BeforeWork& started) {
  int32_t n = 0;
  if (ErrorCode stop = StartPaste(n, started); stop != ErrorCode::None) return stop;
  int32_t s = SelStart(), count = WorkingDocument().FileInfo.sampleCount;
  bool ok = CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, s) &&
            CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::Clipboard, 0, n) &&
            CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::WorkingFile, s, count) &&
            FinishEdit();
  return EndEdit(ok, kKeepsClipboard);
}

ErrorCode MixPasteClipboard(const BeforeWork& started) {
  int32_t n = 0;
  if (ErrorCode stop = StartPaste(n, started); stop != ErrorCode::None) return stop;
  int32_t s = SelStart(), count = WorkingDocument().FileInfo.sampleCount;
  int32_t rest = LimitFrames(std::min<int64_t>(int64_t(s) + n, count));
  bool ok = CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, s) &&
            MixClipboardInto(s, n) &&
            CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::WorkingFile, rest, count) &&
            FinishEdit();
  return EndEdit(ok, kKeepsClipboard);
}

void SelectWholeFile() {
  SetRangeStart(0);
  SetRangeEnd(WorkingDocument().FileInfo.sampleCount);
}

ErrorCode DeleteSelectedFrames() {
  if (CheckEditableSelection() != ErrorCode::None) return EndEdit(false, kKeepsClipboard);
  int32_t s = SelStart(), e = SelEnd(), count = WorkingDocument().FileInfo.sampleCount;
  bool ok = CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, s) &&
            CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::WorkingFile, e, count) &&
            FinishEdit();
  if (ok) SetRangeEnd(s);
  return EndEdit(ok, kKeepsClipboard);
}

ErrorCode EraseSelection() { return MoveSelectionToClipboard(true); }

ErrorCode TrimToSelection() {
  if (CheckEditableSelection() != ErrorCode::None) return EndEdit(false, kKeepsClipboard);
  int32_t s = SelStart(), e = SelEnd();
  bool ok = CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, s, e) && FinishEdit();
  if (ok) {
    SetRangeEnd(e - s);
    SetRangeStart(0);
    RewindToStart();
  }
  return EndEdit(ok, kKeepsClipboard);
}

ErrorCode CheckSilenceInsertable() {
  if (ErrorCode refusal = CheckEditableFile(); refusal != ErrorCode::None) return refusal;
  if (!EditableEncoding()) return SetLastError(ErrorCode::CompressedFile);
  if (WorkingDocument().WorkingMultiChunk != 0) return SetLastError(ErrorCode::MultiChunk);
  if (WorkingDocument().WorkingRateInvalid != 0) return SetLastError(ErrorCode::InvalidRate);
  return ErrorCode::None;
}

ErrorCode InsertSilenceAtSelection(int32_t hundredths, const BeforeWork& started) {
  if (ErrorCode refusal = CheckEditableFile(); refusal != ErrorCode::None) return refusal;
  int32_t n = int32_t(uint32_t(hundredths) * Session.CurrentFormat.sampleRate / 100);
  StartWork(started);
  Session.LastError = ErrorCode::None;
  StopAndRewind();
  int32_t s = SelStart(), e = SelEnd(), count = WorkingDocument().FileInfo.sampleCount;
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
