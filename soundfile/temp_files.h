#pragma once
#include <string>

// A new, empty, uniquely named file in TempDir; returns its full path, or an empty string when
// the file could not be made (errno says why; when the directory itself refuses, LastError is
// ErrTempDirUnusable naming it).
std::string CreateTempFile();
