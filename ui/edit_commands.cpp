#include "ui/edit_commands.h"

#include "edit/edit_operations.h"
#include "edit/pcm_copy.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "ui/file_commands.h"
#include "ui/messages.h"
#include "ui/value_entry.h"

namespace {

// An edit whose checks come after the box: the box, the engine's edit, the report.
bool EditInTheBox(ErrorCode (*edit)()) {
  CommandWaitBox box;
  box.Show();
  return box.End(edit());
}

// A refusal before anything is shown.
bool Refused(ErrorCode code) {
  ReportError(code);
  return false;
}

}  // namespace

bool Cut() { return EditInTheBox(CutSelection); }

bool Copy() { return EditInTheBox(CopySelection); }

bool Paste() {
  CommandWaitBox box;  // put up once the clipboard has passed its check
  return box.End(PasteClipboard(box.Starter()));
}

bool MixPaste() {
  CommandWaitBox box;
  return box.End(MixPasteClipboard(box.Starter()));
}

bool SelectAll() {
  SelectWholeFile();
  return true;
}

bool DeleteSelection() { return EditInTheBox(DeleteSelectedFrames); }

bool Erase() { return EditInTheBox(EraseSelection); }

bool Trim() { return EditInTheBox(TrimToSelection); }

bool InsertSilence() {
  if (ErrorCode refusal = CheckSilenceInsertable(); refusal != ErrorCode::None) return Refused(refusal);
  ValueRequest request;
  request.title = "Insert Silence";
  request.label = "Seconds";
  request.min = 0;
  request.max = 1000;
  request.result = 0;
  if (AskValue(request) == 0 || request.result == 0) return false;
  return InsertSilenceOf(request.result);
}

bool InsertSilenceOf(int32_t hundredths) {
  CommandWaitBox box;  // put up once the file has passed its check
  return box.End(InsertSilenceAtSelection(hundredths, box.Starter()));
}

namespace {

// The refusal handler of one command while it runs.
class PcmCopyOffer {
 public:
  PcmCopyOffer() {
    SetRefusalHandler([this](ErrorCode code) {
      if (code != ErrorCode::CompressedFile || !WorkingFileConvertsToPcm()) return false;
      accepted_ = AskChoice(kPcmCopyQuestion, {"    yes           ", "    no            "}) == 1;
      return true;
    });
  }
  ~PcmCopyOffer() { SetRefusalHandler({}); }
  PcmCopyOffer(const PcmCopyOffer&) = delete;
  PcmCopyOffer& operator=(const PcmCopyOffer&) = delete;
  bool Accepted() const { return accepted_; }

 private:
  bool accepted_ = false;
};

}  // namespace

bool OfferingPcmCopy(bool (*command)()) {
  {
    PcmCopyOffer offer;
    bool done = command();
    if (!offer.Accepted()) return done;
  }
  ErrorCode converted = ConvertWorkingFileToPcm(ScreenConversionProgress());
  ShowPleaseWait(false);
  if (converted != ErrorCode::None) {
    ReportError(converted);
    return false;
  }
  if (Session.CurrentFormat.compression != CompressionNone) return false;  // stopped: as it was
  return command();
}
