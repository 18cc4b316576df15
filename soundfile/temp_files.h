#pragma once
#include <string>

// A new, empty, uniquely named file of this run in TempDir (see run_files.h); returns its full
// path, or an empty string when the file could not be made (errno says why; when the directory
// itself refuses, LastError is ErrTempDirUnusable naming it).
std::string CreateTempFile();
