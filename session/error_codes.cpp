#include "session/error_codes.h"

#include <cerrno>
#include <cstring>

#include "session/session_state.h"

namespace {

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

}  // namespace

const char* ErrorCodeTableText(int code) {
  if (code < 3 || code > 29) return "";
  return kErrorTexts[code];
}

const char* DriverErrorText(int code) {
  if (code < -317 || code > -300) return "No error";
  return kDriverTexts[-300 - code];
}

bool ErrorTextFor(int code, std::string& text) {
  if (code == ErrSystem) {
    text = errno == ENOENT ? kErrorTexts[ErrDiskError] : std::strerror(errno);
    errno = 0;
    return true;
  }
  if (code == ErrDriver) {
    text = Session.DriverPresent ? DriverErrorText(Session.LastDriverResult) : "Audio driver error";
    return true;
  }
  if (code < 3 || code > 29) return false;
  text = kErrorTexts[code];
  return true;
}
