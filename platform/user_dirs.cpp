/*
 * Finds the user's configuration and cache directories and creates directory paths on request. The
 * lookups only build names; an empty result means no home directory was found, and
 * MakePrivateDirectories answers false to it, so a lookup's result can be passed on unchecked.
 */
#include "platform/user_dirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/files.h"

namespace {

constexpr const char* kProgramDir = "sonitrek/";

std::string WithSlash(std::string dir) {
  // back() needs a string that is not empty; the callers have already seen a leading slash.
  if (dir.back() != '/') dir += '/';
  return dir;
}

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home == '/') return WithSlash(home);
  if (home != nullptr && *home != '\0') return "";  // a relative HOME names no fixed place
  const passwd* entry = ::getpwuid(::geteuid());
  if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') return WithSlash(entry->pw_dir);
  return "";
}

// $variable/sonitrek/ when the variable holds an absolute path, else ~/fallback/sonitrek/.
std::string UserDirectory(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value != nullptr && *value == '/') return WithSlash(value) + kProgramDir;
  std::string home = HomeDirectory();
  if (home.empty()) return "";
  return home + fallback + kProgramDir;
}

}  // namespace

std::string ConfigDirectory() { return UserDirectory("XDG_CONFIG_HOME", ".config/"); }

std::string CacheDirectory() { return UserDirectory("XDG_CACHE_HOME", ".cache/"); }

bool MakePrivateDirectories(const std::string& dir) {
  if (dir.empty()) return false;
  // Starting after the root slash, "/a/b/" makes "/a" and then "/a/b"; without the last slash,
  // "/a/b" is made after the loop.
  for (size_t slash = dir.find('/', 1); slash != std::string::npos; slash = dir.find('/', slash + 1)) {
    std::string part = dir.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  if (dir.back() != '/' && ::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // EEXIST is also what a plain file of that name gives, so the result has to be checked.
  return StatPath(dir).isDirectory;
}
