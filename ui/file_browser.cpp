// The file browser dialog: a frame with the current directory, the file-name entry, the Files
// and Directories lists and the file-format entry. Each pass runs the kit's loop from one pane,
// acts on the pane the user chose in, and builds the four panes again from the new pattern and
// the new current directory.
#include "ui/file_browser.h"

#include <strings.h>

#include <algorithm>
#include <array>

#include "audio/transport.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "session/session_state.h"
#include "soundfile/file_kind.h"
#include "soundfile/paths.h"
#include "ui/help.h"
#include "ui/messages.h"

namespace {

constexpr uint8_t kFrameSelectedAttr = 0x70;
constexpr uint8_t kPaneAttr = 0x70;
constexpr uint8_t kPaneSelectedAttr = 0x07;
const std::string kNoFiles = " (no files) ";
const std::string kNoDirectories = ".       ";
// The format entry's choices: every kind the program opens, or the files of one of its kinds.
const std::string kAllFormats = "All formats";
const std::string kFormatChoices = kAllFormats + ",WAV,VOC";

// The four panes, in the order Tab visits them.
enum Pane { NamePane, FilesPane, FormatPane, DirectoriesPane, kPaneCount };

// What Enter does in each pane, for the help.
constexpr const char* kPaneEnter[kPaneCount] = {
    "list the typed pattern (such as *.flac), go into a typed directory or choose a typed file",
    "choose the file under the cursor",
    "list that kind's files; All formats lists every file Sonitrek opens",
    "go into the directory under the cursor (.. goes up)",
};

// What one run of the dialog works on.
struct Browser {
  const char* title = "";  // what the browser is for: "Open a File" or "Delete a File"
  std::string buffer;  // the pattern being browsed; at the end it names the chosen file
  std::string format;  // the text of the file-format entry
  std::string listed;  // the pattern the Files list was built from
  std::string filesDirectory;  // the directory the Files list shows
  std::string directoriesDirectory;  // the directory the Directories list shows
  FileList files, directories;
  KitWindow* frame = nullptr;
  KitWindow* fullName = nullptr;  // the highlighted entry's whole name
  std::array<KitWindow*, kPaneCount> panes{};
  Pane start = NamePane;       // where the next pass starts
  int movingTo = -1;           // the pane a Tab was heading for in this pass, -1 for none
};

Browser* gBrowser = nullptr;  // the dialog that is running

// A pattern holds a wildcard in its last part; a directory name may hold "*" or "?" itself.
bool IsPattern(const std::string& path) {
  return NamePart(path).find_first_of("*?") != std::string::npos;
}

// A file pattern whose extension is ".WAV" in any case.
bool EndsWithWavExtension(const std::string& name) {
  return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".wav") == 0;
}

std::string WithSlash(const std::string& dir) {
  return dir.empty() || dir.back() == '/' ? dir : dir + "/";
}

// The kind whose extension the format entry shows, FileKindNone for any other text.
int KindOfExtension(const std::string& text) {
  for (int kind : {FileKindVoc, FileKindWav}) {
    if (text == FileKindExtension(kind)) return kind;
  }
  return FileKindNone;
}

// Where the extension of the pattern's last part starts (its "."), npos when it has none; a
// dot in a directory name does not count.
size_t ExtensionDot(const std::string& pattern) {
  size_t slash = pattern.rfind('/');
  size_t dot = pattern.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string::npos;
  return dot;
}

// The pattern with the extension of its last part replaced (or added when it has none); the
// directory part is never touched, even when a directory name holds a dot.
std::string WithExtension(const std::string& pattern, const std::string& extension) {
  size_t dot = ExtensionDot(pattern);
  return (dot == std::string::npos ? pattern : pattern.substr(0, dot)) + "." + extension;
}

std::string WithoutExtension(const std::string& pattern) { return pattern.substr(0, ExtensionDot(pattern)); }

// What the format entry shows for a listed pattern: "All formats" for one without an extension
// (which lists every file the program opens), else the extension of the working file's kind.
std::string FormatTextFor(const std::string& listed) {
  if (ExtensionDot(listed) == std::string::npos) return kAllFormats;
  return FileKindExtension(Session.CurrentFormat.fileKind);
}

// The frame's cells after "Current Directory: ": a longer directory is shown from its end.
constexpr int kFrameCols = 76;
constexpr int kDirectoryCells = kFrameCols - 18 - 22;

void WriteCurrentDirectory(KitWindow* frame, int trailingBlanks) {
  KitPrint(frame, "@p[4,18]   Current Directory: %s" + std::string(trailingBlanks, ' '),
           {KitTextEnd(CurrentDirectory(), kDirectoryCells)});
}

void CreateFrame(Browser& b) {
  b.frame = KitCreateWindow(1, 1, 21, kFrameCols, Session.PanelAttr, kFrameSelectedAttr,
                            KitBorder::SingleDouble);
  KitSetTitle(b.frame, std::string(" ") + b.title);
  WriteCurrentDirectory(b.frame, 29);
  KitPaint(b.frame);
}

// A name as a list entry of cells cells shows it: whole when it fits, else its start and its
// end around a "…", so that names alike at the start (take1, take2) still differ.
std::string EntryText(const std::string& name, int cells) {
  std::string shown = KitVisibleText(name);
  if (KitTextCells(shown) <= cells) return shown;
  // Cut at character boundaries: every visible character is one cell.
  std::vector<size_t> starts;
  for (size_t i = 0; i < shown.size(); ++i) {
    if ((static_cast<unsigned char>(shown[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  size_t head = size_t(cells - 1) / 2, tail = size_t(cells - 1) - head;
  return shown.substr(0, starts[head]) + "…" + shown.substr(starts[starts.size() - tail]);
}

KitWindow* CreateListPane(int row, int col, const std::string& title, const FileList& list,
                          const std::string& line, int nameCells) {
  KitWindow* pane =
      KitCreateWindow(row, col, 12, 15, kPaneAttr, kPaneSelectedAttr, KitBorder::Single);
  KitSetTitle(pane, title);
  for (const FileListEntry& entry : list) KitPrint(pane, line, {KitEntry(), EntryText(entry.name, nameCells)});
  return pane;
}

// The whole name of the entry under the cursor of a list, under the format entry: a list shows
// only the first cells of a name.
constexpr int kFullNameRow = 10, kFullNameCol = 23, kFullNameRows = 10, kFullNameCols = 33;

void ShowFullName(const std::string& heading, const std::string& name) {
  KitWindow* w = gBrowser != nullptr ? gBrowser->fullName : nullptr;
  if (w == nullptr) return;
  KitClear(w);
  KitPrint(w, "%s", {heading});
  std::string shown = KitVisibleText(name);
  int row = 1;
  size_t start = 0;
  while (start < shown.size() && row < kFullNameRows) {
    size_t end = start;
    for (int cells = 0; end < shown.size() && cells < kFullNameCols; ++cells) {
      do ++end;
      while (end < shown.size() && (static_cast<unsigned char>(shown[end]) & 0xC0) == 0x80);
    }
    KitPrint(w, "@p[%d,0]%s", {row++, shown.substr(start, end - start)});
    start = end;
  }
  KitPaint(w);
}

void ShowListedDirectory(KitWindow*, int item) {
  if (gBrowser == nullptr || item < 1 || item > int(gBrowser->directories.size())) return;
  ShowFullName("Directory:", gBrowser->directories[size_t(item - 1)].name);
}

bool FormatChanged(const Browser& b) { return b.format != FormatTextFor(b.listed); }

// The format entry's kind becomes the kind of new files and of the working file's record, and
// its extension the extension of the listed pattern; "All formats" drops the extension.
void ApplyFormatEntry(Browser& b) {
  if (b.format == kAllFormats) {
    b.buffer = WithoutExtension(b.listed);
    return;
  }
  int kind = KindOfExtension(b.format);
  if (kind == FileKindNone) return;
  Session.DefaultFormat.fileKind = int16_t(kind);
  Session.CurrentFormat.fileKind = int16_t(kind);
  b.buffer = WithExtension(b.listed, b.format);
}

// Leaving the format entry with another format acts at once, as Enter there would.
int FormatEntryLeft() {
  if (gBrowser == nullptr || !FormatChanged(*gBrowser)) return 0;
  ApplyFormatEntry(*gBrowser);
  return 1;
}

std::vector<HelpSection> BrowserHelp(KitWindow* w) {
  HelpSection keys{"Keys of the file browser", {}};
  const int tabs[] = {kKeyTab, kKeyShiftTab}, enter[] = {kKeyEnter}, escape[] = {kKeyEscape};
  keys.lines.push_back(KeysHelp(tabs, "next / previous of File name, Files, File format and Directories"));
  if (gBrowser != nullptr) {
    auto at = std::find(gBrowser->panes.begin(), gBrowser->panes.end(), w);
    if (at != gBrowser->panes.end()) keys.lines.push_back(KeysHelp(enter, kPaneEnter[at - gBrowser->panes.begin()]));
  }
  keys.lines.push_back(KeysHelp(escape, "leave the browser without choosing"));
  return {keys};
}

void BuildPanes(Browser& b) {
  b.listed = b.buffer;
  b.filesDirectory = DirectoryPart(b.buffer);
  if (b.filesDirectory.empty()) b.filesDirectory = CurrentDirectory();
  b.directoriesDirectory = CurrentDirectory();

  KitWindow* name = KitCreateWindow(2, 3, 1, 40, kPaneAttr, kPaneSelectedAttr, KitBorder::None);
  KitPrint(name, "File name: @f[###########################]", {KitTextField(&b.buffer)});
  BuildFileList(b.directoriesDirectory + "*", b.directories, kListedDirectory);
  KitWindow* directories = CreateListPane(8, 59, "Directories", b.directories, "@f[  [ %s @] ]\n", 8);
  KitSetHighlightHook(directories, ShowListedDirectory);
  BuildFileList(b.buffer, b.files, kListedFile);
  KitWindow* files = CreateListPane(8, 4, "Files", b.files, "@f[ %s ]\n", 13);
  KitSetHighlightHook(files, AuditionListedFile);
  KitWindow* format = KitCreateWindow(8, 23, 1, 30, kPaneAttr, kPaneSelectedAttr, KitBorder::None);
  b.format = FormatTextFor(b.buffer);
  KitBinding choice = KitWithLeaveHook(KitChoiceField(&b.format, kFormatChoices), FormatEntryLeft);
  KitPrint(format, "File format: @fd2[###########]",
           {KitWithPrompt(choice, "Enter the file format")});

  b.fullName = KitCreateWindow(kFullNameRow, kFullNameCol, kFullNameRows, kFullNameCols, Session.PanelAttr,
                               Session.PanelAttr, KitBorder::None);
  b.panes = {name, files, format, directories};
  for (KitWindow* pane : b.panes) {
    KitSetKeyHandler(pane, BrowserPaneKey);
    SetHelpPlace(pane, {b.title, BrowserHelp});
    KitPaint(pane);
  }
  KitPaint(b.fullName);
}

void DestroyPanes(Browser& b) {
  for (KitWindow*& pane : b.panes) {
    KitDestroyWindow(pane);
    pane = nullptr;
  }
  KitDestroyWindow(b.fullName);
  b.fullName = nullptr;
}

void ChooseDirectory(Browser& b, int n) {
  if (n >= 1 && n <= int(b.directories.size())) {
    ChangeDirectory(b.directoriesDirectory + b.directories[size_t(n - 1)].name);
  }
  b.buffer = CurrentDirectory() + NamePart(b.listed);
  b.start = DirectoriesPane;
}

// True when a file was chosen.
bool ChooseFile(Browser& b, int n) {
  b.start = FilesPane;
  if (n < 1 || n > int(b.files.size())) return false;
  const FileListEntry& entry = b.files[size_t(n - 1)];
  if (entry.attributes == kListedNothing) return false;
  b.buffer = b.filesDirectory + entry.name;
  return true;
}

// The typed text, without the blanks around it: a pattern is listed, an existing file is
// chosen, a directory is gone into with the current pattern. Anything else brings back the last
// accepted pattern. True when a file was chosen.
bool TakeTypedName(Browser& b, std::string& pattern) {
  b.start = NamePane;
  std::string typed = TrimmedTypedName(b.buffer);
  bool accepted = false;
  if (MakeFullPath(typed)) {
    if (!IsPattern(typed) && StatPath(typed).isDirectory) {
      typed = WithSlash(typed) + NamePart(b.listed);
    }
    accepted = IsPattern(typed) || FileExists(typed);
    if (!accepted && !Session.CriticalAbort) ReportNoFileToOpen(typed);
  }
  if (!accepted) {
    b.buffer = pattern;
    return false;
  }
  pattern = typed;
  b.buffer = typed;
  ChangeToDirectoryOf(typed);
  return !IsPattern(typed);
}

// Acts on the pane the pass ended in; true when a file was chosen.
bool ActOnChoice(Browser& b, KitWindow* pane, int n, std::string& pattern) {
  if (pane == nullptr) return false;
  if (pane == b.panes[DirectoriesPane]) {
    ChooseDirectory(b, n);
    return false;
  }
  if (pane == b.panes[FilesPane]) return ChooseFile(b, n);
  if (pane == b.panes[NamePane]) return TakeTypedName(b, pattern);
  if (pane == b.panes[FormatPane]) {
    b.buffer = b.listed;  // text typed but not confirmed in the name entry is dropped
    ApplyFormatEntry(b);
    b.start = b.movingTo >= 0 ? Pane(b.movingTo) : FormatPane;
  }
  return false;
}

// Runs passes until a file is chosen (true), the user escapes or a disk prompt is aborted.
bool RunPasses(Browser& b, std::string& pattern) {
  bool chosen = !IsPattern(b.buffer);
  while (!chosen && !Session.CriticalAbort) {
    b.movingTo = -1;
    int n = KitRun(b.panes[b.start]);
    if (n == 0) return false;
    chosen = ActOnChoice(b, KitChosenWindow(), n, pattern);
    if (chosen || Session.CriticalAbort) break;
    DestroyPanes(b);
    WriteCurrentDirectory(b.frame, 36);
    KitPaint(b.frame);
    BuildPanes(b);
  }
  return chosen;
}

}  // namespace

int FileBrowser(std::string& pattern, BrowseFor purpose) {
  Browser b;
  b.title = purpose == BrowseFor::Delete ? "Delete a File" : "Open a File";
  b.buffer = pattern;
  ChangeToDirectoryOf(b.buffer);
  if (RecoverFromCriticalAbort()) return 0;
  gBrowser = &b;
  CreateFrame(b);
  BuildPanes(b);
  int result = RunPasses(b, pattern) ? 1 : 0;
  DestroyPanes(b);
  KitDestroyWindow(b.frame);
  gBrowser = nullptr;
  if (RecoverFromCriticalAbort()) result = 0;
  if (result != 0) pattern = b.buffer;
  StopAudition();  // an audition still playing ends with the dialog
  return result;
}

int BuildFileList(const std::string& pattern, FileList& list, uint8_t attributes) {
  list.clear();
  bool directories = attributes == kListedDirectory;
  std::string dir = DirectoryPart(pattern);
  bool root = (dir.empty() ? CurrentDirectory() : dir) == "/";
  std::vector<DirectoryEntry> found;
  std::string name = NamePart(pattern);
  ListDirectory(dir, name, directories, found);
  // A pattern without an extension lists the files the program opens, whatever their kind.
  if (!directories && ExtensionDot(name) == std::string::npos) {
    std::erase_if(found, [](const DirectoryEntry& e) { return !HasOpenableExtension(e.name); });
  }
  if (!directories && EndsWithWavExtension(name)) {
    // ".wave" names a WAV file too: list those with the WAV files.
    std::vector<DirectoryEntry> wave;
    ListDirectory(dir, name + "e", false, wave);
    found.insert(found.end(), wave.begin(), wave.end());
  }
  if (Session.CriticalAbort) return 1;
  for (const DirectoryEntry& entry : found) {
    if (entry.hidden || (root && entry.name == "..")) continue;
    list.push_back({entry.name, attributes});
  }
  if (list.empty()) {
    list.push_back(directories ? FileListEntry{kNoDirectories, kListedDirectory}
                               : FileListEntry{kNoFiles, kListedNothing});
    return 0;
  }
  bool hasDot = std::any_of(list.begin(), list.end(),
                            [](const FileListEntry& e) { return e.name == "."; });
  if (directories && !hasDot) list.insert(list.begin(), {".", kListedDirectory});
  SortFileList(list);
  return 0;
}

void SortFileList(FileList& list) {
  // std::string compares as unsigned bytes, as strcmp does.
  std::stable_sort(list.begin(), list.end(),
                   [](const FileListEntry& a, const FileListEntry& b) { return a.name < b.name; });
}

void AuditionListedFile(KitWindow*, int item) {
  if (gBrowser == nullptr || item < 1 || item > int(gBrowser->files.size())) return;
  const FileListEntry& entry = gBrowser->files[size_t(item - 1)];
  if (entry.attributes == kListedNothing) return;
  ShowFullName("File:", entry.name);
  AuditionFile(gBrowser->filesDirectory + entry.name);
}

int BrowserPaneKey(KitWindow* pane, int key) {
  if (gBrowser == nullptr || (key != kKeyTab && key != kKeyShiftTab)) return 0;
  const auto& panes = gBrowser->panes;
  auto at = std::find(panes.begin(), panes.end(), pane);
  if (at == panes.end()) return 0;
  int step = key == kKeyTab ? 1 : kPaneCount - 1;
  int next = int((at - panes.begin() + step) % kPaneCount);
  gBrowser->movingTo = next;
  KitMoveTo(panes[size_t(next)]);
  return 1;
}
