#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

bool (*FileFailureSeam)(FileCallKind kind) = nullptr;

namespace {

CriticalErrorPrompt gPrompt = nullptr;
// The prompt talks to the user, so only the thread that installed it may ask; the sound
// driver's own threads simply see the failure.
std::thread::id gPromptThread;

// True when the installed failure seam makes this call fail (it has then set errno).
bool InjectedFailure(FileCallKind kind) { return FileFailureSeam != nullptr && FileFailureSeam(kind); }

bool MayPrompt() { return gPrompt != nullptr && std::this_thread::get_id() == gPromptThread; }

bool IsCriticalError(int error) { return error == EIO || error == ENOMEDIUM || error == ENXIO; }

// Runs one system call, asking the critical-error prompt whether to retry when the device is
// not ready. fn returns a negative value on failure with errno set.
template <typename Fn>
auto Guarded(FileCallKind kind, Fn fn) -> decltype(fn()) {
  // The seam is asked again on each pass, so after a one-time injected EIO and the answer "retry"
  // the real call runs on the second pass.
  for (;;) {
    decltype(fn()) result;
    if (InjectedFailure(kind)) {
      result = -1;
    } else {
      result = fn();
      if (result >= 0) return result;
    }
    int error = errno;
    // An ordinary error such as ENOENT never reaches the user. errno is put back afterwards
    // because the prompt may have changed it.
    if (!IsCriticalError(error) || !MayPrompt() || !gPrompt(error)) {
      errno = error;
      return result;
    }
  }
}

// O_CLOEXEC keeps the descriptor out of programs this process starts. mode counts only when flags
// contain O_CREAT.
FileHandle OpenWith(const std::string& path, int flags, FileCallKind kind, mode_t mode = 0666) {
  return Guarded(kind, [&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); });
}

// Opens without waiting (a pipe with no writer, a device that is not ready), takes only a
// regular file, and then gives the descriptor ordinary blocking reads and writes.
FileHandle OpenRegular(const std::string& path, int flags, FileCallKind kind, LinkRule links) {
  // O_NOFOLLOW concerns the last name of the path only; links among its directories are still
  // followed.
  if (links == LinkRule::Refuse) flags |= O_NOFOLLOW;
  FileHandle file = OpenWith(path, flags | O_NONBLOCK, kind);
  if (file == kNoFile) return kNoFile;
  struct stat st;
  // The check is made on the open descriptor, not on the path, so it holds for the very file that
  // will be used even if the name is given to another one meanwhile.
  if (::fstat(file, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(file);
    // Set after the close, which could otherwise overwrite it.
    errno = kNotRegularFile;
    return kNoFile;
  }
  ::fcntl(file, F_SETFL, ::fcntl(file, F_GETFL) & ~O_NONBLOCK);
  return file;
}

}  // namespace

// Files opened for reading are read from start to end (sound data, headers): the system is told
// so, which doubles how far it reads ahead, as cp and cat do.
OwnedFile FileOpenRead(const std::string& path, LinkRule links) {
  FileHandle file = OpenRegular(path, O_RDONLY, FileCallKind::Open, links);
  if (file != kNoFile) ::posix_fadvise(file, 0, 0, POSIX_FADV_SEQUENTIAL);
  return OwnedFile(file);
}

OwnedFile FileOpenReadWrite(const std::string& path, LinkRule links) {
  return OwnedFile(OpenRegular(path, O_RDWR, FileCallKind::Open, links));
}

OwnedFile FileCreate(const std::string& path) {
  return OwnedFile(OpenRegular(path, O_RDWR | O_CREAT | O_TRUNC, FileCallKind::Create, LinkRule::Follow));
}

OwnedFile FileCreateExclusive(const std::string& path) {
  return OwnedFile(OpenWith(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, FileCallKind::Create, 0600));
}

OwnedFile FileOpenOwnRegular(const std::string& path) {
  FileHandle file = OpenRegular(path, O_RDWR, FileCallKind::Open, LinkRule::Refuse);
  if (file == kNoFile) return OwnedFile();
  struct stat st;
  if (::fstat(file, &st) != 0 || st.st_uid != ::geteuid()) {
    ::close(file);
    errno = EPERM;
    return OwnedFile();
  }
  return OwnedFile(file);
}

// The lock belongs to the open file, not to the process, so a second open of the same file in this
// process is refused as well.
bool FileTryLock(FileHandle file) { return ::flock(file, LOCK_EX | LOCK_NB) == 0; }

bool FileTruncate(FileHandle file, int64_t length) { return ::ftruncate(file, off_t(length)) == 0; }

// fdatasync writes the data and what is needed to read it back, such as the length, but may leave
// out the times. The prompt is not asked here, so even EIO is returned at once.
bool FileSync(FileHandle file) {
  if (InjectedFailure(FileCallKind::Sync)) return false;
  return ::fdatasync(file) == 0;
}

namespace {

// Repeats a read or write until count bytes have moved, the file ends (0) or it fails; the
// bytes moved, or -1 when nothing moved before the failure.
template <typename Transfer>
int64_t TransferAll(FileCallKind kind, int64_t count, Transfer transfer) {
  // The seam is asked once for each system call, so one FileRead or FileWrite may count several
  // times; a count of zero makes no call at all.
  int64_t done = 0;
  while (done < count) {
    ssize_t n = Guarded(kind, [&] { return transfer(done, size_t(count - done)); });
    if (n < 0) {
      if (errno == EINTR) continue;
      // If 60 of 100 bytes are written and the disk is then full, the result is 60 with errno
      // ENOSPC; callers must compare the result with count, not only test for -1.
      return done > 0 ? done : -1;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

}  // namespace

int64_t FileRead(FileHandle file, void* buffer, int64_t count) {
  auto* p = static_cast<uint8_t*>(buffer);
  return TransferAll(FileCallKind::Read, count, [&](int64_t done, size_t n) { return ::read(file, p + done, n); });
}

int64_t FileWrite(FileHandle file, const void* buffer, int64_t count) {
  const auto* p = static_cast<const uint8_t*>(buffer);
  return TransferAll(FileCallKind::Write, count, [&](int64_t done, size_t n) { return ::write(file, p + done, n); });
}

int64_t FileSeek(FileHandle file, int64_t offset, SeekFrom from) {
  int whence = from == SeekFrom::Start ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
  return Guarded(FileCallKind::Seek, [&] { return int64_t(::lseek(file, off_t(offset), whence)); });
}

// Asks for the status instead of seeking to the end, so the file position stays where it is.
int64_t FileLength(FileHandle file) {
  struct stat st;
  int r = Guarded(FileCallKind::Stat, [&] { return ::fstat(file, &st); });
  return r < 0 ? -1 : int64_t(st.st_size);
}

bool FileClose(FileHandle file) {
  if (file < 0) return false;
  if (InjectedFailure(FileCallKind::Close)) {
    int error = errno;
    ::close(file);  // the descriptor is released whatever the outcome
    errno = error;
    return false;
  }
  return ::close(file) == 0;
}

namespace {
// Between file systems the bytes pass through memory a megabyte at a time.
constexpr size_t kUserCopyBlock = size_t(1) << 20;
}  // namespace

// Begins with copies inside the kernel and changes over to the buffer for good once the kernel
// declines. The null offsets make copy_file_range use and advance both files' own positions, so
// the buffered copy goes on exactly where the kernel stopped.
int64_t FileCopyBytes(FileHandle in, FileHandle out, int64_t count) {
  int64_t done = 0;
  bool kernelCopy = true;
  std::vector<uint8_t> buffer;
  while (done < count) {
    int64_t want = count - done;
    if (kernelCopy) {
      ssize_t n = Guarded(FileCallKind::Write, [&] {
        // At most 1 GiB is asked for in one call, so a 3 GiB copy takes at least three.
        return ::copy_file_range(in, nullptr, out, nullptr, size_t(want > (1 << 30) ? (1 << 30) : want), 0);
      });
      if (n > 0) {
        done += n;
        continue;
      }
      if (n == 0) break;
      // These errors are taken to mean that the kernel cannot copy between these two files;
      // others, such as ENOSPC, end the copy. The buffer gets its memory only here, when it is
      // first needed.
      if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF) {
        kernelCopy = false;
        buffer.resize(kUserCopyBlock);
        continue;
      }
      return done > 0 ? done : -1;
    }
    int64_t chunk = want < int64_t(buffer.size()) ? want : int64_t(buffer.size());
    int64_t got = FileRead(in, buffer.data(), chunk);
    if (got < 0) return done > 0 ? done : -1;
    if (got == 0) break;
    int64_t put = FileWrite(out, buffer.data(), got);
    // in has already moved past bytes that out did not get, so the positions no longer correspond
    // and the whole copy counts as failed, even if earlier blocks arrived.
    if (put != got) return -1;
    done += got;
  }
  return done;
}

int64_t FileBlockSize(FileHandle file) {
  struct statfs fs;
  if (::fstatfs(file, &fs) != 0) return 0;
  int64_t size = int64_t(fs.f_bsize);
  constexpr int64_t kLargest = int64_t(1) << 20;
  return size >= 512 && size <= kLargest && (size & (size - 1)) == 0 ? size : 0;
}

bool FileDelete(const std::string& path) {
  return Guarded(FileCallKind::Delete, [&] { return ::unlink(path.c_str()); }) == 0;
}

OwnedFile FileUnlinkKeepingData(const std::string& path) {
  // Writable, so that it can be shortened; never through a link, whose target is not ours.
  FileHandle file = FileOpenReadWrite(path, LinkRule::Refuse).Release();
  if (file == kNoFile) file = FileOpenRead(path, LinkRule::Refuse).Release();
  if (!FileDelete(path)) {
    if (file != kNoFile) ::close(file);
    return OwnedFile();
  }
  struct stat st;
  if (file != kNoFile && (::fstat(file, &st) != 0 || st.st_nlink != 0)) {
    ::close(file);  // another name still shows the data: they must stay as they are
    return OwnedFile();
  }
  return OwnedFile(file);
}

bool FileShortenTo(FileHandle file, int64_t length) {
  return ::ftruncate(file, off_t(length)) == 0;
}

// A file already at to is replaced in one step. Both names must lie on the same file system,
// otherwise the call fails with EXDEV.
bool FileRename(const std::string& from, const std::string& to) {
  return Guarded(FileCallKind::Rename, [&] { return ::rename(from.c_str(), to.c_str()); }) == 0;
}

bool IsOwnRegularFile(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

bool FileOwnedByUser(FileHandle file) {
  struct stat st;
  return ::fstat(file, &st) == 0 && st.st_uid == ::geteuid();
}

bool FileDeleteOwn(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (st.st_uid != ::geteuid()) {
    errno = EPERM;
    return false;
  }
  return FileDelete(path);
}

uint32_t SavedFileMode(const std::string& path) {
  struct stat st;
  // The mask 07777 keeps the set-user, set-group and sticky bits along with the nine permission
  // bits.
  if (Guarded(FileCallKind::Stat, [&] { return ::stat(path.c_str(), &st); }) == 0) return st.st_mode & 07777;
  // umask() tells the old value only while setting a new one, hence the change to 0 and back. With
  // a umask of 022 the result is 0666 & ~022 = 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool FileSetMode(const std::string& path, uint32_t mode) {
  return Guarded(FileCallKind::Stat, [&] { return ::chmod(path.c_str(), mode_t(mode)); }) == 0;
}

bool FileHandleSetMode(FileHandle file, uint32_t mode) {
  return Guarded(FileCallKind::Stat, [&] { return ::fchmod(file, mode_t(mode)); }) == 0;
}

FileStatus StatPath(const std::string& path) {
  FileStatus status;
  struct stat st;
  if (Guarded(FileCallKind::Stat, [&] { return ::stat(path.c_str(), &st); }) != 0) return status;
  status.exists = true;
  status.isDirectory = S_ISDIR(st.st_mode);
  status.isRegular = S_ISREG(st.st_mode);
  status.size = st.st_size;
  status.device = st.st_dev;
  status.inode = st.st_ino;
  status.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return status;
}

int64_t FindFileSize(const std::string& path) {
  FileStatus status = StatPath(path);
  if (!status.exists || status.isDirectory) return -1;
  return status.size;
}

bool SameFile(const std::string& a, const std::string& b) {
  FileStatus sa = StatPath(a), sb = StatPath(b);
  // Inode numbers are unique only within one file system, so the device is compared too. Hard
  // links to one file, and symbolic links to it, count as the same.
  return sa.exists && sb.exists && sa.device == sb.device && sa.inode == sb.inode;
}

bool IsWritableDirectory(const std::string& dir) {
  FileStatus status = StatPath(dir);
  // Creating a file in a directory takes search permission as well as write permission.
  return status.exists && status.isDirectory && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

bool MakeDirectories(const std::string& dir) {
  std::string partial;
  for (size_t i = 0; i < dir.size(); ++i) {
    partial += dir[i];
    // Acts at each slash and at the end: "/a/b" makes "/a/" and then "/a/b", while the leading
    // slash alone is passed over.
    if ((dir[i] == '/' && i > 0) || i + 1 == dir.size()) {
      if (::mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
  }
  // EEXIST also comes back when something other than a directory has the name, so the final status
  // decides.
  FileStatus status = StatPath(dir);
  return status.exists && status.isDirectory;
}

OwnedFile CreateLockedUniqueFile(const std::string& dir, const std::string& prefix, std::string& path) {
  path.clear();
  std::string pattern = dir + prefix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = Guarded(FileCallKind::Create, [&] { return ::mkostemp(name.data(), O_CLOEXEC); });
  if (fd < 0) return OwnedFile();
  ::flock(fd, LOCK_EX | LOCK_NB);  // a new name: nobody else can hold it yet
  path = name.data();
  return OwnedFile(fd);
}

std::string RandomFileName(const std::string& dir, const std::string& prefix) {
  static const char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  // sizeof counts the closing zero byte: 63 bytes hold 62 characters, so the last index is 61.
  std::uniform_int_distribution<size_t> pick(0, sizeof kCharacters - 2);
  std::string path = dir + prefix;
  for (int i = 0; i < 6; ++i) path += kCharacters[pick(random)];
  return path;
}

std::string CreateUniqueFile(const std::string& dir, const std::string& prefix) {
  std::string path;
  // Only the name is wanted; the descriptor goes with the plain system call (a failed close of
  // an empty file loses nothing).
  FileHandle file = CreateLockedUniqueFile(dir, prefix, path).Release();
  if (file != kNoFile) ::close(file);
  return path;
}

void RemoveUnlockedFiles(const std::string& dir, const std::string& pattern) {
  std::vector<DirectoryEntry> entries;
  if (!ListDirectory(dir, pattern, false, entries)) return;
  for (const DirectoryEntry& entry : entries) {
    std::string path = dir + entry.name;
    FileHandle file = FileOpenRead(path, LinkRule::Refuse).Release();
    if (file == kNoFile) continue;
    struct stat st;
    if (::fstat(file, &st) == 0 && st.st_uid == ::geteuid() && ::flock(file, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(path.c_str());
    }
    ::close(file);
  }
}

// In a directory of mode 01777 owned by user 0, user 1000 is refused a link owned by 1001 but may
// follow one owned by 1000 or 0. Without both the sticky and the world-write bit nothing is
// refused.
bool LinkRuleRefuses(uint32_t user, uint32_t linkOwner, uint32_t directoryOwner, uint32_t directoryMode) {
  bool shared = (directoryMode & S_ISVTX) != 0 && (directoryMode & S_IWOTH) != 0;
  return shared && linkOwner != user && linkOwner != directoryOwner;
}

namespace {

// The names of a path, in order, without the empty ones and ".".
std::vector<std::string> NamesOf(const std::string& path) {
  std::vector<std::string> names;
  // "/a//./b" gives "a" and "b"; ".." is kept for the caller to resolve.
  for (size_t start = 0; start <= path.size();) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string name = path.substr(start, slash - start);
    if (!name.empty() && name != ".") names.push_back(name);
    start = slash + 1;
  }
  return names;
}

std::string ReadLinkText(const std::string& path) {
  std::vector<char> buffer(PATH_MAX + 1);
  ssize_t got = ::readlink(path.c_str(), buffer.data(), buffer.size());
  // readlink cuts a long target short without an error and adds no zero byte, so a completely
  // filled buffer is treated as a failure.
  if (got <= 0 || size_t(got) >= buffer.size()) return {};
  return std::string(buffer.data(), size_t(got));
}

}  // namespace

// Resolves path one name at a time, as the kernel does, so that every link met is checked
// where it lies: those spelled in the path and those its links lead to, however long the chain
// (the user's own link may lead to another user's link in /tmp). The names walked so far never
// hold a link, so ".." can simply drop the last of them.
std::string ForeignSharedLink(const std::string& path) {
  constexpr int kMostLinks = 40;  // the kernel's own limit; past it nothing is followed at all
  bool absolute = !path.empty() && path[0] == '/';
  std::vector<std::string> walked;
  std::vector<std::string> pending = NamesOf(path);
  std::reverse(pending.begin(), pending.end());  // the next name at the back
  int links = 0;
  while (!pending.empty()) {
    std::string name = pending.back();
    pending.pop_back();
    if (name == "..") {
      // At the root ".." leads nowhere further and is dropped. A relative path that climbs above
      // its start must keep it: "a/../../b" ends up looking at "../b".
      if (!walked.empty() && walked.back() != "..") walked.pop_back();
      else if (!absolute) walked.push_back("..");
      continue;
    }
    std::string directory = absolute ? "/" : "";
    for (const std::string& w : walked) directory += w + "/";
    std::string step = directory + name;
    struct stat st;
    if (::lstat(step.c_str(), &st) != 0) return {};  // nothing there, so no link further on
    if (!S_ISLNK(st.st_mode)) {
      // With names still to come, something that is neither a directory nor a link cannot be
      // walked through, so no further link can be met.
      if (!S_ISDIR(st.st_mode) && !pending.empty()) return {};
      walked.push_back(name);
      continue;
    }
    struct stat dir;
    // The link's own owner, from lstat, is held against the directory that contains it; an empty
    // directory text stands for the current one.
    if (::stat(directory.empty() ? "." : directory.c_str(), &dir) == 0 &&
        LinkRuleRefuses(::geteuid(), st.st_uid, dir.st_uid, dir.st_mode)) {
      return step;
    }
    std::string target = ReadLinkText(step);
    if (++links > kMostLinks || target.empty()) return {};
    // An absolute target starts again from the root. A relative one goes on from the link's
    // directory, which is what walked still holds.
    if (target[0] == '/') {
      absolute = true;
      walked.clear();
    }
    std::vector<std::string> more = NamesOf(target);
    // Added in reverse so that the target's first name is taken next: with "f" pending and a link
    // to "p/q", the list becomes f, q, p.
    pending.insert(pending.end(), more.rbegin(), more.rend());
  }
  return {};
}

bool IsReadOnlyFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;  // nothing there to replace
  // The mode is looked at separately because access() lets root write even a 0444 file.
  return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

OwnedFile CreateLockedFile(const std::string& dir, const std::string& start, std::string& id, const std::string& end) {
  std::string pattern = dir + start + "XXXXXX.new";
  std::vector<char> fresh(pattern.begin(), pattern.end());
  fresh.push_back('\0');
  int fd = ::mkstemps(fresh.data(), 4);
  if (fd < 0) return OwnedFile();
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  std::string chosen = id.empty() ? std::string(fresh.data() + dir.size() + start.size(), 6) : id;
  bool named = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::link(fresh.data(), (dir + start + chosen + end).c_str()) == 0;
  int error = errno;
  ::unlink(fresh.data());
  if (!named) {
    ::close(fd);
    errno = error;
    return OwnedFile();
  }
  id = chosen;
  return OwnedFile(fd);
}

bool FileReplaceContents(FileHandle file, const std::string& text) {
  // Writes from offset 0 wherever the file position is, then cuts off what remains of a longer old
  // text: 4 bytes over 10 leave 6 to remove.
  return ::pwrite(file, text.data(), text.size(), 0) == ssize_t(text.size()) && ::ftruncate(file, off_t(text.size())) == 0;
}

std::string FileReadContents(FileHandle file, size_t most) {
  std::string text(most, '\0');
  ssize_t got = ::pread(file, text.data(), most, 0);
  // An error and an empty file both give an empty string.
  text.resize(got > 0 ? size_t(got) : 0);
  return text;
}

// With the signal ignored, such a write fails with EFBIG, which callers see as any other write
// error.
void IgnoreFileSizeLimitSignal() { std::signal(SIGXFSZ, SIG_IGN); }

std::string CurrentDirectory() {
  std::vector<char> buffer(PATH_MAX + 1);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // ERANGE only means that the buffer is too small, so it is doubled and the call repeated; any
    // other failure, such as a current directory that has been removed, gives "/".
    if (errno != ERANGE) return "/";
    buffer.resize(buffer.size() * 2);
  }
  std::string dir(buffer.data());
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

bool ChangeDirectory(const std::string& dir) {
  return Guarded(FileCallKind::Stat, [&] { return ::chdir(dir.c_str()); }) == 0;
}

bool WildcardMatch(const std::string& pattern, const std::string& name) {
  size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // Lets the star stand for nothing at first and notes where to come back to.
      starP = p++;
      starN = n;
    } else if (starP != std::string::npos) {
      // On a mismatch the latest star takes one more character and matching resumes behind it. For
      // "*.wav" and "a.b.wav" the first dot matches, "b" does not fit "w", and the star grows
      // until it covers "a.b".
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool ListDirectory(const std::string& dir, const std::string& pattern, bool directories,
                   std::vector<DirectoryEntry>& entries) {
  entries.clear();
  DIR* d = nullptr;
  for (;;) {
    // The same retry rule as in Guarded, written out because opendir reports failure by a null
    // pointer, not a negative number.
    if (InjectedFailure(FileCallKind::Open)) {
      d = nullptr;
    } else {
      d = ::opendir(dir.empty() ? "." : dir.c_str());
    }
    if (d != nullptr) break;
    int error = errno;
    if (!IsCriticalError(error) || !MayPrompt() || !gPrompt(error)) {
      errno = error;
      return false;
    }
  }
  std::string base = dir.empty() ? "./" : dir;
  if (base.back() != '/') base += '/';
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    // The status follows links, so a link is listed as what it points to, and one that leads
    // nowhere is left out.
    FileStatus status = StatPath(base + name);
    if (!status.exists || (directories ? !status.isDirectory : !status.isRegular)) continue;
    if (!WildcardMatch(pattern, name)) continue;
    bool dotName = name == "." || name == "..";
    entries.push_back({name, status.isDirectory, !dotName && name[0] == '.'});
  }
  ::closedir(d);
  return true;
}

void SetCriticalErrorPrompt(CriticalErrorPrompt prompt) {
  gPrompt = prompt;
  // Whichever thread makes this call becomes the one that may ask, so it must be the thread that
  // can talk to the user.
  gPromptThread = std::this_thread::get_id();
}

