/*
 * Keeps a snapshot of device, inode, size and modification time for each path noted and compares
 * it with the file there later, so the program's own save also reads as a change until
 * NoteFileSeen is called again.
 */
#include "soundfile/seen_files.h"

#include <map>

#include "platform/files.h"

namespace {

struct Seen {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modified = 0;
  bool operator==(const Seen&) const = default;
};

// By full path; a session sees few files.
std::map<std::string, Seen> gSeen;

Seen Now(const FileStatus& status) { return {status.device, status.inode, status.size, status.modifiedNs}; }

}  // namespace

void NoteFileSeen(const std::string& path) {
  FileStatus status = StatPath(path);
  if (status.exists) gSeen[path] = Now(status);
  else gSeen.erase(path);
}

bool ChangedSinceSeen(const std::string& path) {
  auto found = gSeen.find(path);
  if (found == gSeen.end()) return false;
  FileStatus status = StatPath(path);
  return status.exists && !(Now(status) == found->second);
}
