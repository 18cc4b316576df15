#include "fuzz_support.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/files.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_headless.h"
#include "platform/layouts/sound_header.h"
#include "platform/sound/kpl.h"
#include "session/document_rules.h"
#include "session/session_state.h"
#include "soundfile/temp_files.h"

namespace fuzz {

namespace {

// In $TMPDIR when it is set (the test run points it at a directory it removes afterwards).
std::string MakeDir() {
  // An unset or relative TMPDIR falls back to /tmp, so the result is an absolute path.
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/sonitrek-fuzz-XXXXXX";
  // mkdtemp writes the final name over the X characters in pattern itself.
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern + "/";
}

// The descriptors the process holds open; an input leaves none behind, so this stays small for
// as long as the fuzzer runs.
int OpenDescriptors() {
  int count = 0;
  DIR* d = ::opendir("/proc/self/fd");
  if (d == nullptr) return 0;
  while (::readdir(d) != nullptr) ++count;
  ::closedir(d);
  return count;
}

// The name is appended directly, so dir must end in a slash. Subdirectories stay, as unlink does
// not remove them.
void Empty(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") ::unlink((dir + name).c_str());
  }
  ::closedir(d);
}

struct World {
  std::string dir = MakeDir();
  World() {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    KitOpenHeadless();
    KitHeadlessSetOutOfKeys([] { return kKeyEscape; });
    KplOpen(0);
  }
  // An abort skips this destructor, so the files of a failing input remain on disk.
  ~World() {
    KplClose();
    KitCloseDisplay();
    Empty(dir);
    ::rmdir(dir.c_str());
  }
};

World& TheWorld() {
  static World world;
  return world;
}

}  // namespace

const std::string& Dir() { return TheWorld().dir; }

void Begin() {
  World& world = TheWorld();
  KplStop();
  // What the last input deleted is still open, waiting to be shortened in steps while the
  // program waits for a key, which no fuzz input does: freed here, or the descriptors of
  // every input pile up until the process runs out of them.
  FinishDeletingFiles();
  Require(OpenDescriptors() < 128, "no input leaves descriptors open");
  // One scripted Escape per input keeps the headless kit from taking the run for a program
  // that asks for ever; every later question is answered with Escape too.
  if (KitHeadlessKeysLeft() == 0) KitHeadlessPushKey(kKeyEscape);
  Empty(world.dir);
  ChangeDirectory(world.dir);
  DocumentForRules().WorkingHeader.reset();
  ResetSessionState();
  Session.StartDir = world.dir;
  Session.TempDir = world.dir;
  Session.WorkDir = world.dir;
  Session.AutoRewind = 1;
  Session.DriverPresent = 1;
}

std::string Put(const std::string& name, const uint8_t* data, size_t size) {
  std::string path = Dir() + name;
  OwnedFile file = FileCreate(path);
  if (file == kNoFile) std::abort();
  FileWrite(file, data, int64_t(size));
  file.Close();
  return path;
}

std::vector<uint8_t> Read(const std::string& path) {
  std::vector<uint8_t> bytes;
  OwnedFile file = FileOpenRead(path);
  if (file == kNoFile) return bytes;
  int64_t length = FileLength(file);
  bytes.resize(size_t(length > 0 ? length : 0));
  int64_t got = FileRead(file, bytes.data(), int64_t(bytes.size()));
  bytes.resize(size_t(got > 0 ? got : 0));
  file.Close();
  return bytes;
}

// Aborting makes the fuzzer report the current input as a crash.
void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

}  // namespace fuzz
