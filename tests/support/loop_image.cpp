/*
 * Builds a file system image with the system's mkfs and mount tools, and measures how much of a
 * file shares its storage. The constructor works in steps, and the first that fails leaves its
 * reason in whyNot_ and mounted_ false, so callers check mounted() before using the path. The
 * destructor reads the same members to learn how far construction got.
 */
#include "support/loop_image.h"

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace {

// Runs the command with its output thrown away; true when it ends with status 0.
bool Run(std::vector<std::string> args) {
  // The pointers lead into the strings of args, which is taken by value so that they are writable
  // and outlive the spawn.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns an error number instead of setting errno. A program that cannot be
  // started may also show up later as exit status 127, which the last line turns into false.
  if (spawned != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool OnPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::string dirs = std::string(path ? path : "") + ":/sbin:/usr/sbin";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + tool;
    // An empty entry, as in "/bin::/sbin", has end equal to start and is skipped, or the candidate
    // would be "/" plus the tool.
    if (end > start && access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

LoopImage::LoopImage(const std::string& kind, int megabytes) {
  std::string mkfs = "mkfs." + kind;
  if (geteuid() != 0) {
    whyNot_ = "mounting a " + kind + " image needs root";
    return;
  }
  if (!OnPath(mkfs)) {
    whyNot_ = mkfs + " is not installed";
    return;
  }
  image_ = place_ / (kind + ".img");
  mountPoint_ = place_ / "mnt/";
  if (mkdir(mountPoint_.c_str(), 0755) != 0) {
    whyNot_ = "cannot make the mount point";
    return;
  }
  int fd = open(image_.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
  // The shift turns megabytes into bytes (300 gives 314572800); widening to off_t first keeps 2048
  // and more from overflowing an int.
  bool sized = fd >= 0 && ftruncate(fd, off_t(megabytes) << 20) == 0;
  if (fd >= 0) close(fd);
  if (!sized || !Run({mkfs, "-q", "-f", image_})) {
    whyNot_ = mkfs + " failed";
    return;
  }
  if (!Run({"mount", "-o", "loop", image_, mountPoint_})) {
    whyNot_ = "the kernel would not mount a " + kind + " image (no loop devices here?)";
    return;
  }
  mounted_ = true;
}

LoopImage::~LoopImage() {
  if (mounted_ && umount2(mountPoint_.c_str(), 0) != 0) {
    // Still busy (a file held open): detached now, gone once it is closed; never removed
    // through the mount point.
    umount2(mountPoint_.c_str(), MNT_DETACH);
  }
  // The paths are still empty if the constructor gave up early. place_ is destroyed after this
  // body, so its directory goes only once the mount is off.
  if (!image_.empty()) unlink(image_.c_str());
  if (!mountPoint_.empty()) rmdir(mountPoint_.c_str());
}

int64_t SharedBytes(const std::string& path, int64_t from, int64_t to) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  constexpr unsigned kExtents = 512;
  // One buffer holds the request header and, right behind it, the array of extents the kernel
  // fills in.
  std::vector<uint8_t> space(sizeof(fiemap) + kExtents * sizeof(fiemap_extent));
  int64_t shared = 0;
  uint64_t next = uint64_t(from);
  bool ok = true, last = false;
  while (ok && !last && next < uint64_t(to)) {
    auto* map = reinterpret_cast<fiemap*>(space.data());
    *map = fiemap{};
    map->fm_start = next;
    map->fm_length = uint64_t(to) - next;
    map->fm_flags = FIEMAP_FLAG_SYNC;
    map->fm_extent_count = kExtents;
    ok = ioctl(fd, FS_IOC_FIEMAP, map) == 0;
    // No extents means only a hole is left in the range, so the total so far stands.
    if (!ok || map->fm_mapped_extents == 0) break;
    for (unsigned i = 0; i < map->fm_mapped_extents; ++i) {
      const fiemap_extent& e = map->fm_extents[i];
      // The kernel reports whole extents, which can stick out of the range, so each is clipped.
      // With from 4096 and to 12288, an extent covering 0 to 8192 counts 4096 bytes.
      int64_t a = std::max<int64_t>(int64_t(e.fe_logical), from);
      int64_t b = std::min<int64_t>(int64_t(e.fe_logical + e.fe_length), to);
      if ((e.fe_flags & FIEMAP_EXTENT_SHARED) != 0 && b > a) shared += b - a;
      // The next request starts where the last extent seen ended, which carries the scan past 512
      // extents.
      next = e.fe_logical + e.fe_length;
      last = last || (e.fe_flags & FIEMAP_EXTENT_LAST) != 0;
    }
  }
  close(fd);
  return ok ? shared : -1;
}
