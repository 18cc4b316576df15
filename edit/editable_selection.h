#pragma once
// The check made before every edit of the working file.

// Refuses compressed files (LastError 4) and unconverted multi-chunk VOC files (18), stops the
// transport, puts the selection in order, and refuses a selection outside the file (3) or an
// empty one (27). True when the edit may proceed; LastError is then left as it was.
bool CheckEditableSelection();
