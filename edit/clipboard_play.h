#pragma once
// Playing the clipboard file (Edit > Clipboard Info): the driver plays it as raw samples after
// its header, in the clipboard's own format. The transport's state is not touched.
#include <cstdint>

#include "session/error_codes.h"

// Starts the play. Nothing plays without a driver, without a clipboard or while the transport
// runs (ErrorCode::None); a refusal of the driver gives ErrorCode::Driver, with its result in
// LastDriverResult.
ErrorCode PlayClipboard();
// Whether the driver is still playing (false without a driver).
bool ClipboardPlaying();
