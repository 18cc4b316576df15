/*
 * Splits paths at their last slash and turns typed names into absolute paths, testing a directory
 * by actually changing into it. MakeFullPath expands the home directory, puts the current one
 * before a relative path, folds the result and then tests its directory part. The working
 * directory is shared by the whole process, so IsExistingDirectoryPart puts it back after the
 * test.
 */
#include "soundfile/paths.h"

#include <cstdlib>
#include <vector>

#include "platform/files.h"
#include "session/session_state.h"

namespace {

// Folds "//", "/./" and "dir/../" out of an absolute path; a trailing "/" is kept.
std::string Normalized(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    if (part == "..") {
      // At the root there is nothing to drop, so "/../a" becomes "/a".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  // A final "." or ".." names a directory too, so "/a/b/.." becomes "/a/" and not "/a".
  bool trailing = !path.empty() && (path.back() == '/' || path.ends_with("/.") || path.ends_with("/.."));
  if (out.empty() || trailing) out += "/";
  return out;
}

}  // namespace

std::string DirectoryPart(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NamePart(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TrimmedTypedName(const std::string& typed) {
  size_t first = typed.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return typed.substr(first, typed.find_last_not_of(' ') - first + 1);
}

bool ChangeToDirectoryOf(const std::string& path) {
  if (Session.CriticalAbort) return false;
  std::string previous = CurrentDirectory();
  std::string dir = path;
  size_t slash = path.rfind('/');
  // Without a slash the whole path is taken as the directory; "/name" needs "/" itself, since
  // cutting at 0 would leave nothing.
  if (slash != std::string::npos) dir = slash == 0 ? "/" : path.substr(0, slash);
  if (!dir.empty() && ChangeDirectory(dir)) return true;
  ChangeDirectory(previous);
  return false;
}

bool IsExistingDirectoryPart(const std::string& path) {
  if (Session.CriticalAbort) return false;
  std::string previous = CurrentDirectory();
  bool result = ChangeToDirectoryOf(path);
  ChangeDirectory(previous);
  return result;
}

bool MakeFullPath(std::string& path) {
  if (Session.CriticalAbort) return false;
  if (path == "~" || path.starts_with("~/")) {
    const char* home = std::getenv("HOME");
    // A lone "~" is cut at 1, because substr(2) on one character would throw.
    if (home != nullptr && *home != '\0') path = std::string(home) + "/" + path.substr(path.size() > 1 ? 2 : 1);
  }
  if (!path.starts_with("/")) path = CurrentDirectory() + path;
  path = Normalized(path);
  // The path stays rewritten even when this returns false.
  return IsExistingDirectoryPart(path);
}

bool FileExists(const std::string& path) {
  if (Session.CriticalAbort) return false;
  FileStatus status = StatPath(path);
  // A directory opens for reading but is no file; a pipe or device could block the program.
  if (status.exists && !status.isRegular) return false;
  return FileOpenRead(path).IsOpen();
}

bool RecoverFromCriticalAbort() {
  if (Session.CriticalAbort == 0) return false;
  ChangeDirectory(Session.StartDir);
  Session.CriticalAbort = 0;
  return true;
}
