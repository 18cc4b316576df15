#include "soundfile/partial_copy.h"

#include <algorithm>

#include "platform/files.h"
#include "soundfile/paths.h"

namespace {

constexpr const char* kPartialMark = ".sonitrek-partial-";
constexpr size_t kLongestNamePart = 200;  // the whole name stays within NAME_MAX
constexpr size_t kRandomLength = 6;       // the letters RandomFileName adds

}  // namespace

std::string PartialCopyPrefix(const std::string& target) {
  return "." + NamePart(target).substr(0, kLongestNamePart) + kPartialMark;
}

std::string PartialCopyPattern() { return std::string(".*") + kPartialMark + std::string(kRandomLength, '?'); }

bool IsPartialCopyName(const std::string& name) {
  const std::string mark = kPartialMark;
  if (name.size() < 1 + 1 + mark.size() + kRandomLength || name[0] != '.') return false;
  size_t markAt = name.size() - kRandomLength - mark.size();
  if (name.compare(markAt, mark.size(), mark) != 0) return false;
  size_t targetLength = markAt - 1;
  if (targetLength > kLongestNamePart || name.find('/') != std::string::npos) return false;
  return std::all_of(name.end() - long(kRandomLength), name.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

void RemoveDeadRunsPartialCopy(const std::string& path, const std::vector<std::string>& savedDirs) {
  if (!IsPartialCopyName(NamePart(path))) return;
  if (std::find(savedDirs.begin(), savedDirs.end(), DirectoryPart(path)) == savedDirs.end()) return;
  // Opened without following a link and only as this user's regular file; the lock tells a
  // live save's copy (a name is noted before its file is made, so a dead run may name a file
  // another run has made since).
  OwnedFile file = FileOpenOwnRegular(path);
  if (file == kNoFile) return;
  if (FileTryLock(file)) FileDelete(path);
}
