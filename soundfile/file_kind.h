#pragma once
// File kinds by name: the extension table and the name rule, and the extensions of every file
// the program opens.
#include <span>
#include <string>

const char* FileKindExtension(int kind);  // "VOC" for 0, "WAV" for 1
int FileKindFromName(const std::string& name);  // FileKindVoc, FileKindWav or FileKindNone

// The extensions (lower case, without the dot) of the files the program opens: its own kinds,
// which open as they are, and the kinds the import converts. The one list of them: a reader
// that opens more kinds adds its extensions to the table in file_kind.cpp.
std::span<const char* const> OpenableExtensions();
// True when the extension of the name's last part (after its last ".") is one of them, in any
// case.
bool HasOpenableExtension(const std::string& name);
