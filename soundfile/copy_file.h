#pragma once
#include <string>

// Copies a whole file. An existing destination is replaced only when the copy is complete: the
// copy goes to a temporary file beside it, which is then renamed over it. False (errno says
// why) when it failed; the destination is then as it was.
bool CopyFile(const std::string& destination, const std::string& source);
// The file that replacing destination replaces: where it points when it is a symbolic link
// (so the link stays), otherwise destination itself.
std::string ReplacedPath(const std::string& destination);
// Writes the contents of source over the existing file at destination, in place: for a
// directory that refuses a new file beside it. Unlike CopyFile this is not safe: a copy that
// fails part way (a full disk, a power cut) leaves destination damaged. The file keeps its
// owner and permission bits. False (errno says why) when it failed.
bool CopyFileInPlace(const std::string& destination, const std::string& source);
