/*
 * Asks about each piece of work left by dead runs until one opens; its path and length then stay
 * in gRecovered, which RecoveredWorkName checks against the working document.
 */
#include "ui/unsaved_work.h"

#include <cstdio>
#include <string>
#include <vector>

#include "edit/open_sound_file.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/run_files.h"
#include "ui/messages.h"

namespace {

// Open and Delete match the first two rows of the choices list, counted from 1, so change both
// together.
enum UnsavedWorkChoice { ChoiceLater = 0, ChoiceOpen = 1, ChoiceDelete = 2 };

// The work this run recovered: the file it became and its length when it was found.
struct Recovered {
  std::string path;
  std::string duration;
} gRecovered;

std::string DurationText(const LeftWork& work) {
  char duration[32];
  // Two padded digits: 3 seconds and 5 hundredths give "3.05".
  std::snprintf(duration, sizeof duration, "%u.%02u", unsigned(work.seconds), unsigned(work.hundredths));
  return duration;
}

int AskAboutUnsavedWork(const LeftWork& work) {
  static const std::vector<std::string> choices = {
      " yes (open it)          ",
      " no (delete it)         ",
      " later (keep it)        ",
  };
  std::string title = "Unsaved work from an earlier run was found (" + DurationText(work) +
                      " sec).\nDo you want to open it?";
  int answer = AskChoice(title, choices);
  // Any other answer counts as later, so only an explicit "no" deletes work.
  return answer == ChoiceOpen || answer == ChoiceDelete ? answer : ChoiceLater;
}

bool OpenLeftWork(const LeftWork& work) {
  std::string path = AdoptLeftWork(work);
  if (path.empty()) {
    ReportError(ErrorCode::System);
    return false;
  }
  ErrorCode refused = OpenUnsavedWork(path);
  ReportError(refused);
  if (refused != ErrorCode::None) return false;
  // Set only after a successful open, so a failed one leaves no name behind.
  gRecovered = {WorkingDocument().WorkingFilePath, DurationText(work)};
  return true;
}

}  // namespace

std::string RecoveredWorkName() {
  // The name lapses once another file is the working one or the document gets a DisplayName.
  if (gRecovered.path.empty() || WorkingDocument().WorkingFilePath != gRecovered.path || !WorkingDocument().DisplayName.empty()) return "";
  return "recovered work (" + gRecovered.duration + " sec)";
}

bool OfferUnsavedWork() {
  for (const LeftWork& work : CleanDeadRuns(Session.TempDir)) {
    switch (AskAboutUnsavedWork(work)) {
      case ChoiceOpen:
        // After a failed open the loop goes on to the next work.
        if (OpenLeftWork(work)) return true;
        break;
      case ChoiceDelete: DiscardLeftWork(work); break;
      default: break;
    }
  }
  return false;
}
