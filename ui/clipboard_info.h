#pragma once
// Edit > Clipboard Info: what the clipboard file holds, and playing it (edit/clipboard_play.h).

// Shows the clipboard's source, range, length and format from its header and offers to play
// it; the working file, the selection and the position stay as they are. False when there is
// no clipboard to show.
bool ClipboardInfoCommand();
