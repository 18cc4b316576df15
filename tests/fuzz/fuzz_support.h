#pragma once
// What every fuzz target shares: a private scratch directory emptied before each input, the
// kit's headless backend (every question is answered with Escape), the sound driver on SDL's
// dummy back end, and a fresh session whose temp directory is the scratch directory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// The scratch directory, ending with "/".
const std::string& Dir();
// Frees what the previous input left (files waiting to be deleted in steps), empties the
// scratch directory, makes it current, and starts a fresh session in it.
void Begin();
// Writes bytes to a file in the scratch directory and returns its path.
std::string Put(const std::string& name, const uint8_t* data, size_t size);
// The bytes of a file (empty when it cannot be read).
std::vector<uint8_t> Read(const std::string& path);
// Stops the program at once when a property every input must keep does not hold.
void Require(bool holds, const char* what);

}  // namespace fuzz
