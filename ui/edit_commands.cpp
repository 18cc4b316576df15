#include "ui/edit_commands.h"

#include <algorithm>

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
#include "ui/messages.h"
#include "ui/value_entry.h"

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
// the edit had begun to rewrite it), then the error is reported while the box is still up.
bool EndEdit(bool ok, bool clipboardRewritten) {
  if (!ok) {
    DiscardNewWorkingCopy();
    if (clipboardRewritten) DeleteClipboardFile();
    ReportError(Session.LastError);
  }
  ShowPleaseWait(false);
  return ok;
}

// Reports an error that stops a command before it starts.
bool Refuse(int code) {
  Session.LastError = int16_t(code);
  ReportError(code);
  return false;
}

bool SameSampleLayout(const SoundFormat& a, const SoundFormat& b) {
  return a.bitsPerSample == b.bitsPerSample && a.stereo == b.stereo;
}

// Paste and Mix Paste need clipboard frames whose bits and channels match a non-empty working
// file. n receives the clipboard's frame count.
bool ClipboardFits(ClipboardHeader& header, int32_t& n) {
  int64_t size = 0;
  ClipboardRead read = ReadClipboard(header, size);
  if (read == ClipboardRead::Failed) return Refuse(ErrSystem);
  n = read == ClipboardRead::Fits ? ClipboardFramesOfSize(size) : 0;
  if (n <= 0) return Refuse(ErrClipboardEmpty);
  if (Session.FileInfo.sampleCount != 0 && !SameSampleLayout(header.format, Session.CurrentFormat)) {
    return Refuse(ErrIncompatibleClipboard);
  }
  return true;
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
  ReportError(Session.LastError);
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
bool MoveSelectionToClipboard(bool leaveSilence) {
  ShowPleaseWait(true);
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

// Paste and Mix Paste into an empty working file take the clipboard's format (n is counted
// again in it). False when the new file could not be made (StartFileInFormatOf has reported why).
bool TakeClipboardFormatWhenEmpty(const ClipboardHeader& header, int32_t& n) {
  if (Session.FileInfo.sampleCount != 0) return true;
  if (!StartFileInFormatOf(header.format)) {
    ShowPleaseWait(false);
    return false;
  }
  n = ClipboardFrameCount();
  return true;
}

// What Paste and Mix Paste do before they copy: the clipboard checked and counted (n), the
// please-wait box up, an empty working file given the clipboard's format, the insertion point
// checked. False when the paste cannot go on; what stopped it has been reported.
bool StartPaste(int32_t& n) {
  ClipboardHeader header;
  if (!ClipboardFits(header, n)) return false;
  ShowPleaseWait(true);
  if (!TakeClipboardFormatWhenEmpty(header, n)) return false;
  if (!CheckInsertionPoint()) return EndEdit(false, kKeepsClipboard);
  return true;
}

}  // namespace

bool Cut() { return MoveSelectionToClipboard(false); }

bool Copy() {
  ShowPleaseWait(true);
  if (!CheckEditableSelection()) return EndEdit(false, kKeepsClipboard);
  bool ok = CopyRange(CopyTarget::NewClipboard, CopySource::WorkingFile, SelStart(), SelEnd());
  if (ok) SetPasteAvailable();
  return EndEdit(ok, kRewritesClipboard);
}

bool Paste() {
  int32_t n = 0;
  if (!StartPaste(n)) return false;
  int32_t s = SelStart(), count = Session.FileInfo.sampleCount;
  bool ok = CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, s) &&
            CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::Clipboard, 0, n) &&
            CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::WorkingFile, s, count) &&
            FinishEdit();
  return EndEdit(ok, kKeepsClipboard);
}

bool MixPaste() {
  int32_t n = 0;
  if (!StartPaste(n)) return false;
  int32_t s = SelStart(), count = Session.FileInfo.sampleCount;
  int32_t rest = LimitFrames(std::min<int64_t>(int64_t(s) + n, count));
  bool ok = CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, s) &&
            MixClipboardInto(s, n) &&
            CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::WorkingFile, rest, count) &&
            FinishEdit();
  return EndEdit(ok, kKeepsClipboard);
}

bool SelectAll() {
  SetRangeStart(0);
  SetRangeEnd(Session.FileInfo.sampleCount);
  return true;
}

bool DeleteSelection() {
  ShowPleaseWait(true);
  if (!CheckEditableSelection()) return EndEdit(false, kKeepsClipboard);
  int32_t s = SelStart(), e = SelEnd(), count = Session.FileInfo.sampleCount;
  bool ok = CopyRange(CopyTarget::NewWorkingCopy, CopySource::WorkingFile, 0, s) &&
            CopyRange(CopyTarget::AppendToWorkingCopy, CopySource::WorkingFile, e, count) &&
            FinishEdit();
  if (ok) SetRangeEnd(s);
  return EndEdit(ok, kKeepsClipboard);
}

bool Erase() { return MoveSelectionToClipboard(true); }

bool Trim() {
  ShowPleaseWait(true);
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

bool InsertSilence() {
  if (!CheckEditableFile()) return Refuse(Session.LastError);
  if (Session.CurrentFormat.compression != CompressionNone) return Refuse(ErrCompressedFile);
  if (Session.WorkingMultiChunk != 0) return Refuse(ErrMultiChunk);
  if (Session.WorkingRateInvalid != 0) return Refuse(ErrInvalidRate);
  ValueRequest request;
  request.title = "Insert Silence";
  request.label = "Seconds";
  request.min = 0;
  request.max = 1000;
  request.result = 0;
  if (AskValue(request) == 0 || request.result == 0) return false;
  return InsertSilenceOf(request.result);
}

bool InsertSilenceOf(int32_t hundredths) {
  if (!CheckEditableFile()) return Refuse(Session.LastError);
  int32_t n = int32_t(uint32_t(hundredths) * Session.CurrentFormat.sampleRate / 100);
  ShowPleaseWait(true);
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
