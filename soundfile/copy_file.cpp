#include "soundfile/copy_file.h"

#include <cerrno>
#include <filesystem>

#include "platform/files.h"
#include "session/screen_events.h"
#include "soundfile/partial_copy.h"
#include "soundfile/paths.h"
#include "soundfile/run_files.h"
#include "soundfile/temp_files.h"

namespace {

constexpr int64_t kCopyChunk = int64_t(1) << 30;

// Makes the partial copy beside the target (named as partial_copy.h says), new and locked. Its
// name goes into the run file before the file is made, so that wherever the process dies from
// then on the next start finds and removes it.
OwnedFile CreatePartialCopy(const std::string& directory, const std::string& target, std::string& temp) {
  constexpr int kAttempts = 100;  // names already taken before giving up
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    temp = RandomFileName(directory, PartialCopyPrefix(target));
    NotePartialCopy(temp);
    OwnedFile out = FileCreateExclusive(temp);
    if (out.IsOpen()) {
      FileTryLock(out);  // a new name: nobody else can hold it yet
      return out;
    }
    int error = errno;
    ForgetPartialCopy(temp);
    errno = error;
    if (error != EEXIST) break;
  }
  temp.clear();
  return OwnedFile();
}

// Copies everything from the current position of in to out, through the kernel where it can.
bool CopyToEnd(FileHandle in, FileHandle out) {
  for (;;) {
    int64_t copied = FileCopyBytes(in, out, kCopyChunk);
    if (copied < 0) return false;
    if (copied == 0) return true;
  }
}

// Removes the unfinished copy, keeping the errno of the failure (the files close on return).
bool Fail(const std::string& temp) {
  int error = errno;
  if (!temp.empty()) FileDelete(temp);
  ForgetPartialCopy(temp);
  errno = error;
  NotifyProgress(false);
  return false;
}

}  // namespace

std::string ReplacedPath(const std::string& destination) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(destination, ec)) return destination;
  std::filesystem::path target = std::filesystem::weakly_canonical(destination, ec);
  return ec ? destination : target.string();
}

bool CopyFile(const std::string& destination, const std::string& source) {
  NotifyProgress(true);
  OwnedFile in = FileOpenRead(source, LinkRuleFor(source));
  if (!in.IsOpen()) return Fail({});
  std::string target = ReplacedPath(destination);
  std::string directory = DirectoryPart(target);
  if (directory.empty()) directory = "./";
  // What an earlier copy left when its process was killed; a copy still running holds its lock.
  RemoveUnlockedFiles(directory, PartialCopyPattern());
  std::string temp;
  OwnedFile out = CreatePartialCopy(directory, target, temp);
  if (!out.IsOpen()) return Fail({});
  if (!CopyToEnd(in, out) || !FileHandleSetMode(out, SavedFileMode(target))) return Fail(temp);
  FileSync(out);  // on the disk before it replaces anything, so a power cut cannot empty both
  if (!out.Close()) return Fail(temp);
  in.Close();
  if (!FileRename(temp, target)) return Fail(temp);
  ForgetPartialCopy(temp);
  NotifyProgress(false);
  return true;
}

bool CopyFileInPlace(const std::string& destination, const std::string& source) {
  NotifyProgress(true);
  OwnedFile in = FileOpenRead(source, LinkRuleFor(source));
  if (!in.IsOpen()) return Fail({});
  OwnedFile out = FileOpenReadWrite(ReplacedPath(destination));
  if (!out.IsOpen()) return Fail({});
  // Written over from the start and only then cut to the new length, so that a failure before
  // the first write leaves the old contents whole.
  int64_t length = FileLength(in);
  if (length < 0 || !CopyToEnd(in, out) || !FileTruncate(out, length) || !FileSync(out)) return Fail({});
  in.Close();
  if (!out.Close()) return Fail({});
  NotifyProgress(false);
  return true;
}
