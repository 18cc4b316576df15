#pragma once
// ErrorCode numbers and their texts, and the texts of the driver's result codes.
#include <string>

enum ErrorCodeValue : int {
  ErrNone = 0,
  ErrSystem = 1,  // the C library's message for errno ("Disk error" for ENOENT)
  ErrDriver = 2,  // the text of LastDriverResult
  ErrRangeNotValid = 3,
  ErrCompressedFile = 4,
  ErrNoMemory = 5,
  ErrSeekSilenceCompressed = 6,
  ErrVoc16Bit = 9,
  ErrDiskError = 12,
  ErrClipboardEmpty = 13,
  ErrMultiChunk = 18,
  ErrInvalidRate = 19,
  ErrSizeLimit = 22,  // a file too big for the layout it would be written in
  ErrFileNotFound = 24,
  ErrNormalizeSilence = 25,
  ErrNoAudioDriver = 26,
  ErrSelectNothing = 27,
  ErrCorruptFile = 28,
  ErrIncompatibleClipboard = 29,
  // Codes of this program's own, beyond the table. Those from 41 on name the file concerned,
  // kept in Session.LastErrorPath.
  ErrFileTooLong = 40,        // more frames than a 32-bit count describes: play and Save As only
  ErrTempDirUnusable = 41,    // no file can be made in TempDir
  ErrClipboardNameTaken = 42,  // something the program cannot remove stands at the clipboard's name
  ErrForeignLink = 43,        // a save would write through another user's link in a shared directory
  ErrReadOnlyFile = 44,       // a save would replace a file the user may not write
  // Sound devices and takes; these name no file (their figures are Session fields).
  ErrDeviceLostPlaying = 50,    // the device went away while playing
  ErrDeviceLostRecording = 51,  // the device went away while recording; RecordedFrames were kept
  ErrShortTake = 52,            // the sound system delivered RecordedFrames of RecordingTimedMs
  ErrDeviceMissing = 53,        // a device chosen in Setup is not there: Missing...Device
  ErrDeviceChoiceNotKept = 54,  // the device file (LastErrorPath) could not be written
};

// Sets LastError to code and LastErrorPath to the file it concerns.
void SetErrorWithPath(int code, const std::string& path);

// The text the table gives code 3..29; empty for other codes (the program's own included).
const char* ErrorCodeTableText(int code);

// The driver table: -317..-300 have their texts, every other code gives "No error".
const char* DriverErrorText(int code);

// The text ReportError shows for a code, and whether it shows anything at all. Code 1 reads
// errno (and sets it back to 0); code 2 reads DriverPresent and LastDriverResult. Where a
// driver text names the driver's insides (KPL, KDAC), and for code 26, a second line says in
// plain words what happened and what to do.
bool ErrorTextFor(int code, std::string& text);
