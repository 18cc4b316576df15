#pragma once
// The clipboard file: a 42-byte ClipboardHeader followed by the raw sample bytes of the copied
// frames, in the layout of the working file they came from. Its name in TempDir is fixed.
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "platform/layouts/sound_format.h"

constexpr const char* kClipboardFileName = "~STKCLIP.TMP";
constexpr int kClipboardHeaderBytes = 42;
constexpr int kClipboardNameBytes = 13;  // at most 12 characters and the NUL

struct [[gnu::packed]] ClipboardHeader {
  char name[kClipboardNameBytes] = {};  // the document the frames came from
  int32_t start = 0;                    // first frame of the copied range in that document
  int32_t end = 0;                      // the frame after it
  uint16_t seconds = 0;                 // (end - start) / rate
  uint8_t hundredths = 0;               // ((end - start) mod rate) x 100 / rate
  SoundFormat format;                   // the working file's format at the time of the copy
};
static_assert(sizeof(ClipboardHeader) == kClipboardHeaderBytes);

// The header for frames start..end of the working file: name from DisplayName, duration at the
// working file's rate, format from CurrentFormat.
ClipboardHeader MakeClipboardHeader(int32_t start, int32_t end);
// The part of a document name after its last "/", cut to 12 bytes on a character boundary.
std::string ClipboardSourceName(const std::string& displayName);

// The header as it stands in the file (little-endian, no gaps), and back.
void EncodeClipboardHeader(const ClipboardHeader& header, uint8_t* out);
ClipboardHeader DecodeClipboardHeader(const uint8_t* in);
bool WriteClipboardHeader(FileHandle file, const ClipboardHeader& header);  // one 42-byte block

// True for a header the program writes, of a clipboard file of fileSize bytes: 8 or 16 bits,
// mono or stereo, kind VOC or WAV, no compression, a rate valid for the kind, and exactly the
// sample bytes of frames start..end after the header.
bool ClipboardHeaderFits(const ClipboardHeader& header, int64_t fileSize);

// Fills ClipboardPath from TempDir when it is empty and TempDir is not.
void EnsureClipboardPath();
// Reads the clipboard's header and the file's size. None: there is no clipboard, or what
// stands at its name is none the program wrote (a link, a pipe, which is never waited on,
// another user's file, a file too short or whose header does not fit it); Failed: it could not
// be read (errno).
enum class ClipboardRead { Fits, None, Failed };
ClipboardRead ReadClipboard(ClipboardHeader& header, int64_t& size);
// The frames a clipboard file of size bytes holds in the working file's layout.
int32_t ClipboardFramesOfSize(int64_t size);
// Frames on the clipboard in the working file's layout; -1 when there is no clipboard. 0 or
// less means the clipboard is empty. Whatever stands at the clipboard's name and is no
// clipboard the program wrote (a link, a pipe, another user's file, a file whose header does
// not fit it) counts as no clipboard; a pipe is never waited on.
int32_t ClipboardFrameCount();
// True when the clipboard's header could be read and fits the file (as above).
bool ReadClipboardHeader(ClipboardHeader& header);
// Removes the clipboard file when it is the user's (a missing one is fine; another user's is
// left alone); errno is left as it was.
void DeleteClipboardFile();
