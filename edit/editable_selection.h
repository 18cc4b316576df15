#pragma once
// The check made before every edit of the working file.
#include "session/error_codes.h"

// Refuses a file with more frames than a 32-bit count describes (ErrorCode::FileTooLong, also
// kept in LastError): no edit may cut it short.
ErrorCode CheckEditableFile();

// True when the working file's samples are plain 8- or 16-bit PCM, the encodings the edits
// work on; anything else (compressed, or PCM of another width from another program) counts as
// compressed.
bool EditableEncoding();

// Refuses compressed files (CompressedFile) and unconverted multi-chunk VOC files
// (MultiChunk), stops the transport, puts the selection in order, and refuses a selection
// outside the file (RangeNotValid), a file too long to edit (as CheckEditableFile) or an empty
// selection (SelectNothing); a refusal is also kept in LastError. ErrorCode::None when the edit
// may proceed; LastError is then left as it was.
ErrorCode CheckEditableSelection();
