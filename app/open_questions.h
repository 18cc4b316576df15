#pragma once
// What opening a file asks the user: the multi-chunk prompt, the import question, why a file
// cannot be imported, and the please-wait box with the percentage of a long conversion, which
// Escape cancels.
#include <string>
#include <vector>

#include "soundfile/open_sound_file.h"

const std::string& ImportPromptText();
const std::vector<std::string>& ImportPromptChoices();
// Why a file libsndfile reads cannot be imported, in plain words.
std::string ImportRefusalText(ImportCheck why, const ImportSource& source);
// The please-wait box's text at a percentage.
std::string ProgressText(int percent);

// The questions on the screen; each call starts a fresh progress display.
OpenQuestions ScreenOpenQuestions();

// Opens the named file with the questions on the screen (see OpenSoundFileWith).
void OpenSoundFile(const std::string& name);
