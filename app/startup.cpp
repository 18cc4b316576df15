#include "app/startup.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/command_line.h"
#include "app/main_loop.h"
#include "app/shutdown.h"
#include "audio/sound_devices.h"
#include "audio/transport.h"
#include "edit/clipboard.h"
#include "edit/new_file.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "platform/sound/kpl.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/config.h"
#include "soundfile/device_choice.h"
#include "soundfile/file_info.h"
#include "soundfile/paths.h"
#include "soundfile/temp_files.h"
#include "ui/critical_error.h"
#include "ui/main_screen.h"
#include "ui/messages.h"
#include "ui/splash.h"
#include "ui/transport_bar.h"

namespace {

constexpr uint8_t kMonochromeAttr = 0x07;

// The display, the critical-error prompt and the driver check: false when the program cannot
// run, after saying why on standard error.
bool OpenPlatform() {
  KitCloseDisplay();
  if (!KitOpenDisplay()) {
    std::fputs("\n Could not initialize display.\n", stderr);
    if (!KitOpenFailureDetail().empty()) std::fprintf(stderr, "%s\n", KitOpenFailureDetail().c_str());
    return false;
  }
  Session.FatalExitHook = FatalExit;
  KitSetGoneHook(ShutdownForGoneUser);
  IgnoreFileSizeLimitSignal();  // a file-size limit then fails a write like a full disk
  SetCriticalErrorPrompt(CriticalErrorHandler);
  if (KplInstallCheck() != 0) {
    KitCloseDisplay();
    std::fputs("\nKPL driver not installed.\n", stderr);
    return false;
  }
  return true;
}

// While the kit waits for a key: the transport's tick, and a step of a file deletion that is
// under way.
int KeyWaitTick(int a, int b) {
  ContinueDeletingFiles();
  return TransportWaitHook(a, b);
}

// The answer to --help or --version on standard output; a failed write is said on standard
// error and ends the program with its own status.
int Answer(const std::string& text, const char* what) {
  if (WriteAll(stdout, text)) return kExitDone;
  std::fprintf(stderr, "sonitrek: cannot write the %s: %s\n", what, std::strerror(errno));
  return kExitNotWritten;
}

}  // namespace

void StartSession() {
  SessionState& s = Session;
  int16_t opened = KplOpen(0);
  s.DriverPresent = opened == KplOk || opened == KplAlreadyOpen ? 1 : 0;
  LoadConfig();
  if (s.CriticalAbort) return;
  LoadDeviceChoice();
  UseChosenDevices();
  KdacQuery(s.KdacInfo.data());
  ValidateConfig();
  if (!s.RefusedTempDir.empty()) {
    ShowMessage("The temp directory\n" + s.RefusedTempDir + "\ncannot be used. Working copies go to\n" + s.TempDir +
                "\nuntil another is chosen in Options > Set up.");
  }
  // The system's message, or the temp directory named.
  if (ErrorCode failure = NewWorkingFile(); failure != ErrorCode::None) ReportError(failure);
  SetPlayPosition(0);
  if (ClipboardFrameCount() >= 0) SetPasteAvailable();
}

int RunProgram(int argc, char** argv) {
  CommandLine line = ReadCommandLine(argc, argv);
  switch (line.action) {
    case CommandLine::Action::UsageError:
      std::fprintf(stderr, "%s\n", line.error.c_str());
      return kExitUsage;
    case CommandLine::Action::Help:
      return Answer(HelpText(), "help");
    case CommandLine::Action::Version:
      return Answer(VersionText(), "version");
    case CommandLine::Action::Run:
      break;
  }
  if (!OpenPlatform()) return kExitCannotRun;
  SessionState& s = Session;
  s.ConfigPath = FindConfigPath();
  s.StartDir = CurrentDirectory();
  // A relative name on the command line is the shell's: it names a file of the directory the
  // program was started in, whatever work directory the start-up check makes current.
  std::string fileToOpen = line.soundFile;
  if (!fileToOpen.empty()) MakeFullPath(fileToOpen);
  KitMouseOn();
  if (KitIsMonochrome()) s.PanelAttr = s.MenuAttr = kMonochromeAttr;
  InstallMainScreenEvents();
  InstallHelp();
  StartSession();
  ShowSplashAndOpenFile(fileToOpen);
  RecoverFromCriticalAbort();
  if (!s.DriverPresent) ReportError(ErrorCode::NoAudioDriver);  // so the user knows why nothing plays
  ReportError(CheckChosenDevices());  // a device chosen in Setup that is not there
  KitSetWaitHook(KeyWaitTick);
  BuildMainScreen();
  PaintMainScreen();
  if (OfferWaitingFile()) ApplyRedraw(Redraw::Full);
  RunMainLoop();
  return kExitDone;
}
