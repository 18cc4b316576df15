#pragma once
// Save, Save As and the "Save changes?" question.
#include <string>

int SaveAction(int value);    // File > Save; stores and returns CmdSave
int SaveAsAction(int value);  // File > Save As; stores and returns CmdSaveAs
int SaveChangesPrompt();      // 0: go on; 1: abandon the command

// The path with the extension of kind ("wav" or "voc"): an extension that names the kind in any
// case ("take.Wav") is kept; otherwise the file name's last "." and what follows are replaced
// by the lower-case one (a name without one, or a hidden name such as ".take", gets it
// appended). The directory part is left alone, dots and all.
std::string WithKindExtension(const std::string& path, int kind);
