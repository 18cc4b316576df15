#pragma once
#include <string>

// A new, empty, uniquely named file in TempDir; returns its full path (TempDir itself when the
// file could not be made, so that whoever opens it next fails).
std::string CreateTempFile();
