/*
 * Turns an ErrorCode into the words the user reads. ErrorTextFor picks the source: errno, the
 * driver's last result, the program's own messages, or the numbered table. The texts are built
 * when asked for, from errno and Session fields such as LastErrorPath, RecordedFrames and
 * LastDriverResult, so the failing step must have set those first and nothing may change them in
 * between.
 */
#include "session/error_codes.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "session/session_state.h"

namespace {

// Indexed directly by the code's number, so a text must keep its position: the entry at 12 is
// "Disk error". The accessor lets only 3 to 29 through.
const char* const kErrorTexts[30] = {
    "",
    "",
    "",
    "Start/End range not valid",
    "Cannot edit a compressed file",
    "Could not allocate memory",
    "Cannot seek in a silence-compressed file",
    "Compression only works on VOC files",
    "Corrupt file - compression not performed",
    "Cannot use VOC format for 16 bit files",
    "Cannot run in real mode",
    "Audio Record halted",
    "Disk error",
    "The Clipboard is empty",
    "Invalid Drive",
    "Cannot change Monitor while playing or recording",
    "Cannot change Source while playing or recording",
    "Compression only works on files slower than 22050 Hz",
    "Cannot edit a  multi-chunk VOC file",
    "Invalid sample rate - using default",
    "Disk is full",
    "Disk could not keep up with digital audio rate",
    "File format size limit reached",
    "Could not load driver",
    "File does not exist",
    "",
    "Could not load Audio Driver",
    "You must select something first",
    "Corrupt file - cannot open",
    "Clipboard contains incompatible data",
};

// Indexed by -300 minus the code: -300 is the first entry and -317 the last. kPlainDriverTexts
// uses the same index, so the two tables must stay in step.
const char* const kDriverTexts[18] = {
    "KPL driver is already open",
    "KPL driver is not open",
    "KDAC driver is not open",
    "KDAC could not allocate DMA buffers",
    "Unsupported audio file format",
    "Unsupported audio file format",
    "Error accessing disk file",
    "KPL is busy playing",
    "KPL is not set to play or record",
    "KSYN driver is not open",
    "There is already a MIDI file open",
    "Not a valid MIDI file",
    "KPL is already playing a MIDI file",
    "There is no open midi file",
    "KPL is unable to allocate enough memory",
    "Not a valid CD location",
    "No CD Rom loaded",
    "Not a valid KPL function number",
};

// What to do, for the driver texts that name the driver's insides, by -300 minus the code.
const char* const kPlainDriverTexts[18] = {
    "The sound driver was started twice. Start Sonitrek again if there is no sound.",
    "The sound system is not running: playback and recording are off.\n"
    "Start PulseAudio or PipeWire, or set SDL_AUDIODRIVER, and start Sonitrek again.",
    "The sound device could not be opened. Is the sound server running?\n"
    "Start PulseAudio or PipeWire (or set SDL_AUDIODRIVER), or choose\n"
    "another device in Options > Set up, then press Play or Record again.",
    "The sound device could not get the memory it needs.\nClose other programs and try again.",
    "",
    "",
    "",
    "Sound is playing or recording already: stop it first.",
    "Nothing was ready to play or record. Try again.",
    "There is no synthesizer: Sonitrek plays WAV and VOC sound files.",
    "",
    "",
    "Sonitrek plays no MIDI files, only WAV and VOC sound files.",
    "",
    "There is not enough memory to play or record.\nClose other programs and try again.",
    "",
    "",
    "The sound driver was asked for something it cannot do.",
};

const char kNoSoundServer[] =
    "No sound server was found: playback and recording are off.\n"
    "Start PulseAudio or PipeWire, or set SDL_AUDIODRIVER.";

// Seconds with one decimal, as the sound messages give them.
std::string Seconds(double seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", seconds);
  return buffer;
}

// Reads the rate from CurrentFormat, which must still be that of the recording. 22050 frames at
// 11025 Hz give 2.0; a rate of 0 gives 0.0 instead of a division by zero.
double RecordedSeconds() {
  uint32_t rate = Session.CurrentFormat.sampleRate;
  return rate == 0 ? 0.0 : double(Session.RecordedFrames) / rate;
}

// The plain line for a driver result code; empty for codes whose text needs none.
const char* PlainDriverText(int code) {
  // The range is checked before the index is formed: -317 gives 17, the last entry, and -318 would
  // run past the table.
  if (code < -317 || code > -300) return "";
  return kPlainDriverTexts[-300 - code];
}

// "a" or "an" before a number of seconds ("an 8.4 s", "an 11.0 s", "a 2.8 s"): spoken, the
// number starts with a vowel when its first digit is 8 (eight, eighty, eight hundred) or its
// first group of digits is 11 or 18 (eleven, eighteen thousand).
const char* ArticleForSeconds(double seconds) {
  char digits[32];
  // The floor comes first because "%.0f" rounds: 10.9 would otherwise print as 11 and get "an",
  // though it is spoken "ten point nine".
  std::snprintf(digits, sizeof digits, "%.0f", std::max(0.0, std::floor(seconds)));
  size_t length = std::strlen(digits);
  // Length of the leading group of a number split into thousands: "11025" has 5 digits, so the
  // group is "11" and takes "an"; "1100" has a group of one, "1", and takes "a"; "110" has a full
  // group of three and takes "a".
  size_t group = length % 3 == 0 ? 3 : length % 3;
  bool vowel = digits[0] == '8' || (group == 2 && (std::strncmp(digits, "11", 2) == 0 || std::strncmp(digits, "18", 2) == 0));
  return vowel ? "an" : "a";
}

// A path (or a device name) as a message shows it: control characters made visible, and a
// long one cut at the front so that the box fits the screen.
std::string ShownPath(const std::string& path) {
  constexpr size_t kWidest = 70;
  std::string shown;
  // Bytes from 0x80 up pass unchanged, so UTF-8 names stay readable; a newline in a name becomes
  // "?" and cannot break the message's lines.
  for (char c : path) shown += (uint8_t(c) < 0x20 || c == 0x7F) ? '?' : c;
  if (shown.size() <= kWidest) return shown;
  // Leaves room for the three dots: a path of 100 bytes is cut at 33, keeping the last 67. The
  // width counts bytes, not characters.
  size_t cut = shown.size() - (kWidest - 3);
  while (cut < shown.size() && (uint8_t(shown[cut]) & 0xC0) == 0x80) ++cut;  // whole characters
  return "..." + shown.substr(cut);
}

// Returns false with text untouched for a code it has no message for, which lets ErrorTextFor go
// on to the table.
bool OwnErrorText(ErrorCode code, std::string& text) {
  std::string path = ShownPath(Session.LastErrorPath);
  switch (code) {
    case ErrorCode::FileTooLong:
      text = "File too long to edit: more than 2147483647 samples.\n"
             "It plays, and Save As keeps it whole.";
      return true;
    case ErrorCode::TempDirUnusable:
      text = "Cannot make files in the temp directory\n" + path + "\nChoose another in Options > Set up.";
      return true;
    case ErrorCode::ClipboardNameTaken:
      text = "A file the program cannot replace has the clipboard's name:\n" + path +
             "\nChoose another temp directory in Options > Set up.";
      return true;
    case ErrorCode::ForeignLink:
      text = "Not saved: another user's link in a shared directory:\n" + path;
      return true;
    case ErrorCode::ReadOnlyFile:
      text = "Not saved: the file is read-only:\n" + path;
      return true;
    case ErrorCode::DeviceLostPlaying:
      text = "The sound device was lost; playback stopped.";
      return true;
    case ErrorCode::DeviceLostRecording:
      text = "The sound device was lost; the recording was kept (" + Seconds(RecordedSeconds()) + " s).";
      return true;
    case ErrorCode::ShortTake: {
      std::string timed = Seconds(double(Session.RecordingTimedMs) / 1000.0);
      // The article is chosen from the rounded text, not from the raw time: 7960 ms prints as
      // "8.0" and needs "an", while the floor of 7.96 would give "a".
      text = "The sound system delivered " + Seconds(RecordedSeconds()) + " s of " +
             ArticleForSeconds(std::strtod(timed.c_str(), nullptr)) + " " + timed + " s recording.";
      return true;
    }
    case ErrorCode::DeviceMissing: {
      const std::string& output = Session.MissingOutputDevice;
      const std::string& input = Session.MissingInputDevice;
      bool both = !output.empty() && !input.empty();
      text = both ? "The sound devices chosen in Options > Set up are not there:\n"
                  : "The sound device chosen in Options > Set up is not there:\n";
      // An empty name means that device is not missing, so only the lines that apply are added.
      if (!output.empty()) text += "output: " + ShownPath(output) + "\n";
      if (!input.empty()) text += "input: " + ShownPath(input) + "\n";
      text += "The system default is used instead.";
      return true;
    }
    case ErrorCode::DeviceChoiceNotKept:
      text = "The sound devices chosen could not be kept for the next start:\n" + path;
      return true;
    default: return false;
  }
}

}  // namespace

// Leaves LastErrorPath as it was; a code whose message names a file needs SetErrorWithPath.
ErrorCode SetLastError(ErrorCode code) {
  Session.LastError = code;
  return code;
}

void SetErrorWithPath(ErrorCode code, const std::string& path) {
  Session.LastError = code;
  Session.LastErrorPath = path;
}

const char* ErrorCodeTableText(ErrorCode code) {
  int number = int(code);
  if (number < 3 || number > 29) return "";
  return kErrorTexts[number];
}

// Codes outside the table, 0 included, give "No error" rather than an empty string.
const char* DriverErrorText(int code) {
  if (code < -317 || code > -300) return "No error";
  return kDriverTexts[-300 - code];
}

bool ErrorTextFor(ErrorCode code, std::string& text) {
  if (code == ErrorCode::System) {
    // errno is read before any other work here, since a library call in between could replace it.
    if (errno == ENOENT) {
      text = ErrorCodeTableText(ErrorCode::DiskError);
    } else if (errno == ELOOP || errno == kNotRegularFile) {
      text = "Not a regular file (a link, pipe or device)";
    } else {
      text = std::strerror(errno);
    }
    // Cleared once the text is taken, so that a later report does not repeat this failure.
    errno = 0;
    return true;
  }
  if (code == ErrorCode::Driver) {
    // Without a driver LastDriverResult is not consulted, and a general text stands in.
    if (!Session.DriverPresent) {
      text = "Audio driver error";
      return true;
    }
    text = DriverErrorText(Session.LastDriverResult);
    std::string plain = PlainDriverText(Session.LastDriverResult);
    // For -307 the result is "KPL is busy playing" with the advice to stop the sound first on the
    // next line.
    if (!plain.empty()) text += "\n" + plain;
    return true;
  }
  // Handled ahead of the table, which also holds code 26 but without the advice on sound servers.
  if (code == ErrorCode::NoAudioDriver) {
    text = std::string(ErrorCodeTableText(ErrorCode::NoAudioDriver)) + "\n" + kNoSoundServer;
    return true;
  }
  if (OwnErrorText(code, text)) return true;
  // None, Cancelled and unknown numbers end here: nothing is to be shown and text is left alone.
  if (int(code) < 3 || int(code) > 29) return false;
  text = ErrorCodeTableText(code);
  return true;
}
