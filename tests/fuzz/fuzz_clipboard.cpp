// A clipboard file from anywhere (the temp directory may be shared): read, shown by Clipboard
// Info, pasted into an empty file and into a file of the first byte's layout, and copied back.
#include <cstdint>

#include "edit/clipboard.h"
#include "edit/new_file.h"
#include "fuzz_support.h"
#include "platform/files.h"
#include "platform/layouts/sound_header.h"
#include "session/document_rules.h"
#include "session/session_state.h"
#include "ui/clipboard_info.h"
#include "ui/edit_commands.h"

namespace {

void CheckClipboard() {
  ClipboardHeader header;
  int64_t size = 0;
  if (ReadClipboard(header, size) != ClipboardRead::Fits) return;
  const SoundFormat& f = header.format;
  fuzz::Require(f.bitsPerSample == 8 || f.bitsPerSample == 16, "clipboard bits are 8 or 16");
  fuzz::Require(f.stereo == 0 || f.stereo == 1, "clipboard channels are 1 or 2");
  fuzz::Require(f.fileKind == 0 || f.fileKind == 1, "clipboard kind is VOC or WAV");
  fuzz::Require(RateIsValid(f.fileKind, f.sampleRate), "clipboard rate is valid");
  fuzz::Require(size == 42 + (int64_t(header.end) - header.start) * (f.stereo + 1) * (f.bitsPerSample / 8),
                "clipboard length matches its range");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::Begin();
  uint8_t layout = data[0];
  fuzz::Put("~STKCLIP.TMP", data + 1, size - 1);
  CheckClipboard();
  ClipboardInfoCommand();
  ClipboardFrameCount();

  NewWorkingFile();  // empty: the paste takes the clipboard's format
  if (Paste()) {
    fuzz::Require(Session.CurrentFormat.bitsPerSample == 8 || Session.CurrentFormat.bitsPerSample == 16,
                  "a pasted file has a layout the program writes");
    Session.SelectionRange = {0, DocumentForRules().FileInfo.sampleCount};
    Copy();
    CheckClipboard();
  }
  fuzz::Put("~STKCLIP.TMP", data + 1, size - 1);
  Session.DefaultFormat.bitsPerSample = layout & 1 ? 16 : 8;
  Session.DefaultFormat.stereo = layout & 2 ? 1 : 0;
  Session.DefaultFormat.fileKind = layout & 4 ? FileKindVoc : FileKindWav;
  Session.DefaultFormat.sampleRate = 11025;
  NewWorkingFile();
  Paste();
  MixPaste();
  CheckClipboard();
  return 0;
}
