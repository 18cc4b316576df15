#pragma once
// Playing the clipboard file (Edit > Clipboard Info): the driver plays it as raw samples after
// its header, in the clipboard's own format. The transport's state is not touched.
#include <cstdint>

// Starts the play. Nothing plays without a driver, without a clipboard or while the transport
// runs (ErrNone); a refusal of the driver gives ErrDriver, with its result in LastDriverResult.
int16_t PlayClipboard();
// Whether the driver is still playing (false without a driver).
bool ClipboardPlaying();
