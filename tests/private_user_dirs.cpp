// Every test process gets user directories of its own: XDG_CONFIG_HOME and XDG_CACHE_HOME name
// a fresh directory that is removed when the process ends, so that no test reads or writes the
// configuration or the cache of whoever runs the tests. A test that needs other values sets
// them itself and puts these back.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The variable that hands the directory on to a test process that a test starts again (a
// death test's child in the "threadsafe" style), which uses it and leaves its removal to the
// process that made it.
constexpr const char* kHandedOn = "SONITREK_TEST_USER_DIRS";

class PrivateUserDirectories {
 public:
  PrivateUserDirectories() : owner_(::getpid()) {
    if (std::getenv(kHandedOn) != nullptr) {
      owner_ = 0;
      return;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/sonitrek-user-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    ::setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root_ + "/cache").c_str(), 1);
    ::setenv(kHandedOn, root_.c_str(), 1);
  }
  // Only the process that made the directory removes it (a forked death test's child also
  // ends here).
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
