#pragma once
// File > New: a new, empty working file in the format for new files.
#include "session/error_codes.h"

// Makes an empty working file in DefaultFormat (put in order first) and commits it, so that
// Undo brings the previous document back. On failure (ErrorCode::System with errno telling
// why, or the temp directory named, also in LastError, for the caller to report) CurrentFormat
// and the working file's header describe the old working file again. The selection and the
// position return to 0 in both cases.
ErrorCode NewWorkingFile();
