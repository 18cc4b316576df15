#pragma once
// The configuration file dstk.cfg: a 317-byte image of part of the session.
#include <array>
#include <cstdint>
#include <string>

#include "session/error_codes.h"
#include "session/session_state.h"

// Reads ConfigPath; a missing, empty or short file gives the defaults of a first start. A
// stored temp directory that cannot be used gives way to the default one (RefusedTempDir names
// it); a stored work directory, to the start directory.
void LoadConfig();
void ValidateConfig();
// Reads the working file's format from the driver into CurrentFormat (trying the other kind
// when the driver refuses the first). A rate outside what the kind holds becomes 11025; that
// gives ErrorCode::InvalidRate, which the caller has the user told of. ErrorCode::None
// otherwise.
ErrorCode CheckSampleRate();
// Where dstk.cfg lives: always the user's configuration directory (ConfigDirectory,
// $XDG_CONFIG_HOME/sonitrek/), never beside the program. Empty when there is no such place.
std::string FindConfigPath();
// The image of the session's configuration fields, and the reverse.
std::array<uint8_t, kConfigImageBytes> EncodeConfigImage();
void DecodeConfigImage(const std::array<uint8_t, kConfigImageBytes>& image);
// Replaces ConfigPath by a new file that holds the image (the directories above it made as
// needed); never writes into the file there or through a link. False when it cannot.
bool WriteConfigFile();
