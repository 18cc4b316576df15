#pragma once
// Path services: absolute paths, the directory of a path, existence tests. While CriticalAbort
// is set they fail at once (-1) and touch nothing.
#include <string>

int MakeFullPath(std::string& path);           // rewrites path as absolute; 0 when its directory exists
int ChangeToDirectoryOf(const std::string& path);
int IsExistingDirectoryPart(const std::string& path);
int FileExists(const std::string& path);       // 0 when it opens for reading
int RecoverFromCriticalAbort();                // 0 when no disk prompt was aborted, else -1
std::string DirectoryPart(const std::string& path);  // up to and including the last "/"
std::string NamePart(const std::string& path);       // after the last "/"
