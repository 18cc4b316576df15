#include "edit/recording.h"

#include "audio/driver_calls.h"
#include "audio/sound_devices.h"
#include "audio/transport.h"
#include "edit/new_copy.h"
#include "edit/undo.h"
#include "platform/clock.h"
#include "platform/layouts/sound_header.h"
#include "session/error_codes.h"
#include "session/screen_events.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "soundfile/temp_files.h"

namespace {

// What a recording can be: VOC or WAV, 4, 8 or 16 bits, mono or stereo, a rate the kind holds.
SoundFormat RecordingFormat(SoundFormat f) {
  if (f.sampleRate == 0) f.sampleRate = 11025;
  if (f.fileKind != FileKindVoc) f.fileKind = FileKindWav;
  if (f.fileKind == FileKindVoc) f.sampleRate = VocCheckedRate(f.sampleRate);
  if (f.bitsPerSample != 4 && f.bitsPerSample != 8 && f.bitsPerSample != 16) f.bitsPerSample = 8;
  if (f.stereo != 1) f.stereo = 0;
  return f;
}

// The working file becomes a new, empty file in the recording's format.
void CommitEmptyRecordingFile() {
  SessionState& s = Session;
  const SoundFormat& d = s.DefaultFormat;
  bool voc = d.fileKind == FileKindVoc;
  s.CurrentFormat.compression = CompressionNone;
  s.CurrentFormat.fileKind = d.fileKind;
  s.CurrentFormat.sampleRate = d.sampleRate;
  s.CurrentFormat.bitsPerSample = d.bitsPerSample;
  s.CurrentFormat.stereo = d.stereo;
  CommitEmptyWorkingFile(voc ? 1 : 0);
  // The driver records uncompressed samples, so the header layout is the uncompressed one.
  RebuildWorkingHeader();
}

// A refused recording: the previous working file comes back and the new one is deleted.
ErrorCode AbandonRecording() {
  UndoLastChange();
  Session.TransportState = TransportStopped;
  return ErrorCode::Driver;
}

}  // namespace

ErrorCode StartRecording() {
  SessionState& s = Session;
  if (!s.DriverPresent) return ErrorCode::None;
  s.DefaultFormat = RecordingFormat(s.DefaultFormat);
  if (s.DefaultFormat.fileKind == FileKindVoc && s.DefaultFormat.bitsPerSample == 16) {
    s.TransportState = TransportStopped;
    ListenToInput(false);
    return ErrorCode::Voc16Bit;
  }
  NotifyNotice(CheckChosenDevices());
  CommitEmptyRecordingFile();
  s.LastDriverResult = Driver().setupRecord(WorkingDocument().WorkingFilePath, s.CurrentFormat);
  if (s.LastDriverResult == KplOk) s.LastDriverResult = Driver().start();
  if (s.LastDriverResult != KplOk) return AbandonRecording();
  SetPlayPosition(0);
  s.TransportState = TransportRecording;
  s.RecordingStartMs = TickMilliseconds();
  // The recording is a new document: Save asks for its name instead of writing it over the
  // file that was open before.
  ForgetWorkingName();
  return ErrorCode::None;
}

void ListenToInput(bool on) {
  if (!Session.DriverPresent) return;
  if (on) NotifyNotice(CheckChosenDevices());
  SoundFormat format = RecordingFormat(Session.DefaultFormat);
  Driver().monitorInput(on ? &format : nullptr);  // without an input the meter stays dark
}
