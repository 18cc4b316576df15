#pragma once
// The three pop-ups every command uses to talk to the user, and ReportError.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "session/error_codes.h"

// Border kinds a caller can give a choice box (the kit's own kinds, see platform/kit).
enum class PopupBorder { Double, SingleDoubleShadow };

// Message box: the text split into rows at "\n", an empty row and a centred " Ok " button.
// Centred unless row and column are given (0-based, top-left corner). Waits for the user.
void ShowMessage(const std::string& text, int row = -1, int column = -1);

// Choice box: the title above one row per choice. Returns 1..n for the chosen entry, 0 on Escape.
// Besides Enter on the highlighted choice, the first letter of a choice (either case) chooses
// it at once when no other choice of the box starts with that letter.
int AskChoice(const std::string& title, const std::vector<std::string>& choices, int row = -1,
              int column = -1, PopupBorder border = PopupBorder::SingleDoubleShadow,
              int initialChoice = 0);

// The title of a question in two sentences: on one row when that fits on an 80-column screen
// with the box around it, otherwise one sentence below the other.
std::string QuestionTitle(const std::string& first, const std::string& second);

// The " Please wait... " box: on shows it (replacing an earlier one), off removes it. It takes
// no keys. Other texts use the same kind of box (the recording warning, "Playing Clipboard"):
// rows split at "\n", centred, colour 0x70, single-line border; only one such box exists.
void ShowPleaseWait(bool on, const std::string& text = " Please wait... ");

// Shows the text of an ErrorCode in a message box; codes 0 and outside 1..29 show nothing,
// except the program's own codes from 40 on (error_codes.h). While a refusal handler is set,
// it is asked first: when it takes the code (it asked a question of its own), nothing more is
// shown.
void ReportError(ErrorCode code);
// The refusal handler of the command that runs now: true when it took the code. Empty: none.
using RefusalHandler = std::function<bool(ErrorCode code)>;
void SetRefusalHandler(RefusalHandler handler);

// Tells why a file named to be opened is not taken: " Cannot find PATH " when there is no file
// of that name, " PATH is a directory, not a sound file. " for a directory, " Cannot read PATH:
// REASON " when the file may not be read (or a directory on its way not searched), the text for
// what is not a regular file (ErrorCode::System) when a pipe, socket or device stands there
// (never opened, so never waited on).
void ReportNoFileToOpen(const std::string& path);

// The please-wait box of one command that calls the engine. Show puts it up before the call;
// Starter gives the engine a call that puts it up, for work that begins after the engine's own
// checks. End reports the engine's code (ErrorCode::None shows nothing) while the box is still
// up, then takes the box down if it went up; true for ErrorCode::None. Close only takes it
// down.
class CommandWaitBox {
 public:
  void Show();
  std::function<void()> Starter();
  bool End(ErrorCode code);
  void Close();

 private:
  bool up_ = false;
};
