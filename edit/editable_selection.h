#pragma once

#include "session/error_codes.h"
// The check made before every edit of the working file.

// Refuses a file with more frames than a 32-bit count describes (LastError
// ErrorCode::FileTooLong): no edit may cut it short.
ErrorCode CheckEditableFile();

// True when the working file's samples are plain 8- or 16-bit PCM, the encodings the edits
// work on; anything else (compressed, or PCM of another width from another program) counts as
// compressed.
bool EditableEncoding();

// Refuses compressed files (LastError 4) and unconverted multi-chunk VOC files (18), stops the
// transport, puts the selection in order, and refuses a selection outside the file (3), a file
// too long to edit (as CheckEditableFile) or an empty selection (27). True when the edit may
// proceed; LastError is then left as it was.
ErrorCode CheckEditableSelection();
