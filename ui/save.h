#pragma once
// Save, Save As and the "Save changes?" question.
#include <string>

// Makes the working file's contents the file at path (a full path). 0 on success (Modified is
// then 0), -1 on failure, which it has reported unless a disk prompt was aborted. The file at
// path is replaced only by a complete file, so a failed save leaves it as it was; the one
// exception is a directory that refuses a new file beside the file, where the user is asked
// whether to write over the file itself, and kSaveDeclined is returned when the answer is no.
constexpr int kSaveDeclined = -2;
int SaveToPath(const std::string& path);
int SaveAction(int value);    // File > Save; stores and returns CmdSave
int SaveAsAction(int value);  // File > Save As; stores and returns CmdSaveAs
int SaveChangesPrompt();      // 0: go on; 1: abandon the command

// The path with the extension of kind ("wav" or "voc"): an extension that names the kind in any
// case ("take.Wav") is kept; otherwise the file name's last "." and what follows are replaced
// by the lower-case one (a name without one, or a hidden name such as ".take", gets it
// appended). The directory part is left alone, dots and all.
std::string WithKindExtension(const std::string& path, int kind);
