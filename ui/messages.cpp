// The pop-ups: message box, choice box and the box that takes no keys, and ReportError.
#include "ui/messages.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/kit/kit.h"
#include "session/error_codes.h"
#include "ui/help.h"

namespace {

constexpr uint8_t kPopupAttr = 0x70;
constexpr uint8_t kPopupSelectedAttr = 0x07;  // the two nibbles of the pop-up colour swapped
const std::string kOkLabel = " Ok ";

// The one box that takes no keys, and its serial (the display may have been closed since).
KitWindow* gNoKeyBox = nullptr;
uint64_t gNoKeyBoxSerial = 0;

// Text without a line break gives one row, and empty text gives one empty row, so the result is
// never empty. A break at the end adds an empty last row: "a\n" becomes "a" and "".
std::vector<std::string> SplitRows(const std::string& text) {
  std::vector<std::string> rows;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    rows.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return rows;
    start = end + 1;
  }
}

// Widths are counted in screen cells as the kit measures them, not in bytes. An empty list gives
// atLeast.
int WidestRow(const std::vector<std::string>& rows, int atLeast) {
  int width = atLeast;
  for (const std::string& row : rows) width = std::max(width, KitTextCells(row));
  return width;
}

// Creates a pop-up of rows x cols text cells, centred unless row and column are given.
KitWindow* CreatePopup(int rows, int cols, int row, int column, KitBorder border) {
  // One negative coordinate is enough to centre the box both ways; the other value is then
  // ignored.
  if (row < 0 || column < 0) {
    // A frame needs one cell outside the text area, so a large centred box must not start at 0: 24
    // text rows on 25 screen rows give (25 - 24) / 2 = 0, raised to 1.
    int frame = border == KitBorder::None || border == KitBorder::Prompt ? 0 : 1;
    row = (kKitScreenRows - rows) / 2;
    column = (kKitScreenCols - cols) / 2;
    row = std::max(row, frame);
    column = std::max(column, frame);
  }
  return KitCreateWindow(row, column, rows, cols, kPopupAttr, kPopupSelectedAttr, border);
}

void PrintRows(KitWindow* w, const std::vector<std::string>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    KitPrint(w, "@p[%d,0]%s", {static_cast<int>(i), rows[i]});
  }
}

// A label as markup: "]" must be written "@]" and "%" as "%%" inside a label.
std::string LabelMarkup(const std::string& label) {
  std::string out;
  for (char c : label) {
    if (c == ']') out += "@]";
    else if (c == '%') out += "%%";
    else out += c;
  }
  return out;
}

// The answer letter of each choice: the index of its first character that is not a blank,
// when that letter (either case) starts no other choice of the box; -1 otherwise.
std::vector<int> AnswerLetters(const std::vector<std::string>& choices) {
  std::vector<int> letters;
  std::vector<char> folded;
  for (const std::string& choice : choices) {
    size_t first = choice.find_first_not_of(' ');
    // The cast keeps bytes above 127 from reaching isalnum as negative values, which it does not
    // accept. An all-blank choice yields 0, which is no letter.
    auto c = first == std::string::npos ? 0 : static_cast<unsigned char>(choice[first]);
    bool letter = std::isalnum(c) != 0;
    letters.push_back(letter ? static_cast<int>(first) : -1);
    folded.push_back(letter ? static_cast<char>(std::tolower(c)) : 0);
  }
  for (size_t i = 0; i < choices.size(); ++i) {
    // Every choice sharing a letter loses it, not just the later ones: "Yes" and "yellow" both
    // fold to "y" and both end at -1.
    if (folded[i] != 0 && std::count(folded.begin(), folded.end(), folded[i]) > 1) letters[i] = -1;
  }
  return letters;
}

KitBorder KitBorderFor(PopupBorder border) {
  return border == PopupBorder::Double ? KitBorder::Double : KitBorder::SingleDouble;
}

}  // namespace

void ShowMessage(const std::string& text, int row, int column) {
  std::vector<std::string> rows;
  if (!text.empty()) {
    rows = SplitRows(text);
    rows.push_back("");
  }
  int width = WidestRow(rows, KitTextCells(kOkLabel));
  int height = static_cast<int>(rows.size()) + 1;
  KitWindow* box = CreatePopup(height, width, row, column, KitBorder::Double);
  if (!box) return;
  PrintRows(box, rows);
  KitPrint(box, "@p[%d,%d]@fb[" + kOkLabel + "]",
           {height - 1, (width - KitTextCells(kOkLabel)) / 2,
            KitWithPrompt(KitAction([](int) { return 1; }, 1), kMessageHint)});
  SetHelpPlace(box, {"A message", nullptr});
  KitPaint(box);
  KitRun(box);
  KitDestroyWindow(box);
}

int AskChoice(const std::string& title, const std::vector<std::string>& choices, int row,
              int column, PopupBorder border, int initialChoice) {
  std::vector<std::string> titleRows = SplitRows(title);
  std::vector<std::string> entries;
  for (const std::string& choice : choices) {
    if (choice.empty()) break;  // the list ends at its empty entry
    entries.push_back(choice);
  }
  int width = std::max(WidestRow(titleRows, 1), WidestRow(entries, 1));
  int height = static_cast<int>(titleRows.size() + entries.size());
  KitWindow* box = CreatePopup(height, width, row, column, KitBorderFor(border));
  if (!box) return 0;
  PrintRows(box, titleRows);
  std::vector<int> letters = AnswerLetters(entries);
  for (size_t i = 0; i < entries.size(); ++i) {
    int number = static_cast<int>(i) + 1;
    std::string item = letters[i] >= 0 ? "@fbh" + std::to_string(letters[i]) : "@fb";
    KitPrint(box, "@p[%d,0]" + item + "[" + LabelMarkup(entries[i]) + "]",
             {static_cast<int>(titleRows.size() + i),
              KitWithPrompt(KitAction([](int value) { return value; }, number), kChoiceHint)});
  }
  SetHelpPlace(box, {"A question", nullptr});
  KitSetCurrentItem(box, initialChoice);
  KitPaint(box);
  int answer = entries.empty() ? 0 : KitRun(box);
  KitDestroyWindow(box);
  return answer;
}

std::string QuestionTitle(const std::string& first, const std::string& second) {
  constexpr int kWidestTitleRow = 74;  // 80 columns less the box's border and margins
  bool oneRow = KitTextCells(first) + 1 + KitTextCells(second) <= kWidestTitleRow;
  return first + (oneRow ? " " : "\n") + second;
}

void ShowPleaseWait(bool on, const std::string& text) {
  // The serial shows whether the pointer still stands for the box created here; without the check
  // a window already destroyed could be destroyed again.
  if (gNoKeyBoxSerial != 0 && KitWindowSerial(gNoKeyBox) == gNoKeyBoxSerial) {
    KitDestroyWindow(gNoKeyBox);
  }
  // Cleared before the early return, so a second call with on false finds nothing to remove.
  gNoKeyBox = nullptr;
  gNoKeyBoxSerial = 0;
  if (!on) return;
  std::vector<std::string> rows = SplitRows(text);
  gNoKeyBox = CreatePopup(static_cast<int>(rows.size()), WidestRow(rows, 1), -1, -1,
                          KitBorder::Single);
  if (!gNoKeyBox) return;
  gNoKeyBoxSerial = KitWindowSerial(gNoKeyBox);
  PrintRows(gNoKeyBox, rows);
  // There is no KitRun here: the call returns at once and the box stays up until the next call.
  KitPaint(gNoKeyBox);
}

namespace {
RefusalHandler gRefusalHandler;
}  // namespace

void SetRefusalHandler(RefusalHandler handler) { gRefusalHandler = std::move(handler); }

void ReportError(ErrorCode code) {
  if (gRefusalHandler && gRefusalHandler(code)) return;
  std::string text;
  if (!ErrorTextFor(code, text)) return;
  ShowMessage(text);
}

void ReportNoFileToOpen(const std::string& path) {
  FileStatus status = StatPath(path);
  int statError = errno;
  if (status.isDirectory) {
    ShowMessage(" " + path + " is a directory, not a sound file. ");
    return;
  }
  if (status.exists && !status.isRegular) {
    errno = kNotRegularFile;
    ReportError(ErrorCode::System);
    return;
  }
  // A file that is there but may not be read, or a directory on the way that may not be
  // searched: the system's reason, not "Cannot find".
  int readError = statError;
  if (status.exists) {
    readError = FileOpenRead(path).IsOpen() ? 0 : errno;
  }
  if (readError != 0 && readError != ENOENT && readError != ENOTDIR) {
    ShowMessage(" Cannot read " + path + ": " + std::strerror(readError) + " ");
    return;
  }
  ShowMessage(" Cannot find " + path + " ");
}

void CommandWaitBox::Show() {
  ShowPleaseWait(true);
  up_ = true;
}

std::function<void()> CommandWaitBox::Starter() {
  // The returned function keeps a pointer to this object, which must therefore outlive it.
  return [this] { Show(); };
}

bool CommandWaitBox::End(ErrorCode code) {
  if (code != ErrorCode::None) ReportError(code);
  Close();
  return code == ErrorCode::None;
}

void CommandWaitBox::Close() {
  // Without a Show from this object nothing is removed, so a no-key box put up by other code
  // stays.
  if (!up_) return;
  ShowPleaseWait(false);
  up_ = false;
}
