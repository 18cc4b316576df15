#pragma once
#include <string>

// Makes the file at path the working file; the old working file becomes the undo file and the
// previous undo file is deleted unless it is the user's own. path is emptied.
void CommitWorkingCopy(std::string& path);
// Brings the undo file back as the working file; false when there is nothing to undo.
bool UndoLastChange();
