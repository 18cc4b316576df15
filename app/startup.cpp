#include "app/startup.h"

#include <cstdio>

#include "app/main_loop.h"
#include "app/shutdown.h"
#include "audio/sound_devices.h"
#include "audio/transport.h"
#include "edit/clipboard.h"
#include "edit/new_file.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "platform/sound/kpl.h"
#include "session/config.h"
#include "session/device_choice.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "soundfile/paths.h"
#include "soundfile/temp_files.h"
#include "ui/critical_error.h"
#include "ui/main_screen.h"
#include "ui/messages.h"
#include "ui/splash.h"
#include "ui/transport_bar.h"

namespace {

constexpr int kExitFailure = 255;
constexpr uint8_t kMonochromeAttr = 0x07;

const char kUsage[] =
    "Usage: sonitrek [SOUND-FILE]\n"
    "Records, plays and edits WAV and VOC sound files in a text terminal.\n"
    "\n"
    "  SOUND-FILE   a WAV or VOC file to open at start\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n";

// The display, the critical-error prompt and the driver check: false when the program cannot
// run, after saying why on standard output.
bool OpenPlatform() {
  KitCloseDisplay();
  if (!KitOpenDisplay()) {
    std::printf("\n Could not initialize display.\n");
    if (!KitOpenFailureDetail().empty()) std::printf("%s\n", KitOpenFailureDetail().c_str());
    return false;
  }
  Session.FatalExitHook = FatalExit;
  KitSetGoneHook(ShutdownForGoneUser);
  IgnoreFileSizeLimitSignal();  // a file-size limit then fails a write like a full disk
  SetCriticalErrorPrompt(CriticalErrorHandler);
  if (KplInstallCheck() != 0) {
    KitCloseDisplay();
    std::printf("\nKPL driver not installed.\n");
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

}  // namespace

bool AnswerInformationOption(const std::string& argument) {
  if (argument == "--help") {
    std::fputs(kUsage, stdout);
    return true;
  }
  if (argument == "--version") {
    std::printf("Sonitrek %s\n", SONITREK_VERSION);
    return true;
  }
  return false;
}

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
  if (!NewWorkingFile()) ReportError(Session.LastError);  // the system's message, or the temp directory named
  SetPlayPosition(0);
  if (ClipboardFrameCount() >= 0) SetPasteAvailable();
}

int RunProgram(int argc, char** argv) {
  if (argc > 1 && AnswerInformationOption(argv[1])) return 0;
  if (!OpenPlatform()) return kExitFailure;
  SessionState& s = Session;
  s.ConfigPath = FindConfigPath();
  s.StartDir = CurrentDirectory();
  KitMouseOn();
  if (KitIsMonochrome()) s.PanelAttr = s.MenuAttr = kMonochromeAttr;
  InstallMainScreenEvents();
  StartSession();
  s.DisplayName = argc > 1 ? argv[1] : "";
  ShowSplashAndOpenFile();
  RecoverFromCriticalAbort();
  if (!s.DriverPresent) ReportError(ErrNoAudioDriver);  // so the user knows why nothing plays
  ReportError(CheckChosenDevices());  // a device chosen in Setup that is not there
  KitSetWaitHook(KeyWaitTick);
  BuildMainScreen();
  PaintMainScreen();
  RunMainLoop();
  return 0;
}
