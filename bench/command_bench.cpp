// What the user waits for: every edit and transform from the key that chooses it to the redrawn
// main screen and on until the program is idle again (the work its key wait does afterwards:
// the overview, the old undo file's deletion in steps), and the import of a 24-bit file, on
// 44.1 kHz 16-bit stereo WAV files of 10 and 60 minutes, against the plain commands that do the
// same amount of work (a copy to a new file, `cat FILE > /dev/null`, sox), in each directory
// given (one file system each: the disk, tmpfs, XFS or btrfs images that run_all.sh makes).
//
//   command_bench [--minutes 10,60] [--runs 5] [--no-sox] DIRECTORY...
//
// Each command runs in a process of its own (this program, started again with --run), which
// builds the main screen on the headless kit, lets the key wait measure the working file's
// peak index (as the program does while the user looks at a file), chooses the command through
// the main loop's command table (DispatchCommand) with any dialog answered from the key queue,
// redraws the screen (ApplyRedraw) and then runs the key wait's work until nothing is left;
// that process times exactly that and reports it. The plain commands are timed as whole
// processes. Every figure is the median of --runs rounds after one warm-up round; within a
// round the commands take turns, each right after a run of the plain command it is compared
// with, and every run gets a fresh copy of the input (a real copy of the data, written to the
// disk). Every run is made twice: with the input dropped from the page cache (cold: read from
// the disk) and with the input read into it just before (warm); on tmpfs both are the same and
// it runs once. Peak memory is the process's own highest resident set (read from the kernel as
// it exits), not that of this program. The edits start as after an earlier edit: the working
// file is a temporary copy and an undo file waits to be replaced, as for every edit but the first.
#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "bench/bench_support.h"
#include "bench/sound_files.h"
#include "edit/overview.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_headless.h"
#include "platform/layouts/sound_header.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "soundfile/import.h"
#include "soundfile/run_files.h"
#include "soundfile/temp_files.h"
#include "support/error_code_print.h"
#include "support/test_document.h"
#include "ui/edit_commands.h"
#include "ui/main_screen.h"
#include "ui/transport_bar.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr double kMostIdleAfterEdit = 0.05;  // seconds from the screen until nothing is read
constexpr double kMostMiB = 16;

// ---------------------------------------------------------------------------------------------
// The commands, as the user chooses them

enum class Medium { Disk, Memory, Xfs, Btrfs };
bool SharesBlocks(Medium m) { return m == Medium::Xfs || m == Medium::Btrfs; }

struct Command {
  const char* name;
  int16_t menuCommand;    // 0: the import of a 48 kHz 24-bit stereo file
  const char* typed;      // the answer to the command's dialog, if it has one
  double from, to;        // the selection, as fractions of the file's length (see SelectionOf)
  int clipSeconds;        // a clipboard of that many seconds copied first, from a quarter in
  const char* reference;  // the plain command it is compared with: "copy" or "cat"
  double target;          // the ratio it should stay within
  double sharingTarget;   // the same on a file system that shares blocks (0: as target)
};

const Command kCommands[] = {
    {"Find Peak", CmdFindPeak, nullptr, 0, 1, 0, "cat", 0.1, 0},
    {"Normalize", CmdNormalize, nullptr, 0, 1, 0, "copy", 1.1, 0},
    {"Scale 0.50", CmdScale, "0.5", 0, 1, 0, "copy", 1.6, 0},
    {"Cut 1 s in the middle", CmdCut, nullptr, 0.5, -1, 0, "copy", 1.2, 0.8},
    {"Cut the last minute", CmdCut, nullptr, -60, 1, 0, "copy", 1.2, 0.2},
    {"Paste 1 s", CmdPaste, nullptr, 0.5, 0.5, 1, "copy", 1.2, 0.8},
    {"Delete 1 s", CmdDelete, nullptr, 0.5, -1, 0, "copy", 1.2, 0.8},
    {"Erase 1 s", CmdErase, nullptr, 0.5, -1, 0, "copy", 1.2, 0.05},
    {"Trim 80 %", CmdTrim, nullptr, 0.1, 0.9, 0, "copy", 1.2, 0},
    {"Trim to the first 90 %", CmdTrim, nullptr, 0, 0.9, 0, "copy", 1.2, 0.05},
    {"Insert Silence 1 s", CmdInsertSilence, "1", 0.5, 0.5, 0, "copy", 1.2, 0.8},
    {"Mix Paste 60 s", CmdMixPaste, nullptr, 0.5, 0.5, 60, "copy", 1.2, 0},
    {"Import 48 kHz 24-bit", 0, nullptr, 0, 0, 0, "copy", 1.3, 0},
};

double TargetOn(const Command& c, Medium m) { return SharesBlocks(m) && c.sharingTarget > 0 ? c.sharingTarget : c.target; }
bool IsImport(const Command& c) { return c.menuCommand == 0; }
// The commands that make a new working file (all but Find Peak and the import).
bool Commits(const Command& c) { return !IsImport(c) && c.menuCommand != CmdFindPeak; }

// A "to" of -1 means one second after "from"; a negative "from" counts seconds before the end.
Selection SelectionOf(const Command& c, int32_t frames) {
  auto at = [&](double fraction) { return int32_t(std::llround(fraction * frames)); };
  int32_t start = c.from < 0 ? std::max(0, frames + int32_t(c.from * kRate)) : at(c.from);
  int32_t end = c.to < 0 ? start + int32_t(kRate) : at(c.to);
  return {start, std::min(end, frames)};
}

// ---------------------------------------------------------------------------------------------
// One run in a process of its own

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// Drops the file's pages from the page cache (written to the disk first).
void DropFromCache(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
}

// Reads the whole file, so that its pages are in the page cache.
void ReadIntoCache(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  std::vector<char> buffer(1 << 20);
  while (read(fd, buffer.data(), buffer.size()) > 0) {
  }
  close(fd);
}

// The session as after an earlier edit of the input: a temporary working file, and an undo file
// (when given) that the next change replaces.
void OpenInput(const std::string& dir, const std::string& input, const std::string& undo) {
  ResetSessionState();
  Session.StartDir = Session.TempDir = Session.WorkDir = dir;
  Session.AutoRewind = 1;
  bench::UseStereoWavAsWorkingFile(input, kRate);
  TestDocument().KeepWorkingFile = 0;
  TestDocument().DisplayName = input;
  TestDocument().Modified = 1;
  if (!undo.empty()) {
    TestDocument().UndoFilePath = undo;
    TestDocument().UndoAvailable = 1;
  }
  Session.DefaultFormat = Session.CurrentFormat;
  TestDocument().WorkingHeader = CreateSoundHeader(FileKindWav, 0, false, kRate, 16, 1);
}

// What the program's key wait does while no key comes (KeyWaitTick: a step of a deletion, the
// transport's tick, the meter and the overview's next step), until it has nothing left to do.
// readDone: the seconds from `from` until nothing more is read (the overview complete);
// longestStep: the longest round of the key wait (what a key pressed then waits at most).
void RunKeyWaitUntilIdle(std::chrono::steady_clock::time_point from, double& readDone, double& longestStep) {
  longestStep = 0;
  auto since = [&](std::chrono::steady_clock::time_point t) { return std::chrono::duration<double>(t - from).count(); };
  readDone = CurrentOverview().Complete() ? since(std::chrono::steady_clock::now()) : -1;
  for (;;) {
    auto step = std::chrono::steady_clock::now();
    bool deleting = ContinueDeletingFiles();
    TransportWaitHook(0, 0);
    auto now = std::chrono::steady_clock::now();
    longestStep = std::max(longestStep, std::chrono::duration<double>(now - step).count());
    bool reading = !CurrentOverview().Complete();
    if (!reading && readDone < 0) readDone = since(now);
    if (!deleting && !reading) return;
  }
}

// --run NAME INPUT UNDO DIR cold|warm: one command in this process. Prints the seconds from the
// choice to the redrawn screen, to the end of all reading after it, and to the end of all the
// key wait's work, and the CPU seconds used after the screen.
int RunOneCommand(const Command& command, const std::string& input, const std::string& undo,
                  const std::string& dir, bool cold) {
  KitOpenHeadless();
  OpenInput(dir, input, undo == "-" ? std::string() : undo);
  if (command.clipSeconds > 0) {
    int32_t frames = TestDocument().FileInfo.sampleCount;
    int32_t from = frames / 4;
    Session.SelectionRange = {from, from + std::min(command.clipSeconds * int32_t(kRate), frames / 2)};
    if (!Copy()) return 3;
  }
  BuildMainScreen();
  PaintMainScreen();
  double unused = 0, longestStep = 0;
  RunKeyWaitUntilIdle(std::chrono::steady_clock::now(), unused, longestStep);  // the index, measured
  sync();
  if (cold) DropFromCache(input);
  Session.SelectionRange = SelectionOf(command, TestDocument().FileInfo.sampleCount);
  if (command.typed != nullptr) KitHeadlessPushText(command.typed);
  KitHeadlessPushKey(kKeyEnter);  // the dialog's answer, or the Ok of Find Peak's report
  std::string before = TestDocument().WorkingFilePath;

  auto start = std::chrono::steady_clock::now();
  ApplyRedraw(DispatchCommand(command.menuCommand));
  double toScreen = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double cpu = CpuSeconds();
  double readDone = 0;
  RunKeyWaitUntilIdle(start, readDone, longestStep);
  double idle = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double cpuAfter = CpuSeconds() - cpu;

  bool ok = Session.LastError == ErrorCode::None && (!Commits(command) || TestDocument().WorkingFilePath != before);
  CloseMainScreen();
  KitCloseDisplay();
  for (const std::string* path : {&TestDocument().WorkingFilePath, &TestDocument().UndoFilePath, &Session.ClipboardPath}) {
    if (!path->empty()) FileDelete(*path);
  }
  FinishDeletingFiles();
  EndRun(false);  // and this run's own run file
  TestDocument().WorkingHeader.reset();
  if (!ok) {
    std::fprintf(stderr, "%s failed (error %d)\n", command.name, int(Session.LastError));
    return 1;
  }
  std::printf("%.6f %.6f %.6f %.6f %.6f\n", toScreen, readDone, idle, cpuAfter, longestStep);
  return 0;
}

// --import SOURCE DIR cold|warm: the import of the file into the program's own layout.
int RunImport(const std::string& source, const std::string& dir, bool cold) {
  ResetSessionState();
  Session.TempDir = dir;
  if (cold) DropFromCache(source);
  double seconds = Seconds([&] {
    ImportSource examined;
    bool made = ExamineForImport(source, examined) == ImportCheck::Importable &&
                ImportSoundFile(source, examined, ImportChoice{}, {}) == ErrorCode::None;
    if (!made) TestDocument().NewCopyPath.clear();
  });
  if (TestDocument().NewCopyPath.empty()) return 1;
  FileDelete(TestDocument().NewCopyPath);
  EndRun(false);
  std::printf("%.6f %.6f %.6f 0 0\n", seconds, seconds, seconds);  // nothing runs after it here
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The files

// A slow stereo sweep, so that no two blocks are alike, at about a third of full scale.
bool WriteSource(const std::string& path, int32_t frames) {
  return bench::WritePcmWav(path, kRate, 2, frames, [](int64_t frame, int channel) {
    double t = double(frame) / kRate;
    return channel == 0 ? int16_t(12000 * std::sin(2 * M_PI * (220 + t / 8) * t))
                        : int16_t(9000 * std::sin(2 * M_PI * (330 - t / 16) * t));
  });
}

// A fresh copy with blocks of its own (never shared with the source), on the disk and dropped
// from the page cache.
bool FreshCopy(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool ok = in >= 0 && out >= 0;
  std::vector<char> buffer(1 << 20);
  while (ok) {
    ssize_t n = read(in, buffer.data(), buffer.size());
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = write(out, buffer.data(), size_t(n)) == n;
  }
  ok = ok && fsync(out) == 0 && posix_fadvise(out, 0, 0, POSIX_FADV_DONTNEED) == 0;
  if (in >= 0) close(in);
  if (out >= 0) close(out);
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Processes

struct Outcome {
  bool ok = false;
  double seconds = 0;     // the whole process, or the program's own figure: to the screen
  double readDone = 0;    // the program: to the end of all reading
  double idle = 0;        // the program: to the end of the key wait's work
  double cpuAfter = 0;    // the program: CPU seconds after the screen
  double longestStep = 0; // the program: the longest round of the key wait after the screen
  double peakMiB = 0;     // the process's own highest resident set
};

// The process's own peak resident set, from its status while it stops on its way out.
double PeakOfStoppedProcess(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

// Starts argv (stdout into the file output names when given, else /dev/null; stderr to
// /dev/null) as a traced child that stops once as it ends, where its own peak memory is read
// (the peak a parent sees in its rusage would count the memory of whoever started it), and
// waits for it; the wall time from start to exit.
Outcome Spawn(const std::vector<std::string>& args, const std::string* output) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  Outcome outcome;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    int out = output != nullptr ? open(output->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600) : null;
    dup2(out, 1);
    dup2(null, 2);
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (pid < 0) return outcome;
  int status = 0;
  bool started = false;
  for (;;) {
    if (waitpid(pid, &status, 0) != pid) return outcome;
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    int signal = WSTOPSIG(status);
    if (!started && signal == SIGTRAP) {  // stopped at the exec
      started = true;
      ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
      signal = 0;
    } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      outcome.peakMiB = PeakOfStoppedProcess(pid);
      signal = 0;
    }
    ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(intptr_t(signal)));
  }
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return outcome;
}

// ---------------------------------------------------------------------------------------------
// The table

struct Figures {
  std::vector<double> seconds, readDone, idle, cpuAfter, longestStep, memory;
};

struct Row {
  std::string name;
  const Command* command = nullptr;   // a command of the program, or
  std::vector<std::string> reference;  // a plain command ({in}, {out} stand for the files)
  bool importSource = false;           // the plain command works on the import's source
  Figures cold, warm;
  bool failed = false;
};

Row PlainRow(const std::string& name, std::vector<std::string> reference, bool importSource = false) {
  Row row;
  row.name = name;
  row.reference = std::move(reference);
  row.importSource = importSource;
  return row;
}

std::vector<std::string> Substitute(const std::vector<std::string>& args, const std::string& in,
                                    const std::string& out) {
  std::vector<std::string> result;
  for (const std::string& a : args) result.push_back(a == "{in}" ? in : a == "{out}" ? out : a);
  return result;
}

struct Place {
  std::string dir;
  Medium medium = Medium::Disk;
  std::string source, importSource;
};

Outcome RunRow(const Row& row, const std::string& self, const Place& place, bool cold) {
  const std::string& dir = place.dir;
  std::string input = dir + "input.wav", undo = dir + "undo.wav", out = dir + "output.wav";
  const bool import = (row.command != nullptr && IsImport(*row.command)) || row.importSource;
  const std::string& source = import ? place.importSource : place.source;
  bool commits = row.command != nullptr && Commits(*row.command);
  Outcome outcome;
  if (!FreshCopy(source, input) || (commits && !FreshCopy(place.source, undo))) return outcome;
  sync();
  const char* state = cold ? "cold" : "warm";
  if (!cold && (row.command == nullptr || IsImport(*row.command))) ReadIntoCache(input);
  if (row.command != nullptr) {
    std::string report = dir + "report.txt";
    std::vector<std::string> args = IsImport(*row.command)
                                        ? std::vector<std::string>{self, "--import", input, dir, state}
                                        : std::vector<std::string>{self, "--run", row.command->name, input,
                                                                   commits ? undo : "-", dir, state};
    outcome = Spawn(args, &report);
    std::ifstream in(report);
    std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(report.c_str());
    outcome.ok = outcome.ok && std::sscanf(output.c_str(), "%lf %lf %lf %lf %lf", &outcome.seconds, &outcome.readDone,
                                           &outcome.idle, &outcome.cpuAfter, &outcome.longestStep) == 5;
  } else {
    outcome = Spawn(Substitute(row.reference, input, out), nullptr);
    outcome.readDone = outcome.idle = outcome.seconds;
  }
  for (const std::string& path : {input, undo, out}) unlink(path.c_str());
  sync();
  return outcome;
}

double MedianOf(const std::vector<double>& values) { return values.empty() ? 0 : Median(values); }

std::string Text(const std::vector<double>& values, const char* format, double scale = 1) {
  if (values.empty()) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, Median(values) * scale);
  return text;
}

std::vector<Row> MakeRows(int minutes, Medium medium, bool sox) {
  std::vector<Row> rows;
  std::string keepFrom = std::to_string(minutes * 6);
  std::string keepTo = std::string(1, '=').append(std::to_string(minutes * 54));
  // On a file system that shares blocks cp shares them too: the yardstick copies the data.
  std::vector<std::string> copy = SharesBlocks(medium) ? std::vector<std::string>{"cp", "--reflink=never", "{in}", "{out}"}
                                                       : std::vector<std::string>{"cp", "{in}", "{out}"};
  std::string copyName = SharesBlocks(medium) ? "copy: cp --reflink=never" : "copy: cp";
  rows.push_back(PlainRow(copyName, copy));
  rows.push_back(PlainRow("cat FILE > /dev/null", {"cat", "{in}"}));
  rows.push_back(PlainRow(copyName + " (48 kHz 24-bit)", copy, true));
  if (sox) {
    rows.push_back(PlainRow("sox stat (peak)", {"sox", "{in}", "-n", "stat"}));
    rows.push_back(PlainRow("sox --norm", {"sox", "--norm", "{in}", "{out}"}));
    rows.push_back(PlainRow("sox vol 0.5", {"sox", "{in}", "{out}", "vol", "0.5"}));
    rows.push_back(PlainRow("sox trim 80 %", {"sox", "{in}", "{out}", "trim", keepFrom, keepTo}));
    rows.push_back(PlainRow("sox -b 16 (48 kHz 24-bit)", {"sox", "{in}", "-b", "16", "{out}"}, true));
  }
  for (const Command& c : kCommands) {
    Row row;
    row.name = c.name;
    row.command = &c;
    rows.push_back(row);
  }
  return rows;
}

// Where the plain command that a command of the program is compared with stands; -1 for none.
int ReferenceIndex(const std::vector<Row>& rows, const Row& row) {
  if (row.command == nullptr) return -1;
  bool import = IsImport(*row.command);
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    if (r.command != nullptr || r.importSource != import) continue;
    if (r.name.rfind(row.command->reference, 0) == 0) return int(i);
  }
  return -1;
}

// Keeps the figures of a run; round 0 is the warm-up.
void RecordRun(Row& row, const Outcome& o, int round, bool cold) {
  if (!o.ok) {
    std::fprintf(stderr, "  %s failed\n", row.name.c_str());
    row.failed = true;
    return;
  }
  if (round == 0) return;
  Figures& f = cold ? row.cold : row.warm;
  f.seconds.push_back(o.seconds);
  f.readDone.push_back(o.readDone);
  f.idle.push_back(o.idle);
  f.cpuAfter.push_back(o.cpuAfter);
  f.longestStep.push_back(o.longestStep);
  f.memory.push_back(o.peakMiB);
}

const char* MediumName(Medium m) {
  switch (m) {
    case Medium::Disk: return "the disk";
    case Medium::Memory: return "tmpfs (memory)";
    case Medium::Xfs: return "XFS (a loop image on the disk)";
    case Medium::Btrfs: return "btrfs (a loop image on the disk)";
  }
  return "?";
}

Medium MediumOf(const std::string& dir) {
  struct statfs fs {};
  if (statfs(dir.c_str(), &fs) != 0) return Medium::Disk;
  switch (uint64_t(fs.f_type)) {
    case TMPFS_MAGIC: return Medium::Memory;
    case XFS_SUPER_MAGIC: return Medium::Xfs;
    case BTRFS_SUPER_MAGIC: return Medium::Btrfs;
    default: return Medium::Disk;
  }
}

struct Length {
  int minutes;
  std::vector<Row> rows;
  int64_t bytes = 0;
};

// A command's ratio in one cache state: what the program spent (the median time to the screen
// plus the median CPU its key wait used afterwards) over its reference's whole process.
double Ratio(const std::vector<Row>& rows, const Row& row, bool cold) {
  int ref = ReferenceIndex(rows, row);
  const Figures& mine = cold ? row.cold : row.warm;
  if (ref < 0 || mine.seconds.empty()) return -1;
  const Figures& theirs = cold ? rows[size_t(ref)].cold : rows[size_t(ref)].warm;
  return theirs.seconds.empty() ? -1 : (MedianOf(mine.seconds) + MedianOf(mine.cpuAfter)) / MedianOf(theirs.seconds);
}

// The median of a figure less the time to the screen, in milliseconds.
std::string AfterScreen(const Figures& f, const std::vector<double> Figures::*figure) {
  if ((f.*figure).empty()) return "-";
  return Text({std::max(MedianOf(f.*figure) - MedianOf(f.seconds), 0.0)}, "%.1f", 1000);
}

void PrintPlace(const Place& place, const std::vector<Length>& lengths, int runs) {
  const bool both = place.medium != Medium::Memory;
  const std::vector<bool> states = both ? std::vector<bool>{true, false} : std::vector<bool>{false};
  std::printf("\n### On %s (%s)\n\n", MediumName(place.medium), place.dir.c_str());
  std::printf("44.1 kHz 16-bit stereo WAV (the import: 48 kHz 24-bit stereo); medians of %d interleaved rounds\n"
              "after a warm-up, every run on a fresh copy of the input.\n%s\n"
              "Commands of the program: \"screen\" from the choice to the redrawn screen, \"CPU after\" the\n"
              "processor time the key wait used after that until it had nothing left to do (the overview,\n"
              "the old undo file's deletion in steps); ratio: screen + CPU after, over the reference's\n"
              "whole process in the same cache state. \"read\": until the last read of a file, \"idle\": until\n"
              "the key wait had nothing left to do, both after the screen, wall time, warm. Plain commands\n"
              "are timed as whole processes. MiB: the process's own peak resident set (warm).\n\n",
              runs,
              both ? "cold: the input dropped from the page cache first (read from the disk again); warm: read\n"
                     "into it just before."
                   : "The files are in memory: there is no cold state.");
  for (const Length& l : lengths) {
    std::printf("%d minutes (%.0f MB):\n\n", l.minutes, double(l.bytes) / 1e6);
    std::printf("| command |%s warm: screen s | CPU after ms | ratio | read ms | idle ms | MiB | target |\n",
                both ? " cold: screen s | CPU after ms | ratio |" : "");
    std::printf("|---|%s---:|---:|---:|---:|---:|---:|---|\n", both ? "---:|---:|---:|" : "");
    for (const Row& row : l.rows) {
      std::printf("| %s |", row.name.c_str());
      if (row.failed) {
        std::printf(" failed |\n");
        continue;
      }
      bool met = true;
      for (bool cold : states) {
        const Figures& f = cold ? row.cold : row.warm;
        if (row.command == nullptr) {
          std::printf(" %s | | |", Text(f.seconds, "%.3f").c_str());
          continue;
        }
        double ratio = Ratio(l.rows, row, cold);
        char ratioText[32] = "";
        if (ratio >= 0) std::snprintf(ratioText, sizeof ratioText, "%.2f x %s", ratio, row.command->reference);
        std::printf(" %s | %s | %s |", Text(f.seconds, "%.3f").c_str(), Text(f.cpuAfter, "%.1f", 1000).c_str(), ratioText);
        met = met && ratio >= 0 && ratio <= TargetOn(*row.command, place.medium);
        if (Commits(*row.command) && !f.readDone.empty()) {
          met = met && MedianOf(f.readDone) - MedianOf(f.seconds) <= kMostIdleAfterEdit;
        }
        met = met && (f.memory.empty() || MedianOf(f.memory) < kMostMiB);
      }
      const Figures& w = row.warm;
      if (row.command == nullptr) {
        std::printf(" | | %s | |\n", Text(w.memory, "%.1f").c_str());
        continue;
      }
      bool imported = IsImport(*row.command);
      char target[128];
      std::snprintf(target, sizeof target, "<= %.2f x %s%s, < %.0f MiB: %s", TargetOn(*row.command, place.medium),
                    row.command->reference, Commits(*row.command) ? ", reading done 50 ms after the screen" : "",
                    kMostMiB, met ? "met" : "MISSED");
      std::printf(" %s | %s | %s | %s |\n", imported ? "-" : AfterScreen(w, &Figures::readDone).c_str(),
                  imported ? "-" : AfterScreen(w, &Figures::idle).c_str(), Text(w.memory, "%.1f").c_str(), target);
    }
    std::vector<double> steps;
    for (const Row& row : l.rows) {
      if (row.command == nullptr || IsImport(*row.command)) continue;
      for (const Figures* f : {&row.cold, &row.warm}) steps.insert(steps.end(), f->longestStep.begin(), f->longestStep.end());
    }
    if (!steps.empty()) {
      std::printf("\nThe longest round of the key wait after a command (what a key pressed then waits at most), median\n"
                  "and worst of all runs: %.1f ms, %.1f ms.\n",
                  Median(steps) * 1000, *std::max_element(steps.begin(), steps.end()) * 1000);
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::string(argv[1]) == "--run") {
    for (const Command& c : kCommands) {
      if (argv[2] == std::string(c.name)) return RunOneCommand(c, argv[3], argv[4], argv[5], std::string(argv[6]) == "cold");
    }
    return 2;
  }
  if (argc == 5 && std::string(argv[1]) == "--import") return RunImport(argv[2], argv[3], std::string(argv[4]) == "cold");
  std::vector<int> minutes = {10, 60};
  int runs = 5;
  bool sox = true;
  std::vector<std::string> bases;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--minutes" && i + 1 < argc) {
      minutes.clear();
      for (char* p = argv[++i]; *p;) {
        minutes.push_back(int(std::strtol(p, &p, 10)));
        if (*p == ',') ++p;
      }
    } else if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--no-sox") {
      sox = false;
    } else {
      bases.push_back(a);
    }
  }
  if (bases.empty()) bases.push_back(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = '\0';
  bool any = false;
  for (const std::string& base : bases) {
    Place place;
    place.dir = MakeBenchDirectory(base.c_str());
    if (place.dir.empty()) continue;
    place.medium = MediumOf(place.dir);
    place.source = place.dir + "source.wav";
    place.importSource = place.dir + "source24.wav";
    const bool both = place.medium != Medium::Memory;
    std::vector<Length> lengths;
    for (int m : minutes) {
      Length length{m, MakeRows(m, place.medium, sox)};
      bool made = WriteSource(place.source, int32_t(int64_t(m) * 60 * kRate)) &&
                  Spawn({"sox", "-n", "-r", "48000", "-b", "24", "-c", "2", place.importSource, "synth",
                         std::to_string(m * 60), "sine", "440", "sine", "660"},
                        nullptr)
                      .ok;
      if (!made) {
        std::fprintf(stderr, "cannot write the sources in %s\n", place.dir.c_str());
        break;
      }
      length.bytes = FindFileSize(place.source);
      for (int round = 0; round <= runs; ++round) {  // round 0 is the warm-up
        for (bool cold : both ? std::vector<bool>{true, false} : std::vector<bool>{false}) {
          std::fprintf(stderr, "%s: %d min, round %d of %d, %s\n", MediumName(place.medium), m, round, runs,
                       both ? (cold ? "cold" : "warm") : "in memory");
          for (Row& row : length.rows) {
            if (row.failed || row.command == nullptr) continue;
            // Each command runs right after a run of the plain command it is compared with, so
            // that both meet the same state of the disk and the machine.
            int ref = ReferenceIndex(length.rows, row);
            if (ref >= 0) {
              Row& reference = length.rows[size_t(ref)];
              RecordRun(reference, RunRow(reference, self, place, cold), round, cold);
            }
            RecordRun(row, RunRow(row, self, place, cold), round, cold);
          }
          for (Row& row : length.rows) {  // the plain commands no command is compared with
            if (row.failed || row.command != nullptr || row.name.rfind("copy", 0) == 0 || row.name.rfind("cat", 0) == 0) continue;
            RecordRun(row, RunRow(row, self, place, cold), round, cold);
          }
        }
      }
      unlink(place.source.c_str());
      unlink(place.importSource.c_str());
      lengths.push_back(std::move(length));
    }
    if (!lengths.empty()) {
      PrintPlace(place, lengths, runs);
      any = true;
    }
    rmdir(place.dir.c_str());
  }
  return any ? 0 : 1;
}
