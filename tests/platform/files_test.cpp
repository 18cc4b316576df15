/*
 * Runs the file layer against real files, links and pipes in a temporary directory, checking both
 * what a call returns and what it leaves in errno or on disk. Failures are injected for a kind of
 * call just before the call that should meet them, and a counting prompt shows whether the user
 * would have been asked. The fixture takes both away after each test, since they are set outside
 * the test object. The link tests move from the bare ownership rule to real links and then to
 * chains of them; those that need a second owner are skipped unless run as root.
 */
#include "platform/file_failure.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>
#include <utility>

#include "soundfile/paths.h"
#include "support/test_files.h"

namespace {

// The prompt is a plain function with no captures, so its count and its answer live here. They
// outlast a test, so a test that uses them sets them first.
int gPromptCalls = 0;
bool gPromptAnswer = true;
// True asks for the call to be tried again, false lets it fail. Only EIO may lead here.
bool CountingPrompt(int error) {
  EXPECT_EQ(error, EIO);
  ++gPromptCalls;
  return gPromptAnswer;
}

class FilesTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ended the test early, so an injected failure that no call met cannot
  // hit the next test.
  void TearDown() override {
    ClearFileFailure();
    SetCriticalErrorPrompt(nullptr);
  }
  // Each test gets its own directory. Its path() ends with a slash, since the tests append names
  // straight to it.
  ScopedTempDir dir;
};

// F_GETFD fails on a closed descriptor. The system reuses numbers, so ask before anything else is
// opened, or a new file may pass for the old one.
bool DescriptorOpen(FileHandle file) { return file >= 0 && ::fcntl(file, F_GETFD) != -1; }

TEST_F(FilesTest, AnOwnedFileClosesOnceWhereverItsOwnerEnds) {
  WriteFileBytes(dir / "a", {1, 2, 3});
  FileHandle seen = kNoFile;
  {
    OwnedFile first = FileOpenRead(dir / "a");
    seen = first;
    ASSERT_TRUE(DescriptorOpen(seen));
    OwnedFile second = std::move(first);  // the descriptor changes hands, still open
    EXPECT_FALSE(first.IsOpen());
    EXPECT_EQ(second, seen);
    EXPECT_TRUE(DescriptorOpen(seen));
    // Only second still holds a descriptor when the scope ends, so its destructor makes the close
    // that meets this failure. That close must put errno back: ENOSPC has to survive the EIO.
    InjectFileFailure(EIO, FileCallKind::Close);  // the close on the way out fails too
    errno = ENOSPC;                               // the failure that ends the scope
  }
  EXPECT_EQ(errno, ENOSPC);  // what the caller reports
  EXPECT_FALSE(DescriptorOpen(seen));

  OwnedFile replaced = FileOpenRead(dir / "a");
  seen = replaced;
  replaced = FileOpenRead(dir / "a");  // opened before the one held is closed
  // Both files are open for a moment, so the numbers must differ, and the check that the old one
  // is closed cannot be misled by reuse.
  EXPECT_NE(replaced, seen);
  EXPECT_FALSE(DescriptorOpen(seen));
  EXPECT_TRUE(DescriptorOpen(replaced));

  OwnedFile written = FileCreate(dir / "b");
  seen = written;
  InjectFileFailure(EIO, FileCallKind::Close);
  EXPECT_FALSE(written.Close());  // a close that fails is told, and the descriptor is gone
  EXPECT_FALSE(written.IsOpen());
  EXPECT_FALSE(DescriptorOpen(seen));
}

TEST_F(FilesTest, InjectedFailureHitsTheChosenCallOnce) {
  OwnedFile f = FileCreate(dir / "a");
  ASSERT_NE(f, kNoFile);
  // The last argument is how many matching calls pass first. With 1, "ab" is written, "cd" fails
  // and "ef" is written, which leaves "abef" in the file.
  InjectFileFailure(ENOSPC, FileCallKind::Write, 1);
  EXPECT_EQ(FileWrite(f, "ab", 2), 2);  // skipped
  EXPECT_EQ(FileWrite(f, "cd", 2), -1);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(FileWrite(f, "ef", 2), 2);  // fired once only
  f.Close();
  EXPECT_EQ(ReadFileBytes(dir / "a"), (Bytes{'a', 'b', 'e', 'f'}));
}

TEST_F(FilesTest, DeviceNotReadyAsksThePromptAndRetries) {
  WriteFileBytes(dir / "x", {1, 2, 3});
  SetCriticalErrorPrompt(CountingPrompt);
  gPromptCalls = 0;
  gPromptAnswer = true;
  InjectFileFailure(EIO, FileCallKind::Open);
  OwnedFile f = FileOpenRead(dir / "x");
  EXPECT_NE(f, kNoFile);
  // The injected failure fires once, so a single question and a single retry are enough for the
  // open to succeed.
  EXPECT_EQ(gPromptCalls, 1);
  f.Close();

  gPromptAnswer = false;  // "A" at the prompt: the call fails
  InjectFileFailure(EIO, FileCallKind::Open);
  EXPECT_EQ(FileOpenRead(dir / "x"), kNoFile);
  // The count runs on from the first half: one question there and one here, with no retry after
  // the refusal.
  EXPECT_EQ(gPromptCalls, 2);
  EXPECT_EQ(errno, EIO);
}

// A missing file is an ordinary answer, not a device in trouble, so ENOENT goes straight back to
// the caller.
TEST_F(FilesTest, OtherErrorsDoNotAskThePrompt) {
  SetCriticalErrorPrompt(CountingPrompt);
  gPromptCalls = 0;
  EXPECT_EQ(FileOpenRead(dir / "missing"), kNoFile);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(gPromptCalls, 0);
}

TEST_F(FilesTest, UniqueFilesNeverCollide) {
  // A set drops duplicates, so 20 entries at the end prove 20 different names. The files stay on
  // disk meanwhile, so each new name also has to avoid the earlier ones.
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    std::string path = CreateUniqueFile(dir.path());
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.rfind(dir.path(), 0), 0u);
    EXPECT_EQ(FindFileSize(path), 0);
    names.insert(path);
  }
  EXPECT_EQ(names.size(), 20u);
  // An empty path is how a failed creation is told.
  EXPECT_TRUE(CreateUniqueFile(dir / "no-such-dir/").empty());
}

TEST_F(FilesTest, ExclusiveCreateRefusesExistingFilesAndLinks) {
  WriteFileBytes(dir / "target", {9});
  ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
  // The link itself counts as an existing name, whatever it points to. The target's byte is read
  // back below to show that neither refusal truncated it.
  EXPECT_EQ(FileCreateExclusive(dir / "link"), kNoFile);
  EXPECT_EQ(FileCreateExclusive(dir / "target"), kNoFile);
  EXPECT_EQ(ReadFileBytes(dir / "target"), Bytes{9});
  OwnedFile f = FileCreateExclusive(dir / "new");
  EXPECT_NE(f, kNoFile);
  f.Close();
  struct stat st;
  ASSERT_EQ(::stat((dir / "new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // nobody else reads the user's clipboard
}

TEST_F(FilesTest, SameFileComparesIdentityNotSpelling) {
  // Both files hold the same byte, so comparing contents could not tell them apart.
  WriteFileBytes(dir / "take.wav", {1});
  EXPECT_TRUE(SameFile(dir / "take.wav", dir.path() + "./take.wav"));
  WriteFileBytes(dir / "other.wav", {1});
  EXPECT_FALSE(SameFile(dir / "take.wav", dir / "other.wav"));
  EXPECT_FALSE(SameFile(dir / "take.wav", dir / "missing.wav"));
}

// A pattern must cover the whole name: "*.voc" does not match "x.voc.bak", and "a*b*c" needs a
// final c that "aXXbYY" lacks.
TEST_F(FilesTest, WildcardsMatchCaseInsensitively) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.VOC", "dog.voc", true},   {"*.VOC", "dog.wav", false}, {"*.wav", "A.WAV", true},
      {"t?ke.*", "take.wav", true}, {"*", "anything", true},     {"*.voc", "x.voc.bak", false},
      {"a*b*c", "aXXbYYc", true},   {"a*b*c", "aXXbYY", false},
  };
  for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(FilesTest, ListDirectoryFiltersFilesAndDirectories) {
  WriteFileBytes(dir / "b.wav", {});
  WriteFileBytes(dir / "a.WAV", {});
  WriteFileBytes(dir / "c.voc", {});
  ASSERT_TRUE(MakeDirectories(dir / "sub.dir/"));
  ASSERT_TRUE(MakeDirectories(dir / ".hidden/"));
  std::vector<DirectoryEntry> entries;
  ASSERT_TRUE(ListDirectory(dir.path(), "*.wav", false, entries));
  std::set<std::string> files;
  for (const auto& e : entries) files.insert(e.name);
  EXPECT_EQ(files, (std::set<std::string>{"a.WAV", "b.wav"}));
  // True asks for directories instead of files. The vector still holds the two sound files, and
  // the exact set expected below holds only if the call replaces its contents.
  ASSERT_TRUE(ListDirectory(dir.path(), "*", true, entries));
  std::set<std::string> dirs;
  for (const auto& e : entries) {
    dirs.insert(e.name);
    // "." and ".." begin with a dot too, yet they must not be marked hidden.
    EXPECT_EQ(e.hidden, e.name == ".hidden");
  }
  EXPECT_EQ(dirs, (std::set<std::string>{".", "..", ".hidden", "sub.dir"}));
}

TEST_F(FilesTest, CopyBytesCopiesFromTheCurrentPositions) {
  Bytes data(200000);
  // The pattern repeats only every 256 bytes, so a copy that starts a few bytes off shows up in
  // the comparison.
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
  WriteFileBytes(dir / "src", data);
  OwnedFile in = FileOpenRead(dir / "src");
  OwnedFile out = FileCreate(dir / "dst");
  ASSERT_EQ(FileWrite(out, "HDR", 3), 3);
  ASSERT_EQ(FileSeek(in, 1000), 1000);
  EXPECT_EQ(FileCopyBytes(in, out, 150000), 150000);
  // The first copy ends at 1000 + 150000 = 151000, so 49000 of the 200000 bytes are left; a short
  // source gives a short count, not an error. The result is the 3 header bytes and 199000 copied
  // ones.
  EXPECT_EQ(FileCopyBytes(in, out, 100000), 49000);  // the source ends first
  in.Close();
  out.Close();
  Bytes expected = {'H', 'D', 'R'};
  expected.insert(expected.end(), data.begin() + 1000, data.end());
  EXPECT_EQ(ReadFileBytes(dir / "dst"), expected);
}

}  // namespace

namespace {

// On a worker thread the same EIO that would ask the user on the main thread must simply fail the
// open.
TEST_F(FilesTest, OtherThreadsNeverAskThePrompt) {
  WriteFileBytes(dir / "x", {1});
  SetCriticalErrorPrompt(CountingPrompt);
  gPromptCalls = 0;
  gPromptAnswer = true;
  OwnedFile f;
  std::thread worker([&] {
    InjectFileFailure(EIO, FileCallKind::Open);
    f = FileOpenRead(dir / "x");
  });
  // The join comes before f and the count are read, so the two threads never touch them at once.
  worker.join();
  EXPECT_EQ(f, kNoFile);
  EXPECT_EQ(gPromptCalls, 0);
}

}  // namespace

namespace {

TEST_F(FilesTest, PipesAndDevicesAreNotListedAsFiles) {
  WriteFileBytes(dir / "a.wav", {});
  // The pipe's name matches the pattern, so only its type can keep it out of the list.
  ASSERT_EQ(mkfifo((dir / "pipe.wav").c_str(), 0600), 0);
  std::vector<DirectoryEntry> entries;
  ASSERT_TRUE(ListDirectory(dir.path(), "*.wav", false, entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "a.wav");
  EXPECT_FALSE(StatPath(dir / "pipe.wav").isRegular);
}

// Runs open on another thread and answers whether it returned within two seconds; a pipe that
// made it wait is then opened for writing once, so that the thread can end.
template <typename Open>
bool ReturnsWithoutWaiting(const std::string& fifo, Open open) {
  std::atomic<bool> done{false};
  std::thread opener([&] {
    open();
    done = true;
  });
  // 200 waits of 10 ms make the two seconds; the loop ends early once the open has returned.
  for (int i = 0; i < 200 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  bool returned = done;
  if (!returned) {
    // On Linux, opening a pipe for both reading and writing does not wait, and it gives a blocked
    // reader or writer its other end. It is closed only after the join, so that end stays there
    // until the thread is through.
    int unblock = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    opener.join();
    ::close(unblock);
  } else {
    // Joined on this path as well: destroying a thread that is still joinable ends the program.
    opener.join();
  }
  return returned;
}

TEST_F(FilesTest, OpensTakeOnlyRegularFilesAndNeverWaitOnAPipe) {
  std::string fifo = dir / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* what;
    OwnedFile (*open)(const std::string&);
  } cases[] = {
      {"read", [](const std::string& p) { return FileOpenRead(p, LinkRule::Refuse); }},
      {"read, links followed", [](const std::string& p) { return FileOpenRead(p); }},
      {"read and write", [](const std::string& p) { return FileOpenReadWrite(p, LinkRule::Refuse); }},
      {"create", [](const std::string& p) { return FileCreate(p); }},
  };
  for (const Case& c : cases) {
    OwnedFile f;
    int error = 0;
    EXPECT_TRUE(ReturnsWithoutWaiting(fifo, [&] {
      f = c.open(fifo);
      // errno belongs to each thread, so it is copied on the one that made the call; the main
      // thread's would say nothing about this open.
      error = errno;
    })) << c.what;
    EXPECT_EQ(f, kNoFile) << c.what;
    EXPECT_EQ(error, kNotRegularFile) << c.what;
    EXPECT_EQ(c.open(dir.path()), kNoFile) << c.what << ": a directory is no file either";
  }
  // A regular file opened this way reads and writes as usual (blocking again).
  WriteFileBytes(dir / "plain", {1, 2, 3});
  OwnedFile f = FileOpenReadWrite(dir / "plain", LinkRule::Refuse);
  ASSERT_NE(f, kNoFile);
  EXPECT_EQ(fcntl(f, F_GETFL) & O_NONBLOCK, 0);
  uint8_t b[3] = {};
  EXPECT_EQ(FileRead(f, b, 3), 3);
  f.Close();
}

// Refusing is up to the caller: with LinkRule::Refuse the open fails with ELOOP, and without it
// the link is followed to its target.
TEST_F(FilesTest, LinksAreRefusedOnlyWhereAskedTo) {
  WriteFileBytes(dir / "target", {7});
  ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "link").c_str()), 0);
  EXPECT_EQ(FileOpenRead(dir / "link", LinkRule::Refuse), kNoFile);
  EXPECT_EQ(errno, ELOOP);
  EXPECT_EQ(FileOpenReadWrite(dir / "link", LinkRule::Refuse), kNoFile);
  OwnedFile f = FileOpenRead(dir / "link");
  EXPECT_NE(f, kNoFile);
  f.Close();
}

// The rule is tested on bare numbers, so this needs no root and no real links. A link is refused
// only when its directory is both sticky and world-writable and its owner is neither the user nor
// the directory's owner. User 1000 meeting a link of 1001 in a directory of 0 is refused; changing
// any one of these conditions lets it through.
TEST_F(FilesTest, TheKernelsRuleForLinksInSharedDirectories) {
  constexpr uint32_t kShared = S_IFDIR | S_ISVTX | 0777;  // as /tmp
  struct Case {
    uint32_t user, linkOwner, directoryOwner, directoryMode;
    bool refused;
  } cases[] = {
      {1000, 1001, 0, kShared, true},              // another user's link in /tmp
      {1000, 1000, 0, kShared, false},             // the user's own link
      {1000, 0, 0, kShared, false},                // the directory owner's link
      {1000, 1001, 1001, kShared, false},          // a shared directory of the link's owner
      {1000, 1001, 0, S_IFDIR | 0777, false},      // world-writable but not sticky
      {1000, 1001, 0, S_IFDIR | S_ISVTX | 0775, false},  // sticky but not world-writable
      {0, 1001, 0, kShared, true},                 // the rule binds root too
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LinkRuleRefuses(c.user, c.linkOwner, c.directoryOwner, c.directoryMode), c.refused)
        << c.user << " " << c.linkOwner << " " << c.directoryOwner << " " << std::oct << c.directoryMode;
  }
}

TEST_F(FilesTest, AnotherUsersLinkInAStickyDirectoryIsForeign) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  std::string shared = dir / "shared/";
  ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
  // The umask may have taken bits from mkdir's mode, so the sticky, world-writable mode is set
  // outright.
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  WriteFileBytes(dir / "victim", {1});
  ASSERT_EQ(symlink((dir / "victim").c_str(), (shared + "out.wav").c_str()), 0);
  EXPECT_EQ(ForeignSharedLink(shared + "out.wav"), "") << "the user's own link";
  // lchown changes the link and not the file it points to. Until here root owned both link and
  // directory, so the rule let it pass.
  ASSERT_EQ(lchown((shared + "out.wav").c_str(), 65534, 65534), 0);
  EXPECT_EQ(ForeignSharedLink(shared + "out.wav"), shared + "out.wav");
  EXPECT_EQ(ForeignSharedLink(dir / "victim"), "") << "no link at all";
  // A planted link to a directory: whatever is saved "inside" it is refused too.
  std::filesystem::create_directory(dir / "victims");
  ASSERT_EQ(symlink((dir / "victims").c_str(), (shared + "sub").c_str()), 0);
  ASSERT_EQ(lchown((shared + "sub").c_str(), 65534, 65534), 0);
  // The answer is the link that offends, not the whole path: "sub" is named although the path goes
  // on to "out.wav".
  EXPECT_EQ(ForeignSharedLink(shared + "sub/out.wav"), shared + "sub");
  ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
  EXPECT_EQ(ForeignSharedLink(shared + "out.wav"), "") << "not sticky";
}

// Links that the path does not spell but that its links lead to: the user's own link (which
// the rule lets through) may end at another user's link in a shared directory.
TEST_F(FilesTest, EveryLinkOfAChainIsCheckedWhereItLies) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  std::string shared = dir / "shared/";
  ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  WriteFileBytes(dir / "victim", {1});
  std::filesystem::create_directory(dir / "victims");
  // An ASSERT in a lambda leaves only the lambda, so a failed plant is reported but the test goes
  // on.
  auto plant = [](const std::string& target, const std::string& at, uid_t owner) {
    ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0) << at;
    ASSERT_EQ(lchown(at.c_str(), owner, owner), 0) << at;
  };
  plant(dir / "victim", shared + "out.wav", 65534);  // another user's, in the shared directory
  plant(dir / "victims", shared + "sub", 65534);
  plant(shared + "out.wav", dir / "mine", 0);            // the user's own links to them
  // A relative target is resolved from the directory the link lies in, here the test directory,
  // and not from the current one.
  plant("shared/out.wav", dir / "relative", 0);
  plant("shared/../shared/out.wav", dir / "roundabout", 0);
  plant(dir / "mine", dir / "twice", 0);
  plant(shared + "sub", dir / "mydir", 0);
  plant(shared + "out.wav", shared + "own", 0);           // the user's own link in the shared one
  plant(dir / "victim", dir / "plain", 0);                 // a chain of the user's own links
  plant(dir / "plain", dir / "plain2", 0);
  // Two links that point at each other: the walk must give up and name no foreign link instead of
  // going round for ever.
  plant(dir / "loop2", dir / "loop1", 0);
  plant(dir / "loop1", dir / "loop2", 0);
  plant(dir / "missing/x", dir / "dangling", 0);
  // The second field is the first link on the way that the rule refuses, or empty. For "twice" the
  // walk passes "mine", which is the user's, and stops at out.wav in the shared directory.
  struct Case {
    std::string path, foreign;
  } cases[] = {
      {dir / "mine", shared + "out.wav"},
      {dir / "relative", shared + "out.wav"},
      {dir / "roundabout", shared + "out.wav"},
      {dir / "twice", shared + "out.wav"},
      {dir / "mydir/out.wav", shared + "sub"},
      {shared + "own", shared + "out.wav"},
      {dir / "plain2", ""},
      {dir / "loop1", ""},
      {dir / "dangling", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ForeignSharedLink(c.path), c.foreign) << c.path;
  // From a relative name, the link is named relative to the current directory.
  ScopedCurrentDirectory back;
  ASSERT_TRUE(ChangeDirectory(dir.path()));
  // The spelling follows how the link was reached: relative targets from a relative name stay
  // relative, while "mine" holds an absolute target and so gives an absolute answer.
  EXPECT_EQ(ForeignSharedLink("relative"), "shared/out.wav");
  EXPECT_EQ(ForeignSharedLink("victims/../shared/sub/x"), "shared/sub");
  EXPECT_EQ(ForeignSharedLink("mine"), shared + "out.wav");
}

TEST_F(FilesTest, ReadOnlyFilesAreThoseNobodyMayWrite) {
  WriteFileBytes(dir / "ro", {1});
  ASSERT_EQ(chmod((dir / "ro").c_str(), 0444), 0);
  // The mode bits decide, not an attempt to write: 0444 has no write bit for anyone. A missing
  // file counts as not read-only.
  EXPECT_TRUE(IsReadOnlyFile(dir / "ro"));  // even for root, who could write it
  WriteFileBytes(dir / "rw", {1});
  EXPECT_FALSE(IsReadOnlyFile(dir / "rw"));
  EXPECT_FALSE(IsReadOnlyFile(dir / "missing"));
}

TEST_F(FilesTest, OnlyUnlockedLeftoversOfTheUserAreRemoved) {
  std::string inUse;
  // The lock lasts as long as this handle is open, so it is closed only after the names have been
  // checked.
  OwnedFile held = CreateLockedUniqueFile(dir.path(), ".a.wav.part-", inUse);
  ASSERT_NE(held, kNoFile);
  std::string left = CreateUniqueFile(dir.path(), ".b.wav.part-");
  ASSERT_FALSE(left.empty());
  WriteFileBytes(dir / "keep.wav", {1});
  // The link, the pipe and the foreign file all carry names that fit the removal pattern,
  // six-character endings included, so each one survives for what it is and not for its name.
  ASSERT_EQ(symlink((dir / "keep.wav").c_str(), (dir / ".c.wav.part-LINKED").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / ".d.wav.part-PIPEDD").c_str(), 0600), 0);
  std::string foreign = dir / ".e.wav.part-OTHERS";
  WriteFileBytes(foreign, {1});
  bool root = geteuid() == 0;
  // Without root the file cannot be given away and remains the user's own, so its fate is checked
  // only for root.
  if (root) {
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
  }
  RemoveUnlockedFiles(dir.path(), ".*.part-??????");
  std::vector<std::string> listed = dir.Names();
  std::set<std::string> names(listed.begin(), listed.end());
  EXPECT_EQ(names.count(NamePart(left)), 0u) << "the leftover of a killed copy";
  EXPECT_EQ(names.count(NamePart(inUse)), 1u) << "a copy still being written";
  EXPECT_EQ(names.count(".c.wav.part-LINKED"), 1u);
  EXPECT_EQ(names.count(".d.wav.part-PIPEDD"), 1u);
  EXPECT_EQ(names.count("keep.wav"), 1u);
  if (root) {
    EXPECT_EQ(names.count(".e.wav.part-OTHERS"), 1u) << "another user's file";
  }
  held.Close();
}

}  // namespace
