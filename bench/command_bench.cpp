// What the user waits for: every edit and transform from the key that chooses it to the redrawn
// main screen, on 44.1 kHz 16-bit stereo WAV files of 10 and 60 minutes, against the plain
// commands that do the same amount of work (`cp` to a new file, `cat FILE > /dev/null`, sox).
//
//   command_bench [--minutes 10,60] [--runs 5] [directory]
//
// Each command runs in a process of its own (this program, started again with --run), which
// builds the main screen on the headless kit, chooses the command through the main loop's
// command table (DispatchCommand) with any dialog answered from the key queue, and redraws the
// screen (ApplyRedraw); that process times exactly that and reports it. The reference commands
// are timed as whole processes. Every figure is the median of --runs rounds after one warm-up
// round; within a round the commands take turns, each right after a run of the plain command it
// is compared with (so cp and cat have more runs than the rest), and every run gets a fresh copy
// of the input (its pages written to disk and dropped from the page cache, everything synced),
// so no run profits from another's cache or write-back. Peak memory is the process's maximum resident
// set. The edits start as after an earlier edit: the working file is a temporary copy and an
// undo file waits to be replaced, as it does for every edit but the first.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "bench/bench_support.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "platform/kit/kit_headless.h"
#include "platform/layouts/sound_header.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "soundfile/run_files.h"
#include "soundfile/temp_files.h"
#include "ui/edit_commands.h"
#include "ui/main_screen.h"

namespace {

constexpr uint32_t kRate = 44100;

// ---------------------------------------------------------------------------------------------
// The commands, as the user chooses them

struct Command {
  const char* name;
  int16_t menuCommand;
  const char* typed;      // the answer to the command's dialog, if it has one
  double from, to;        // the selection, as fractions of the file's length
  int clipSeconds;        // a clipboard of that many seconds copied first, from a quarter in
  const char* reference;  // the plain command it is compared with
  double target;          // the ratio it should stay within
};

const Command kCommands[] = {
    {"Find Peak", CmdFindPeak, nullptr, 0, 1, 0, "cat", 1.5},
    {"Normalize", CmdNormalize, nullptr, 0, 1, 0, "cp", 2.5},
    {"Scale 0.50", CmdScale, "0.5", 0, 1, 0, "cp", 2.0},
    {"Cut 1 s", CmdCut, nullptr, 0.5, -1, 0, "cp", 1.2},
    {"Paste 1 s", CmdPaste, nullptr, 0.5, 0.5, 1, "cp", 1.2},
    {"Delete 1 s", CmdDelete, nullptr, 0.5, -1, 0, "cp", 1.2},
    {"Erase 1 s", CmdErase, nullptr, 0.5, -1, 0, "cp", 1.2},
    {"Trim 80 %", CmdTrim, nullptr, 0.1, 0.9, 0, "cp", 1.2},
    {"Insert Silence 1 s", CmdInsertSilence, "1", 0.5, 0.5, 0, "cp", 1.2},
    {"Mix Paste 60 s", CmdMixPaste, nullptr, 0.5, 0.5, 60, "cp", 1.2},
};

// A "to" of -1 means one second after "from".
SelectionFrames SelectionOf(const Command& c, int32_t frames) {
  auto at = [&](double fraction) { return int32_t(std::llround(fraction * frames)); };
  int32_t start = at(c.from);
  int32_t end = c.to < 0 ? start + int32_t(kRate) : at(c.to);
  return {start, std::min(end, frames)};
}

bool CommandCommits(const Command& c) { return c.menuCommand != CmdFindPeak; }

// The session as after an earlier edit of the input: a temporary working file, and an undo file
// (when given) that the next change replaces.
void OpenInput(const std::string& dir, const std::string& input, const std::string& undo) {
  ResetSessionState();
  Session.StartDir = Session.TempDir = Session.WorkDir = dir;
  Session.AutoRewind = 1;
  Session.WorkingFilePath = input;
  Session.KeepWorkingFile = 0;
  Session.DisplayName = input;
  Session.Modified = 1;
  if (!undo.empty()) {
    Session.UndoFilePath = undo;
    Session.UndoAvailable = 1;
  }
  Session.CurrentFormat.sampleRate = kRate;
  Session.CurrentFormat.bitsPerSample = 16;
  Session.CurrentFormat.stereo = 1;
  Session.CurrentFormat.fileKind = FileKindWav;
  Session.DefaultFormat = Session.CurrentFormat;
  Session.WorkingHeader = CreateSoundHeader(FileKindWav, 0, false, kRate, 16, 1);
  ComputeFileInfo(input, Session.FileInfo);
}

// --run NAME INPUT UNDO DIR: one command in this process. Prints the seconds from the choice to
// the redrawn screen, and the longest single step of the deletion of the old undo file that
// follows while the program waits for the next key (in milliseconds).
int RunOneCommand(const std::string& name, const std::string& input, const std::string& undo,
                  const std::string& dir) {
  const Command* command = nullptr;
  for (const Command& c : kCommands) {
    if (name == c.name) command = &c;
  }
  if (command == nullptr) return 2;
  KitOpenHeadless();
  OpenInput(dir, input, undo == "-" ? std::string() : undo);
  if (command->clipSeconds > 0) {
    int32_t frames = Session.FileInfo.sampleCount;
    int32_t from = frames / 4;
    Session.SelectionRange = {from, from + std::min(command->clipSeconds * int32_t(kRate), frames / 2)};
    if (!Copy()) return 3;
    sync();
  }
  BuildMainScreen();
  PaintMainScreen();
  Session.SelectionRange = SelectionOf(*command, Session.FileInfo.sampleCount);
  if (command->typed != nullptr) KitHeadlessPushText(command->typed);
  KitHeadlessPushKey(kKeyEnter);  // the dialog's answer, or the Ok of Find Peak's report
  std::string before = Session.WorkingFilePath;

  double seconds = Seconds([&] { ApplyRedraw(DispatchCommand(command->menuCommand)); });

  bool ok = Session.LastError == 0 && (!CommandCommits(*command) || Session.WorkingFilePath != before);
  double longestStep = 0;
  for (bool more = true; more;) {
    longestStep = std::max(longestStep, Seconds([&] { more = ContinueDeletingFiles(); }));
  }
  CloseMainScreen();
  KitCloseDisplay();
  for (const std::string* path : {&Session.WorkingFilePath, &Session.UndoFilePath, &Session.ClipboardPath}) {
    if (!path->empty()) FileDelete(*path);
  }
  EndRun(false);  // and this run's own run file
  DestroySoundHeader(Session.WorkingHeader);
  Session.WorkingHeader = nullptr;
  if (!ok) {
    std::fprintf(stderr, "%s failed (error %d)\n", command->name, Session.LastError);
    return 1;
  }
  std::printf("%.6f %.3f\n", seconds, longestStep * 1000);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The table

// A slow stereo sweep, so that no two blocks are alike, at about a third of full scale.
bool WriteSource(const std::string& path, int32_t frames) {
  FileHandle file = FileCreate(path);
  if (file == kNoFile) return false;
  SoundHeader* header = CreateSoundHeader(FileKindWav, 0, false, kRate, 16, 1);
  bool ok = header->WriteHeader(file);
  DestroySoundHeader(header);
  std::vector<int16_t> block(1 << 16);
  for (int32_t frame = 0; ok && frame < frames;) {
    int32_t n = std::min<int32_t>(int32_t(block.size() / 2), frames - frame);
    for (int32_t i = 0; i < n; ++i, ++frame) {
      double t = double(frame) / kRate;
      block[2 * i] = int16_t(12000 * std::sin(2 * M_PI * (220 + t / 8) * t));
      block[2 * i + 1] = int16_t(9000 * std::sin(2 * M_PI * (330 - t / 16) * t));
    }
    ok = FileWrite(file, block.data(), int64_t(n) * 4) == int64_t(n) * 4;
  }
  ok = ok && FinishWavPcmHeader(file);
  return FileClose(file) && ok;
}

// A fresh copy, written to disk and dropped from the page cache.
bool FreshCopy(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool ok = in >= 0 && out >= 0;
  while (ok) {
    ssize_t n = copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
    if (n <= 0) {
      ok = n == 0;
      break;
    }
  }
  ok = ok && fsync(out) == 0 && posix_fadvise(out, 0, 0, POSIX_FADV_DONTNEED) == 0;
  if (in >= 0) close(in);
  if (out >= 0) close(out);
  return ok;
}

struct Outcome {
  bool ok = false;
  double seconds = 0;
  double maxRssMiB = 0;
  double longestStepMs = 0;
};

// Starts argv with stdout into a pipe (or /dev/null) and stderr to /dev/null unless told, and
// waits for it; the wall time from start to exit and its peak memory.
Outcome Spawn(const std::vector<std::string>& args, bool capture, std::string* output) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipeFds[2] = {-1, -1};
  if (capture && pipe(pipeFds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (capture) {
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  Outcome outcome;
  pid_t pid = 0;
  auto start = std::chrono::steady_clock::now();
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (capture) close(pipeFds[1]);
  if (spawned != 0) {
    if (capture) close(pipeFds[0]);
    return outcome;
  }
  if (capture) {
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) output->append(buffer, size_t(n));
    close(pipeFds[0]);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return outcome;
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.maxRssMiB = double(usage.ru_maxrss) / 1024.0;
  outcome.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return outcome;
}

struct Row {
  std::string name;
  const Command* command = nullptr;   // a command of the program, or
  std::vector<std::string> reference;  // a plain command ({in}, {out} stand for the files)
  bool writesOutput = false;
  std::vector<double> seconds, memory, steps;
  bool failed = false;
};

std::vector<std::string> Substitute(const std::vector<std::string>& args, const std::string& in,
                                    const std::string& out) {
  std::vector<std::string> result;
  for (const std::string& a : args) result.push_back(a == "{in}" ? in : a == "{out}" ? out : a);
  return result;
}

Outcome RunRow(const Row& row, const std::string& self, const std::string& source,
               const std::string& dir) {
  std::string input = dir + "input.wav", undo = dir + "undo.wav", out = dir + "output.wav";
  bool commits = row.command != nullptr && CommandCommits(*row.command);
  Outcome outcome;
  if (!FreshCopy(source, input) || (commits && !FreshCopy(source, undo))) return outcome;
  sync();
  if (row.command != nullptr) {
    std::string output;
    outcome = Spawn({self, "--run", row.command->name, input, commits ? undo : "-", dir}, true, &output);
    double seconds = 0, step = 0;
    outcome.ok = outcome.ok && std::sscanf(output.c_str(), "%lf %lf", &seconds, &step) == 2;
    outcome.seconds = seconds;
    outcome.longestStepMs = step;
  } else {
    outcome = Spawn(Substitute(row.reference, input, out), false, nullptr);
  }
  for (const std::string& path : {input, undo, out}) unlink(path.c_str());
  sync();
  return outcome;
}

std::string MedianText(const std::vector<double>& values, const char* format) {
  if (values.empty()) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, Median(values));
  return text;
}

struct Length {
  int minutes;
  std::vector<Row> rows;
  int64_t bytes = 0;
};

std::vector<Row> MakeRows(int minutes) {
  std::vector<Row> rows;
  std::string keepFrom = std::to_string(minutes * 6);
  std::string keepTo = std::string(1, '=').append(std::to_string(minutes * 54));
  rows.push_back({"cp", nullptr, {"cp", "{in}", "{out}"}, true, {}, {}, {}, false});
  rows.push_back({"cat FILE > /dev/null", nullptr, {"cat", "{in}"}, false, {}, {}, {}, false});
  rows.push_back({"sox stat (peak)", nullptr, {"sox", "{in}", "-n", "stat"}, false, {}, {}, {}, false});
  rows.push_back({"sox --norm", nullptr, {"sox", "--norm", "{in}", "{out}"}, true, {}, {}, {}, false});
  rows.push_back({"sox vol 0.5", nullptr, {"sox", "{in}", "{out}", "vol", "0.5"}, true, {}, {}, {}, false});
  rows.push_back({"sox trim 80 %", nullptr, {"sox", "{in}", "{out}", "trim", keepFrom, keepTo}, true, {}, {}, {}, false});
  for (const Command& c : kCommands) rows.push_back({c.name, &c, {}, true, {}, {}, {}, false});
  return rows;
}

// Where the plain command that a command of the program is compared with stands; -1 for none.
int ReferenceIndex(const std::vector<Row>& rows, const Row& row) {
  if (row.command == nullptr) return -1;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].command == nullptr && rows[i].name.rfind(row.command->reference, 0) == 0) return int(i);
  }
  return -1;
}

// Keeps the figures of a run; round 0 is the warm-up.
void RecordRun(Row& row, const Outcome& o, int round) {
  if (!o.ok) {
    std::fprintf(stderr, "  %s failed\n", row.name.c_str());
    row.failed = true;
    return;
  }
  if (round == 0) return;
  row.seconds.push_back(o.seconds);
  row.memory.push_back(o.maxRssMiB);
  if (row.command != nullptr) row.steps.push_back(o.longestStepMs);
}

// What the files of the runs are on: the disk, or memory (tmpfs), where nothing is ever read from
// or written to a disk and the figures show the work of the processes alone.
const char* Medium(const std::string& dir) {
  struct statfs fs {};
  return statfs(dir.c_str(), &fs) == 0 && fs.f_type == TMPFS_MAGIC ? "tmpfs (memory)" : "disk";
}

void PrintTable(const std::vector<Length>& lengths, int runs, const std::string& dir) {
  std::printf("\n44.1 kHz 16-bit stereo WAV on %s; medians of %d interleaved rounds after a warm-up,\n"
              "every run on a fresh copy dropped from the page cache; each command right after a run of\n"
              "its reference (cp or cat, which thus have more runs); commands timed from the choice to\n"
              "the redrawn screen, plain commands as whole processes; memory = peak resident set of the\n"
              "process.\n\n", Medium(dir), runs);
  std::printf("| command | ");
  for (const Length& l : lengths) std::printf("%d min (%.0f MB): s | ratio | MiB | ", l.minutes, double(l.bytes) / 1e6);
  std::printf("target |\n|---|");
  for (size_t i = 0; i < lengths.size(); ++i) std::printf("---:|---:|---:|");
  std::printf("---|\n");
  for (size_t r = 0; r < lengths[0].rows.size(); ++r) {
    const Row& first = lengths[0].rows[r];
    std::printf("| %s | ", first.name.c_str());
    bool met = true;
    for (const Length& l : lengths) {
      const Row& row = l.rows[r];
      if (row.failed) {
        std::printf("failed | | | ");
        met = false;
        continue;
      }
      std::string ratio = "";
      int ref = ReferenceIndex(l.rows, row);
      if (ref >= 0 && !l.rows[size_t(ref)].seconds.empty()) {
        double x = Median(row.seconds) / Median(l.rows[size_t(ref)].seconds);
        char text[32];
        std::snprintf(text, sizeof text, "%.2f x %s", x, row.command->reference);
        ratio = text;
        met = met && x <= row.command->target && Median(row.memory) < 16;
      }
      std::printf("%s | %s | %s | ", MedianText(row.seconds, "%.3f").c_str(), ratio.c_str(),
                  MedianText(row.memory, "%.1f").c_str());
    }
    if (first.command != nullptr) {
      std::printf("<= %.1f x %s, < 16 MiB: %s |\n", first.command->target, first.command->reference,
                  met ? "met" : "MISSED");
    } else {
      std::printf(" |\n");
    }
  }
  std::printf("\nThe old undo file's deletion after an edit, in steps while the program waits for a key:\n"
              "the longest step of a run (what a key pressed then waits at most), median and worst of all runs:");
  for (const Length& l : lengths) {
    std::vector<double> steps;
    for (const Row& row : l.rows) steps.insert(steps.end(), row.steps.begin(), row.steps.end());
    if (steps.empty()) continue;
    std::printf(" %d min: %.1f ms, %.1f ms;", l.minutes, Median(steps),
                *std::max_element(steps.begin(), steps.end()));
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::string(argv[1]) == "--run") return RunOneCommand(argv[2], argv[3], argv[4], argv[5]);
  std::vector<int> minutes = {10, 60};
  int runs = 5;
  const char* base = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--minutes" && i + 1 < argc) {
      minutes.clear();
      for (char* p = argv[++i]; *p;) {
        minutes.push_back(int(std::strtol(p, &p, 10)));
        if (*p == ',') ++p;
      }
    } else if (a == "--runs" && i + 1 < argc) {
      runs = std::max(5, std::atoi(argv[++i]));
    } else {
      base = argv[i];
    }
  }
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = '\0';
  std::string dir = MakeBenchDirectory(base);
  if (dir.empty()) return 1;
  std::vector<Length> lengths;
  for (int m : minutes) {
    Length length{m, MakeRows(m)};
    std::string source = dir + "source.wav";
    if (!WriteSource(source, int32_t(int64_t(m) * 60 * kRate))) {
      std::fprintf(stderr, "cannot write %s\n", source.c_str());
      break;
    }
    length.bytes = FindFileSize(source);
    for (int round = 0; round <= runs; ++round) {  // round 0 is the warm-up
      std::fprintf(stderr, "%d min, round %d of %d\n", m, round, runs);
      for (Row& row : length.rows) {
        if (row.failed) continue;
        // Each command runs right after a run of the plain command it is compared with, so that
        // both meet the same state of the disk and the machine.
        int ref = ReferenceIndex(length.rows, row);
        if (ref >= 0) {
          Row& reference = length.rows[size_t(ref)];
          RecordRun(reference, RunRow(reference, self, source, dir), round);
        }
        RecordRun(row, RunRow(row, self, source, dir), round);
      }
    }
    unlink(source.c_str());
    lengths.push_back(std::move(length));
  }
  if (lengths.empty()) {
    rmdir(dir.c_str());
    return 1;
  }
  PrintTable(lengths, runs, dir);
  rmdir(dir.c_str());
  return 0;
}
