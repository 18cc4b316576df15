#pragma once
// The configuration file dstk.cfg: a 317-byte image of part of the session.
#include <array>
#include <cstdint>
#include <string>

#include "session/session_state.h"

void LoadConfig();
void ValidateConfig();
// Reads the working file's format from the driver into CurrentFormat (trying the other kind
// when the driver refuses the first). A rate outside what the kind holds becomes 11025; that
// gives ErrInvalidRate, which the caller has the user told of. ErrNone otherwise.
int16_t CheckSampleRate();
// Where dstk.cfg lives: beside the program when one is there or that directory is writable,
// otherwise $XDG_CONFIG_HOME/sonitrek/ (default ~/.config/sonitrek/).
std::string FindConfigPath();
// The image of the session's configuration fields, and the reverse.
std::array<uint8_t, kConfigImageBytes> EncodeConfigImage();
void DecodeConfigImage(const std::array<uint8_t, kConfigImageBytes>& image);
bool WriteConfigFile();  // creates or truncates ConfigPath and writes the image
