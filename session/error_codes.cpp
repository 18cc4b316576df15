/*
 * Turns error numbers into the text a user sees. ErrorTextFor tries its sources in turn: errno for
 * code 1, the driver's last result for code 2, messages built here for the program's own codes,
 * and finally the fixed table. The messages for codes 41 to 44 include Session.LastErrorPath, so
 * SetErrorWithPath has to run before their text is asked for.
 */
#include "session/error_codes.h"

#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "session/session_state.h"

namespace {

// Indexed directly by ErrorCode, so the blanks hold places and no entry may move: ErrDiskError is
// 12 and finds "Disk error" at index 12.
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

// Ordered by falling driver code: index 0 belongs to -300 and index 17 to -317.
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

// A path as a message shows it: control characters made visible, and a long one cut at the
// front so that the box fits the screen.
std::string ShownPath(const std::string& path) {
  constexpr size_t kWidest = 70;
  std::string shown;
  for (char c : path) shown += (uint8_t(c) < 0x20 || c == 0x7F) ? '?' : c;
  if (shown.size() <= kWidest) return shown;
  // An 80-byte path gives cut = 80 - 67 = 13, so "..." and the last 67 bytes fill the 70. If byte
  // 13 is a UTF-8 continuation byte, the cut moves on to the next character's first byte, and the
  // result is a little shorter.
  size_t cut = shown.size() - (kWidest - 3);
  while (cut < shown.size() && (uint8_t(shown[cut]) & 0xC0) == 0x80) ++cut;  // whole characters
  return "..." + shown.substr(cut);
}

// Returns false with text untouched for a code it does not know, which lets ErrorTextFor go on to
// the table.
bool OwnErrorText(int code, std::string& text) {
  std::string path = ShownPath(Session.LastErrorPath);
  switch (code) {
    case ErrFileTooLong:
      text = "File too long to edit: more than 2147483647 samples.\n"
             "It plays, and Save As keeps it whole.";
      return true;
    case ErrTempDirUnusable:
      text = "Cannot make files in the temp directory\n" + path + "\nChoose another in Options > Set up.";
      return true;
    case ErrClipboardNameTaken:
      text = "A file the program cannot replace has the clipboard's name:\n" + path +
             "\nChoose another temp directory in Options > Set up.";
      return true;
    case ErrForeignLink:
      text = "Not saved: another user's link in a shared directory:\n" + path;
      return true;
    case ErrReadOnlyFile:
      text = "Not saved: the file is read-only:\n" + path;
      return true;
    default: return false;
  }
}

}  // namespace

// Assigning LastError alone leaves the path of an earlier error in place; this sets the pair
// together.
void SetErrorWithPath(int code, const std::string& path) {
  Session.LastError = int16_t(code);
  Session.LastErrorPath = path;
}

const char* ErrorCodeTableText(int code) {
  if (code < 3 || code > 29) return "";
  return kErrorTexts[code];
}

const char* DriverErrorText(int code) {
  if (code < -317 || code > -300) return "No error";
  // Code -303 gives index 3, the DMA buffer message.
  return kDriverTexts[-300 - code];
}

bool ErrorTextFor(int code, std::string& text) {
  // errno must still be the one the failed call left, so nothing that can change it may run
  // between the failure and this point.
  if (code == ErrSystem) {
    if (errno == ENOENT) {
      text = kErrorTexts[ErrDiskError];
    } else if (errno == ELOOP || errno == kNotRegularFile) {
      text = "Not a regular file (a link, pipe or device)";
    } else {
      text = std::strerror(errno);
    }
    // The reason is used up here: a second call for the same failure no longer finds it.
    errno = 0;
    return true;
  }
  if (code == ErrDriver) {
    text = Session.DriverPresent ? DriverErrorText(Session.LastDriverResult) : "Audio driver error";
    return true;
  }
  if (OwnErrorText(code, text)) return true;
  if (code < 3 || code > 29) return false;
  text = kErrorTexts[code];
  return true;
}
