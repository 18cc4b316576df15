#include "ui/clipboard_info.h"

#include <cstdio>
#include <string>
#include <vector>

#include "audio/transport.h"
#include "edit/clipboard.h"
#include "edit/clipboard_play.h"
#include "platform/kit/kit.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "ui/messages.h"
#include "ui/transport_bar.h"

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

// The " Playing Clipboard" box stays up until the play ends or a key is pressed; the key is
// taken so that it does nothing else.
void WatchClipboardPlay() {
  NoteClipboardPlaying(true);
  ShowPleaseWait(true, " Playing Clipboard\n Press any key to stop... ");
  while (ClipboardPlaying() && !KitKeyWaiting()) KitPause(kPollHundredths);
  if (KitKeyWaiting()) KitReadKey();
  StopTransport();
  ShowPleaseWait(false);
  NoteClipboardPlaying(false);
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
  ReportError(PlayClipboard());
  WatchClipboardPlay();
  return true;
}
