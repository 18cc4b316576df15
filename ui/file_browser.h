#pragma once
// The file browser: the full-screen dialog of File > Open and File > Delete, with a file-name
// entry, a list of the files matching the pattern, a list of directories and a file-format
// entry that switches the pattern between the VOC and WAV extensions.
#include <cstdint>
#include <string>
#include <vector>

struct KitWindow;

constexpr uint8_t kListedDirectory = 0x10;  // a directory (also the "nothing found" entry)
constexpr uint8_t kListedFile = 0x00;
constexpr uint8_t kListedNothing = 0xFF;  // the " (no files) " entry

// One entry of a list: the name as found on disk (the full name, however long), or one of
// the fixed texts "." , ".       " (a directory list with nothing in it) and " (no files) ".
struct FileListEntry {
  std::string name;
  uint8_t attributes = kListedFile;
};
using FileList = std::vector<FileListEntry>;

// Runs the dialog. On entry pattern holds a full path whose last part may carry "*" and "?"
// (for example "/home/me/sounds/*.WAV"); the title says what the file is chosen for.
// Returns 0 when the user cancelled, pattern then holding the last pattern the user typed and
// the dialog accepted; otherwise non-zero with pattern holding the full path of the chosen
// file. The current directory stays where the user left it. Switching the format entry sets
// the fileKind of both DefaultFormat and CurrentFormat. Nothing is left auditioning afterwards.
enum class BrowseFor { Open, Delete };
int FileBrowser(std::string& pattern, BrowseFor purpose);

// Fills list from the directory of pattern: attributes kListedFile lists the files matching
// the last part of pattern, kListedDirectory lists every directory ("." at the top when the
// directory has none of its own, ".." left out at the root "/"). Hidden names (a leading "."
// other than "." and "..") are left out. An empty result is the one entry " (no files) " or
// ".       ". The list is sorted. Returns 1 when a disk prompt was aborted, otherwise 0.
int BuildFileList(const std::string& pattern, FileList& list, uint8_t attributes);
// Sorts by the bytes of the names, case-sensitive, keeping equal names in their order.
void SortFileList(FileList& list);

// The highlight hook of the Files list: auditions the entry under the cursor (item is its
// 1-based number). Only meaningful while FileBrowser runs.
void AuditionListedFile(KitWindow* pane, int item);
// The key handler of the four panes: Tab and Shift+Tab move around the panes in the order
// file-name entry, Files, file-format entry, Directories. Returns 1 when it took the key.
int BrowserPaneKey(KitWindow* pane, int key);
