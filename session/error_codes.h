#pragma once
// ErrorCode numbers and their texts, and the texts of the driver's result codes.
#include <cstdint>
#include <string>

enum class ErrorCode : int16_t {
  // The user chose not to go on: declined a question or stopped a conversion. Nothing is
  // reported for it; it travels the same paths as the failures.
  Cancelled = -1,
  None = 0,
  System = 1,  // the C library's message for errno ("Disk error" for ENOENT)
  Driver = 2,  // the text of LastDriverResult
  RangeNotValid = 3,
  CompressedFile = 4,
  NoMemory = 5,
  SeekSilenceCompressed = 6,
  Voc16Bit = 9,
  DiskError = 12,
  ClipboardEmpty = 13,
  MultiChunk = 18,
  InvalidRate = 19,
  SizeLimit = 22,  // a file too big for the layout it would be written in
  FileNotFound = 24,
  NormalizeSilence = 25,
  NoAudioDriver = 26,
  SelectNothing = 27,
  CorruptFile = 28,
  IncompatibleClipboard = 29,
  // Codes of this program's own, beyond the table. Those from 41 on name the file concerned,
  // kept in Session.LastErrorPath.
  FileTooLong = 40,        // more frames than a 32-bit count describes: play and Save As only
  TempDirUnusable = 41,    // no file can be made in TempDir
  ClipboardNameTaken = 42,  // something the program cannot remove stands at the clipboard's name
  ForeignLink = 43,        // a save would write through another user's link in a shared directory
  ReadOnlyFile = 44,       // a save would replace a file the user may not write
  // Sound devices and takes; these name no file (their figures are Session fields).
  DeviceLostPlaying = 50,    // the device went away while playing
  DeviceLostRecording = 51,  // the device went away while recording; RecordedFrames were kept
  ShortTake = 52,            // the sound system delivered RecordedFrames of RecordingTimedMs
  DeviceMissing = 53,        // a device chosen in Setup is not there: Missing...Device
  DeviceChoiceNotKept = 54,  // the device file (LastErrorPath) could not be written
};

// Keeps code in LastError (for a later step that reads it) and returns it.
ErrorCode SetLastError(ErrorCode code);

// Sets LastError to code and LastErrorPath to the file it concerns.
void SetErrorWithPath(ErrorCode code, const std::string& path);

// The text the table gives code 3..29; empty for other codes (the program's own included).
const char* ErrorCodeTableText(ErrorCode code);

// The driver table: -317..-300 have their texts, every other code gives "No error".
const char* DriverErrorText(int code);

// The text ReportError shows for a code, and whether it shows anything at all. Code 1 reads
// errno (and sets it back to 0); code 2 reads DriverPresent and LastDriverResult. Where a
// driver text names the driver's insides (KPL, KDAC), and for code 26, a second line says in
// plain words what happened and what to do.
bool ErrorTextFor(ErrorCode code, std::string& text);
