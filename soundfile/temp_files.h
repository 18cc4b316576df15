#pragma once
#include <cstdint>
#include <string>

#include "platform/files.h"

// How a file of the session is opened by name. The program's own files in the temp directory
// (a working copy or undo file it made, the new copy, the clipboard) are never reached through
// a link: other users may write to that directory. Any other file, such as the user's own file
// opened in place (which may well be the user's own link), is opened as it is named.
LinkRule LinkRuleFor(const std::string& path);

// A new, empty, uniquely named file of this run in TempDir (see run_files.h); returns its full
// path, or an empty string when the file could not be made (errno says why; when the directory
// itself refuses, LastError is ErrorCode::TempDirUnusable naming it).
std::string CreateTempFile();

// Deletes a file without waiting for the system to free its blocks, which for a sound file of
// hundreds of megabytes takes longer than the copy that replaced it: the name goes at once, the
// data are kept open and shortened a step at a time by ContinueDeletingFiles while the program
// waits for a key, and the system frees whatever is left when the program ends, however it
// ends. Nothing is left on disk under any name.
void DeleteFileInSteps(const std::string& path);
// One step: the first file waiting is shortened by kDeleteStepBytes, or closed when it is
// empty. False when no file is waiting.
bool ContinueDeletingFiles();
// Frees every waiting file at once (at exit).
void FinishDeletingFiles();
// About 5 ms of the system's work on this kind of machine, so that a key pressed meanwhile
// waits no longer than that.
constexpr int64_t kDeleteStepBytes = int64_t(8) << 20;
