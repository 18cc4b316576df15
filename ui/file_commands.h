#pragma once
#include <string>

// The multi-chunk prompt: a centred choice box; returns a MultiChunkChoice.
int AskMultiChunkChoice(int verdict);
// Makes the named file the working file (OpenSoundFileWith, asking with the prompt) and
// reports a failure.
void OpenSoundFile(const std::string& name);

// File > Open and File > Delete: both pick a file in the file browser, starting in WorkDir with
// the pattern of the working file's kind, and rebuild the main screen afterwards.

// File > Open (MenuCommand 1). Asks "Save changes?" first (an answer that cancels ends the
// command with the main screen untouched); otherwise closes the main screen, runs the browser
// and opens the chosen file, then builds and paints the main screen again. A kind switched in
// the browser stays the kind of new files; the working file's record keeps its own kind unless
// a file is opened.
void OpenFileCommand();

// File > Delete (MenuCommand 28). Closes the main screen, runs the browser and deletes the
// chosen file once the user answers yes, then builds and paints the main screen again. A kind
// switched in the browser stays the kind of new files only.
void DeleteFileCommand();
