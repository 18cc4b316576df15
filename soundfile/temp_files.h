#pragma once
#include <string>

// A new, empty, uniquely named file in TempDir; returns its full path, or an empty string when
// the file could not be made (errno says why).
std::string CreateTempFile();
