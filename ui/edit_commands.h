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

// The question that a refusal for a compressed working file becomes, and its choices.
const char* const kPcmCopyQuestion = "Compressed file - cannot edit. Convert a copy to 16-bit PCM to edit it?";
// Runs an edit or transform command. When the command is refused because the working file is
// compressed in an encoding the player decodes, the refusal becomes the question above; after
// yes a 16-bit PCM copy becomes the working file (the compressed file kept for Undo) and the
// command runs again, on the copy. After no, or for an encoding the player does not decode, the
// file stays as it is and plays as before.
bool OfferingPcmCopy(bool (*command)());
