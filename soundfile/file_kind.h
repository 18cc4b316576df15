#pragma once
// File kinds by name: the extension table and the name rule.
#include <string>

const char* FileKindExtension(int kind);  // "VOC" for 0, "WAV" for 1
int FileKindFromName(const std::string& name);  // FileKindVoc, FileKindWav or FileKindNone
