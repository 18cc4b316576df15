#pragma once
// Edit > Clipboard Info: what the clipboard file holds, and playing it.

// Shows the clipboard's source, range, length and format from its header and offers to play
// it; the working file, the selection and the position stay as they are. False when there is
// no clipboard to show.
bool ClipboardInfoCommand();

// Starts the driver on the clipboard file as raw samples after its header, in the clipboard's
// own format. Nothing plays without a driver, without a clipboard or while the transport runs;
// a refusal of the driver is reported. The transport's state is not touched.
void PlayClipboard();
