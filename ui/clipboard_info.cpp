#include "ui/clipboard_info.h"

#include <cstdio>
#include <string>
#include <vector>

#include "audio/transport.h"
#include "edit/clipboard.h"
#include "platform/kit/kit.h"
#include "platform/sound/kpl.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "ui/messages.h"

namespace {

constexpr int kBoxRow = 5;
constexpr int kBoxColumn = 20;
constexpr int kPollHundredths = 1;  // the pause between two looks at the driver

std::string InfoText(const ClipboardHeader& header) {
  const SoundFormat& f = header.format;
  // The name comes from a file; the kit shows control characters in it as symbols, and a line
  // break must not split the box.
  std::string name = KitVisibleText(header.name);
  char text[512];
  std::snprintf(text, sizeof text,
                " Clipboard Info\n\n From:  %s\n Sample Range: %ld-%ld\n # Samples:  %ld\n"
                " Duration:  %d.%02d\n Sample Rate:  %ld\n %s   %s\n\n Play Clipboard? ",
                name.c_str(), long(header.start), long(header.end),
                long(int64_t(header.end) - header.start), int(header.seconds),
                int(header.hundredths), long(f.sampleRate),
                f.bitsPerSample == 8 ? "8 bit" : "16 bit", f.stereo != 0 ? "Stereo" : "Mono");
  return text;
}

bool DriverPlaying() {
  if (Session.DriverPresent == 0) return false;
  DriverStatus status;
  KplGetStatus(status);
  return status.activity() == kDriverActive;
}

// The " Playing Clipboard" box stays up until the play ends or a key is pressed; the key is
// taken so that it does nothing else.
void WatchClipboardPlay() {
  ShowPleaseWait(true, " Playing Clipboard\n Press any key to stop... ");
  while (DriverPlaying() && !KitKeyWaiting()) KitPause(kPollHundredths);
  if (KitKeyWaiting()) KitReadKey();
  StopTransport();
  ShowPleaseWait(false);
}

}  // namespace

bool ClipboardInfoCommand() {
  ClipboardHeader header;
  if (!ReadClipboardHeader(header)) {
    ShowMessage(" The Clipboard is empty. ", kBoxRow, kBoxColumn);
    return false;
  }
  const std::vector<std::string> choices = {"      yes               ",
                                            "      no               ", ""};
  if (AskChoice(InfoText(header), choices, kBoxRow, kBoxColumn) != 1) return true;
  StopTransport();
  PlayClipboard();
  WatchClipboardPlay();
  return true;
}

void PlayClipboard() {
  EnsureClipboardPath();
  ClipboardHeader header;
  if (Session.DriverPresent == 0 || !ReadClipboardHeader(header)) return;
  DriverStatus status;
  KplGetStatus(status);
  if (Session.TransportState != TransportStopped) return;
  SoundFormat format = header.format;
  format.fileKind = FileKindRaw;
  Session.LastDriverResult =
      KplSetupPlay(MakePlayRequest(Session.ClipboardPath, kClipboardHeaderBytes, 0), format);
  if (Session.LastDriverResult != KplOk) {
    ReportError(ErrDriver);
    return;
  }
  Session.LastDriverResult = KplStart();
  if (Session.LastDriverResult != KplOk) ReportError(ErrDriver);
}
