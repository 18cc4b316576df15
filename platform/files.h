#pragma once
// File and directory services. Every call that fails with EIO, ENOMEDIUM or ENXIO (media gone,
// device not ready) asks the installed critical-error handler whether to retry; without a
// handler, or when it answers "abort", the call fails with errno as the system left it.
// Failures leave errno set; nothing throws.
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

using FileHandle = int;  // a descriptor lent to a call; OwnedFile owns one
constexpr FileHandle kNoFile = -1;

// Closes a descriptor; false when the close failed (the descriptor is released all the same).
// The program's files close through OwnedFile, which calls it.
bool FileClose(FileHandle file);

// The owner of an open descriptor: closes it when it goes out of scope (or is given another),
// so that no path leaves a file open, and keeps errno as the failure that ended the scope left
// it. Move-only. Calls that only use the file take it as a FileHandle, which an OwnedFile (not
// a temporary one) lends. Close closes it at once and says whether that succeeded: after
// writing, a late write error shows up there.
class OwnedFile {
 public:
  OwnedFile() = default;
  explicit OwnedFile(FileHandle file) : file_(file) {}
  OwnedFile(OwnedFile&& other) noexcept : file_(other.Release()) {}
  OwnedFile& operator=(OwnedFile&& other) noexcept {
    if (this != &other) {
      CloseKeepingErrno();
      file_ = other.Release();
    }
    return *this;
  }
  OwnedFile(const OwnedFile&) = delete;
  OwnedFile& operator=(const OwnedFile&) = delete;
  ~OwnedFile() { CloseKeepingErrno(); }

  operator FileHandle() const& { return file_; }
  operator FileHandle() const&& = delete;  // a temporary's descriptor would be closed at once
  bool IsOpen() const { return file_ != kNoFile; }
  bool Close() { return FileClose(Release()); }
  // Gives the descriptor up without closing it.
  FileHandle Release() {
    FileHandle file = file_;
    file_ = kNoFile;
    return file;
  }

 private:
  void CloseKeepingErrno() {
    if (file_ == kNoFile) return;
    int error = errno;
    Close();
    errno = error;
  }
  FileHandle file_ = kNoFile;
};
// An OwnedFile closes itself: closing its descriptor beside it would close it twice.
bool FileClose(const OwnedFile& file) = delete;

// Every open of an existing file takes only a regular file: a pipe, socket or device is never
// waited on (the open does not block) and fails with errno kNotRegularFile. With
// LinkRule::Refuse a symbolic link at path fails too (errno ELOOP): the rule for the program's
// own files in a directory other users may write to (the temp directory).
enum class LinkRule { Follow, Refuse };
constexpr int kNotRegularFile = EBADFD;
OwnedFile FileOpenRead(const std::string& path, LinkRule links = LinkRule::Follow);
OwnedFile FileOpenReadWrite(const std::string& path, LinkRule links = LinkRule::Follow);  // an existing file
// Creates or truncates a file for reading and writing with mode 0666 less the umask; refuses
// what is not a regular file as the opens above do.
OwnedFile FileCreate(const std::string& path);
// Creates a private file (mode 0600) that must not exist yet and is never reached through a
// symbolic link: safe in a directory other users can write to, such as /tmp.
OwnedFile FileCreateExclusive(const std::string& path);

// Opens for reading and writing a file that must be a regular file of this user, never through
// a symbolic link and never waiting (a planted FIFO or device is refused).
OwnedFile FileOpenOwnRegular(const std::string& path);
// Takes the file's exclusive lock without waiting (released when the handle is closed or the
// process ends); false when another open file holds it.
bool FileTryLock(FileHandle file);
// Sets the file's length (shorter cuts, longer adds zero bytes); no write is needed for it.
bool FileTruncate(FileHandle file, int64_t length);
// Writes the file's data through to the disk.
bool FileSync(FileHandle file);

// Reads up to count bytes (fewer only at the end of the file); -1 on error.
int64_t FileRead(FileHandle file, void* buffer, int64_t count);
// Writes count bytes; a short count (disk full) or -1 on error.
int64_t FileWrite(FileHandle file, const void* buffer, int64_t count);
enum class SeekFrom { Start, Current, End };
// The new position, or -1.
int64_t FileSeek(FileHandle file, int64_t offset, SeekFrom from = SeekFrom::Start);
int64_t FileLength(FileHandle file);  // -1 on error
// Copies count bytes from the current position of in to the current position of out inside
// the kernel where it can; returns the bytes copied (fewer at the end of in), -1 on error. On a
// file system that shares blocks between files (XFS, btrfs) the kernel shares the whole blocks
// of the run instead of copying them where both positions lie on block boundaries.
int64_t FileCopyBytes(FileHandle in, FileHandle out, int64_t count);
// The block size of the file system that holds the file (a power of two), the unit in which
// FileCopyBytes can share blocks; 0 when it cannot be told.
int64_t FileBlockSize(FileHandle file);

bool FileDelete(const std::string& path);  // false with errno ENOENT for a missing file
bool FileRename(const std::string& from, const std::string& to);
// Removes the name at once, which is quick, but keeps the data reachable through the handle
// returned: the system frees the file's blocks (slow for a large file) only when the handle is
// closed or the process ends, however it ends. kNoFile when there is nothing to free later: the
// name could not be removed, the file could not be opened or is a symbolic link (the name is
// removed all the same), or it has another name that keeps its data.
OwnedFile FileUnlinkKeepingData(const std::string& path);
// Cuts a file open for writing down to length bytes (never through the critical-error prompt).
bool FileShortenTo(FileHandle file, int64_t length);
// True when path itself (not where a link points) is a regular file of this user.
bool IsOwnRegularFile(const std::string& path);
// True when the open file belongs to this process's user.
bool FileOwnedByUser(FileHandle file);
// Removes the name (never where a link points) when it is this user's: a file, a link or a
// pipe. Another user's is left as it is (false, errno EPERM), also for root, whom a shared
// directory would let remove it; false with errno ENOENT when there is nothing.
bool FileDeleteOwn(const std::string& path);
// The permission bits a file saved at path gets: those of the file already there, or those of
// a newly created file (0666 less the umask) when there is none.
uint32_t SavedFileMode(const std::string& path);
bool FileSetMode(const std::string& path, uint32_t mode);
// The same on an open file (a copy made under a temporary name before it takes the name).
bool FileHandleSetMode(FileHandle file, uint32_t mode);

struct FileStatus {
  bool exists = false;
  bool isDirectory = false;
  bool isRegular = false;  // a plain file (not a device, pipe or socket)
  int64_t size = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t modifiedNs = 0;  // when the contents last changed, in nanoseconds since the epoch
};
FileStatus StatPath(const std::string& path);  // follows links
// Directory search for a normal file: its size, or -1 when no such file exists.
int64_t FindFileSize(const std::string& path);
// True when both names exist and are the same file (device and inode).
bool SameFile(const std::string& a, const std::string& b);
bool IsWritableDirectory(const std::string& dir);
bool MakeDirectories(const std::string& dir);  // mkdir -p, mode 0777 less the umask

// Creates an empty, private, uniquely named file in dir (which ends with "/"): the prefix and
// six random characters. Returns its full path; empty on failure. The name never collides with
// an existing file.
std::string CreateUniqueFile(const std::string& dir, const std::string& prefix = "stk");
// The same, left open for reading and writing and locked (an exclusive advisory lock that
// lasts until the file is closed), so that RemoveUnlockedFiles leaves it alone while it is in
// use. kNoFile on failure, path then empty.
OwnedFile CreateLockedUniqueFile(const std::string& dir, const std::string& prefix, std::string& path);
// A name for a new file in dir: dir, the prefix and six random characters, as the calls above
// choose them. Nothing is created; FileCreateExclusive makes the file, or fails with EEXIST
// when the name has been taken.
std::string RandomFileName(const std::string& dir, const std::string& prefix);
// Removes the files of dir whose names match pattern (WildcardMatch) that are regular files of
// this user and that nobody holds locked: what a process killed while writing them left
// behind. Links, pipes and other users' files are never touched.
void RemoveUnlockedFiles(const std::string& dir, const std::string& pattern);

// The kernel's rule for symbolic links in shared directories (fs.protected_symlinks): a link
// in a sticky, world-writable directory is followed only by its owner or when the directory's
// owner owns it. True when the rule refuses the link to user.
bool LinkRuleRefuses(uint32_t user, uint32_t linkOwner, uint32_t directoryOwner, uint32_t directoryMode);
// The first symbolic link met while resolving path (path itself, one of its directories, or
// any link that one of those leads to, however long the chain) that the rule above refuses to
// this process's user, so that writing through it would let another user choose which file is
// replaced; empty when there is none. The link is named where it lies.
std::string ForeignSharedLink(const std::string& path);
// True when a file exists at path (links followed) that this user may not replace: its mode
// gives nobody write permission (0444), or the user has no write access to it.
bool IsReadOnlyFile(const std::string& path);

// Small bookkeeping files (such as a run's lock file): these calls never ask the critical-error
// prompt and are never failed by the test hook.
// Creates dir + start + id + end, with id six random characters when empty (set to them) or the
// given one, opens it and takes its exclusive lock before the file appears under that name (so
// that nobody finds it unlocked). kNoFile when it cannot, or when the name exists already.
OwnedFile CreateLockedFile(const std::string& dir, const std::string& start, std::string& id, const std::string& end);
// Replaces everything the file holds by text.
bool FileReplaceContents(FileHandle file, const std::string& text);
// What the file holds, at most most bytes.
std::string FileReadContents(FileHandle file, size_t most);

// Ignores the signal of a file-size limit, so that a write past the limit fails like one on a
// full disk instead of ending the process.
void IgnoreFileSizeLimitSignal();

std::string CurrentDirectory();  // absolute, ending with "/"
bool ChangeDirectory(const std::string& dir);

struct DirectoryEntry {
  std::string name;
  bool isDirectory = false;
  bool hidden = false;  // a name starting with "." other than "." and ".."
};
// The entries of dir whose names match pattern ("*" and "?" wildcards, case-insensitive);
// directories only, or plain files only (never devices, pipes or sockets, which could block
// whoever opens them). "." and ".." are listed for directories.
bool ListDirectory(const std::string& dir, const std::string& pattern, bool directories,
                   std::vector<DirectoryEntry>& entries);
bool WildcardMatch(const std::string& pattern, const std::string& name);

// The critical-error prompt: called with the errno of the failed call; returns true to retry.
// Only calls made on the thread that installed it ask; other threads just fail.
using CriticalErrorPrompt = bool (*)(int error);
void SetCriticalErrorPrompt(CriticalErrorPrompt prompt);

// The kinds of file call, and a seam that can make one fail: when set, every call asks it first
// and fails (with the errno it set) when it returns true. The program leaves it null; the test
// library's InjectFileFailure and CountFileCalls (platform/file_failure.h) set it.
enum class FileCallKind { Any, Open, Create, Read, Write, Seek, Close, Delete, Rename, Stat, Sync };
extern bool (*FileFailureSeam)(FileCallKind kind);
