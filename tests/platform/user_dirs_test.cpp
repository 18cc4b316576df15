#include "platform/user_dirs.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/test_files.h"

namespace {

// Sets (or, with nullopt, unsets) an environment variable for one test and puts it back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The XDG variables are used when they hold an absolute path; otherwise (unset, empty,
// relative) the directories are those under the home directory. A relative HOME names no place.
TEST(UserDirsTest, TheVariablesOrTheirDefaultsUnderTheHomeDirectory) {
  const passwd* entry = getpwuid(geteuid());
  ASSERT_NE(entry, nullptr);
  std::string own = std::string(entry->pw_dir) + (std::string(entry->pw_dir).ends_with("/") ? "" : "/");
  using Value = std::optional<std::string>;
  struct Case {
    const char* name;
    Value home, config, cache;
    std::string wantConfig, wantCache;
  } cases[] = {
      {"both set", "/h", "/c/conf", "/c/cache/", "/c/conf/sonitrek/", "/c/cache/sonitrek/"},
      {"unset", "/h/", std::nullopt, std::nullopt, "/h/.config/sonitrek/", "/h/.cache/sonitrek/"},
      {"empty", "/h", "", "", "/h/.config/sonitrek/", "/h/.cache/sonitrek/"},
      {"relative", "/h", "conf", "./cache", "/h/.config/sonitrek/", "/h/.cache/sonitrek/"},
      {"no HOME", std::nullopt, std::nullopt, "/c", own + ".config/sonitrek/", "/c/sonitrek/"},
      {"relative HOME", "h", std::nullopt, std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedVariable home("HOME", c.home), config("XDG_CONFIG_HOME", c.config), cache("XDG_CACHE_HOME", c.cache);
    EXPECT_EQ(ConfigDirectory(), c.wantConfig);
    EXPECT_EQ(CacheDirectory(), c.wantCache);
  }
}

// Every directory made is private (0700) whatever the umask; what exists keeps its mode.
TEST(UserDirsTest, MadeDirectoriesArePrivateAndExistingOnesKeepTheirMode) {
  ScopedTempDir dir;
  ASSERT_EQ(mkdir((dir / "shared").c_str(), 0755), 0);
  mode_t mask = umask(0);
  bool made = MakePrivateDirectories(dir / "shared/a/b/");
  umask(mask);
  ASSERT_TRUE(made);
  auto mode = [&](const std::string& name) {
    struct stat st {};
    stat((dir / name).c_str(), &st);
    return st.st_mode & 07777;
  };
  EXPECT_EQ(mode("shared"), 0755u);
  EXPECT_EQ(mode("shared/a"), 0700u);
  EXPECT_EQ(mode("shared/a/b"), 0700u);
  EXPECT_TRUE(MakePrivateDirectories(dir / "shared/a/b/"));  // already there
  WriteFileBytes(dir / "plain", {1});
  EXPECT_FALSE(MakePrivateDirectories(dir / "plain/sub/"));
  EXPECT_FALSE(MakePrivateDirectories(dir / "plain/"));
  EXPECT_FALSE(MakePrivateDirectories(""));
}

}  // namespace
