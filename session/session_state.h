#pragma once
// The program-wide record of the editing session: the settings, formats, position, selection,
// transport and shell state. The working document is its own record (session/document.h),
// written only by its rules.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/layouts/sound_format.h"
#include "platform/layouts/sound_header.h"
#include "session/document.h"
#include "session/error_codes.h"
#include "session/import_source.h"

enum TransportStateValue : uint8_t {
  TransportStopped = 0,
  TransportPlaying = 1,
  TransportRecording = 2,
  TransportRecordArmed = 3,
};

// The commands, by the code a menu item chooses for the main loop to run
// (ui/commands.cpp holds the one table of them). Codes 8 to 11 and 24 name no command.
enum MenuCommandCode : int16_t {
  CmdOpen = 1,
  CmdSetUp = 2,
  CmdSave = 3,    // File > Save has run in the pull-down
  CmdSaveAs = 4,  // File > Save As has run in the pull-down
  CmdExit = 5,
  CmdAudition = 6,
  CmdAutoRewind = 7,
  CmdUndo = 12,
  CmdCut = 13,
  CmdCopy = 14,
  CmdPaste = 15,
  CmdMixPaste = 16,
  CmdSelectAll = 17,
  CmdDelete = 18,
  CmdErase = 19,
  CmdTrim = 20,
  CmdInsertSilence = 21,
  CmdNormalize = 22,
  CmdFindPeak = 23,
  CmdNew = 25,
  CmdScale = 26,
  CmdClipboardInfo = 27,
  CmdDeleteFile = 28,
  CmdNone = 29,
  CmdWaveView = 30,
};
constexpr int16_t kNoMenuCommand = CmdNone;
constexpr int16_t kCriticalAbortValue = 100;
constexpr int kConfigImageBytes = 317;
constexpr int kConfigDirBytes = 144;

// The selected frames of the working file, in frames only (the range form works out the
// seconds it shows and takes). start may lie after end while the user makes it; the check
// before an edit puts it in order.
struct Selection {
  int32_t start = 0;
  int32_t end = 0;
};

struct SessionState {
  // --- The configuration image (dstk.cfg), decoded. ConfigImageBytes keeps the bytes as
  // read so that reserved bytes, and directory fields that did not change, go back unchanged.
  std::array<uint8_t, kConfigImageBytes> ConfigImageBytes{};
  uint8_t Audition = 0;
  uint8_t AutoRewind = 0;
  std::array<uint8_t, 3> ReservedOptions{};
  std::string TempDir;  // ends with "/"
  std::string WorkDir;  // ends with "/"
  SoundFormat CurrentFormat;  // the working file's format
  // The temp directory the configuration named when start-up could not use it (TempDir is then
  // the default one); empty when there was none. Start-up tells the user once.
  std::string RefusedTempDir;

  // --- Formats, position and selection.
  SoundFormat DefaultFormat;  // the format of new files and recordings
  int32_t PlayPosition = 0;
  Selection SelectionRange;
  uint8_t TransportState = TransportStopped;

  // --- Files and paths.
  std::string StartDir;  // ends with "/"
  std::string ConfigPath;
  std::string ClipboardPath;

  // --- Flags.
  int16_t PasteAvailable = 0;
  int16_t SaveCancelled = 0;
  int16_t AuditionPlaying = 0;
  int16_t DriverPresent = 0;
  int16_t MainScreenUp = 0;
  int16_t CriticalAbort = 0;

  // --- Shell and errors.
  ErrorCode LastError = ErrorCode::None;
  std::string LastErrorPath;  // the file the program's own error codes 41..44 name
  int16_t LastDriverResult = 0;
  uint8_t PanelAttr = 0x17;
  uint8_t MenuAttr = 0x17;
  std::array<uint8_t, 138> KdacInfo{};

  // --- The transport clock: the last stamp taken by TransportTick, in milliseconds.
  int64_t TransportLastStampMs = 0;
  // The last recording on the same clock: when it started, how long it ran until it was
  // stopped, and the frames its file holds (for what the user is told when it ends).
  int64_t RecordingStartMs = 0;
  int64_t RecordingTimedMs = 0;
  int64_t RecordedFrames = 0;

  // --- The sound devices chosen in Setup, by the driver's names ("" the system default), kept
  // in the device file beside dstk.cfg. A chosen device the driver does not list is replaced by
  // the default; the user is told once a run: the Missing names are those of that notice ("" for
  // one that is there), and the Told flags say that the current choice has been reported.
  std::string OutputDevice;
  std::string InputDevice;
  std::string MissingOutputDevice;
  std::string MissingInputDevice;
  uint8_t OutputMissingTold = 0;
  uint8_t InputMissingTold = 0;

  // --- Called with -1 when the file browser cannot allocate a list entry; start-up points it
  // at Shutdown.
  void (*FatalExitHook)(int16_t code) = nullptr;
};

extern SessionState Session;

// Puts every field back to its start-up value (tests start each case from here).
void ResetSessionState();

inline void SetPasteAvailable() { Session.PasteAvailable = 1; }
