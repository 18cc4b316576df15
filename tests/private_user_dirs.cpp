// Every test process gets user directories of its own: XDG_CONFIG_HOME and XDG_CACHE_HOME name
// a fresh directory that is removed when the process ends, so that no test reads or writes the
// configuration or the cache of whoever runs the tests. A test that needs other values sets
// them itself and puts these back.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class PrivateUserDirectories {
 public:
  PrivateUserDirectories() : owner_(::getpid()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/sonitrek-user-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    ::setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root_ + "/cache").c_str(), 1);
  }
  // Only the process that made the directory removes it (a death test's child also ends here).
  ~PrivateUserDirectories() {
    if (::getpid() != owner_) return;
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

 private:
  pid_t owner_;
  std::string root_;
};

PrivateUserDirectories gPrivateUserDirectories;

}  // namespace
