#pragma once
// Path services: absolute paths, the directory of a path, existence tests. Each is true on
// success; while CriticalAbort is set they fail at once (false) and touch nothing.
#include <string>

bool MakeFullPath(std::string& path);           // rewrites path as absolute; true when its directory exists
bool ChangeToDirectoryOf(const std::string& path);
bool IsExistingDirectoryPart(const std::string& path);
bool FileExists(const std::string& path);       // true when it opens for reading
// After an aborted disk prompt: back to the start directory and CriticalAbort cleared; true
// when there was one to recover from.
bool RecoverFromCriticalAbort();
std::string DirectoryPart(const std::string& path);  // up to and including the last "/"
std::string NamePart(const std::string& path);       // after the last "/"
// A typed name or path without the blanks before and after it: nobody means to type them,
// and on Linux they would be part of the name.
std::string TrimmedTypedName(const std::string& typed);
