#pragma once
// The Edit menu's handlers: the please-wait box, the engine's edit (edit/edit_operations.h),
// the report of its code. Each returns true when the change was made.
#include <cstdint>

bool Cut();              // selection to the clipboard and out of the file
bool Copy();             // selection to the clipboard
bool Paste();            // clipboard inserted at the selection start
bool MixPaste();         // clipboard mixed in from the selection start
bool SelectAll();        // the whole file selected
bool DeleteSelection();  // selection out of the file
bool Erase();            // selection to the clipboard, silence left in its place
bool Trim();             // everything but the selection out of the file
bool InsertSilence();    // asks for a length, then inserts silence at the selection start

// Insert Silence once the length is known: hundredths of a second at the working file's rate,
// inserted at the selection start as it stands.
bool InsertSilenceOf(int32_t hundredths);
