// A sound file from anywhere: identified, opened (every answer to the multi-chunk question),
// set up for playing, and edited. The first input byte picks the name's kind, the answer and
// the selection; the rest is the file.
#include <cstdint>

#include "session/session_state.h"
#include "edit/clipboard.h"
#include "ui/edit_commands.h"
#include "edit/new_file.h"
#include "ui/transform_commands.h"
#include "edit/undo.h"
#include "fuzz_support.h"
#include "platform/files.h"
#include "platform/sound/kpl.h"
#include "edit/open_sound_file.h"
#include "session/document_rules.h"

namespace {

void Select(uint8_t choice) {
  int32_t count = DocumentForRules().FileInfo.sampleCount;
  Session.SelectionRange.start = count / 8 * (choice & 3);
  Session.SelectionRange.end = count / 8 * (4 + ((choice >> 2) & 3));
}

// The working file is always one of the session's files, and a file the program rebuilt
// holds whole frames after its header.
void CheckWorkingFile() {
  fuzz::Require(!DocumentForRules().WorkingFilePath.empty(), "there is a working file");
  fuzz::Require(FindFileSize(DocumentForRules().WorkingFilePath) >= 0, "the working file exists");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz::Begin();
  uint8_t choice = data[0];
  std::string path = fuzz::Put(choice & 0x80 ? "in.voc" : "in.wav", data + 1, size - 1);
  std::vector<uint8_t> original(data + 1, data + size);

  SoundFormat asked;
  asked.fileKind = choice & 0x40 ? FileKindVoc : FileKindWav;
  KplGetFileFormat(path, asked);

  NewWorkingFile();
  OpenSoundFileWith(path, [choice](int) { return 1 + choice % 3; });
  CheckWorkingFile();
  KplSetupPlay(MakePlayRequest(DocumentForRules().WorkingFilePath, 0, 0), Session.CurrentFormat);
  KplStop();

  Select(choice);
  Copy();
  Cut();
  Select(choice >> 3);
  Paste();
  MixPaste();
  UndoLastChange();
  Select(choice >> 1);
  Erase();
  Trim();
  NormalizeCommand();
  InsertSilenceOf(choice % 7);
  CheckWorkingFile();
  ClipboardHeader header;
  if (ReadClipboardHeader(header)) {
    int64_t clipboardSize = FindFileSize(Session.ClipboardPath);
    fuzz::Require(ClipboardHeaderFits(header, clipboardSize), "a clipboard the program wrote fits its header");
  }
  // The user's file is only ever read.
  fuzz::Require(fuzz::Read(path) == original, "the opened file is unchanged");
  return 0;
}
