#pragma once
#include <string>

#include "session/import_source.h"

// Makes the file at path the working file; the old working file becomes the undo file and the
// previous undo file is deleted unless it is the user's own. path is emptied.
void CommitWorkingCopy(std::string& path);
// The same for the new working copy (NewCopyPath).
void CommitNewCopy();
// The working file just committed is a converted copy of origin's file: Save asks for its name
// first, and the title and the question before it replaces that file name the original.
void MarkConvertedCopy(const CopyOrigin& origin);
// The working file becomes a document without a name (a recording, or the empty file before
// the one to open is loaded), so that Save asks for one instead of writing over another file.
void ForgetWorkingName();
// Brings the undo file back as the working file; false when there is nothing to undo.
bool UndoLastChange();
