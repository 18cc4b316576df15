#pragma once
#include <string>
#include <vector>

#include "edit/open_sound_file.h"

// What opening a file asks the user. The multi-chunk prompt: a centred choice box; without
// loadAsIs its second choice is left out; returns a MultiChunkChoice.
int AskMultiChunkChoice(int verdict, bool loadAsIs = true);
// The import question for a stream of the file: what the file is and what a copy keeps of it;
// for more than two channels, the choice of what to take.
std::string ImportPromptText(const ImportSource& source, size_t stream);
// Its choices: convert or cancel, or for more than two channels the two mix-downs, two
// channels by number (when a list of them fits the screen), or cancel.
const std::vector<std::string>& ImportPromptChoices(int channels);
// Asks which stream (when the file holds several), the import question, and which two
// channels when the user takes two; false when the user cancels any of them.
bool AskImportChoice(const ImportSource& source, ImportChoice& choice);
// Why a sound file cannot be opened, in plain words (its rate, against the range of its kind).
std::string ImportRefusalText(ImportCheck why, const ImportSource& source);
// The please-wait box's text at a percentage.
std::string ProgressText(int percent);
// A conversion's progress on the screen: the please-wait box with its percentage, Escape stops
// it; each call starts a fresh display.
ConversionProgress ScreenConversionProgress();
// The questions on the screen, with the please-wait box showing how far a conversion is
// (Escape stops it); each call starts a fresh progress display.
OpenQuestions ScreenOpenQuestions();
// Makes the named file the working file (OpenSoundFileWith, asking on the screen) and reports
// a failure.
void OpenSoundFile(const std::string& name);

// File > Open and File > Delete: both pick a file in the file browser, starting in WorkDir with
// the pattern of the working file's kind, and rebuild the main screen afterwards.

// File > Open (command 1). Asks "Save changes?" first (an answer that cancels ends the
// command with the main screen untouched); otherwise closes the main screen, runs the browser
// and opens the chosen file, then builds and paints the main screen again. A kind switched in
// the browser stays the kind of new files; the working file's record keeps its own kind unless
// a file is opened.
void OpenFileCommand();

// File > Delete (command 28). Closes the main screen, runs the browser and deletes the
// chosen file once the user answers yes, then builds and paints the main screen again. A kind
// switched in the browser stays the kind of new files only.
void DeleteFileCommand();
