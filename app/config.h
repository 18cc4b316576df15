#pragma once
// The configuration file dstk.cfg: a 317-byte image of part of the session.
#include <array>
#include <cstdint>
#include <string>

#include "app/session_state.h"

void LoadConfig();
void ValidateConfig();
void CheckSampleRate();
// Where dstk.cfg lives: beside the program when one is there or that directory is writable,
// otherwise $XDG_CONFIG_HOME/sonitrek/ (default ~/.config/sonitrek/).
std::string FindConfigPath();
// The image of the session's configuration fields, and the reverse.
std::array<uint8_t, kConfigImageBytes> EncodeConfigImage();
void DecodeConfigImage(const std::array<uint8_t, kConfigImageBytes>& image);
bool WriteConfigFile();  // creates or truncates ConfigPath and writes the image
