// Times the import of a WAV file the program does not edit as it is: a 48 kHz 24-bit stereo
// file made by sox, converted into the program's own 16-bit layout. Reported as a ratio to
// `sox in.wav -b 16 out.wav` of the same file in the same run (median of the runs each), with
// the peak memory of each (the import runs in a child process of its own, so its figure is the
// import's alone), and the import's peak memory for a file a tenth as long (memory is flat in
// the file's length when the two agree).
// Usage: import_bench [minutes] [runs]   (defaults 10 and 3; files go to $TMPDIR or /tmp)
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/files.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/import.h"
#include "support/error_code_print.h"
#include "support/test_document.h"

namespace {

struct Run {
  double seconds = 0;
  long peakKiB = 0;
  bool ok = false;
};

// Waits for the child and takes its peak resident memory.
Run Finish(pid_t pid, std::chrono::steady_clock::time_point start) {
  Run run;
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKiB = usage.ru_maxrss;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

Run Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return {};
  return Finish(pid, start);
}

// The import in a child process; the copy is deleted afterwards.
Run Import(const std::string& source, const std::string& dir) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    Session.TempDir = dir;
    ImportSource examined;
    ErrorCode result = ExamineForImport(source, examined) == ImportCheck::Importable
                           ? ImportSoundFile(source, examined, ImportChoice{}, {})
                           : ErrorCode::CorruptFile;
    if (result == ErrorCode::None) FileDelete(TestDocument().NewCopyPath);
    _exit(result == ErrorCode::None ? 0 : 1);
  }
  return Finish(pid, start);
}

bool MakeSource(const std::string& path, double seconds) {
  return Spawn({"sox", "-n", "-r", "48000", "-b", "24", "-c", "2", path, "synth", std::to_string(seconds), "sine",
                "440"})
      .ok;
}

}  // namespace

int main(int argc, char** argv) {
  double minutes = argc > 1 ? std::atof(argv[1]) : 10;
  int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  std::string dir = MakeBenchDirectory(nullptr);
  if (dir.empty()) return 1;
  std::string source = dir + "in.wav", shorter = dir + "short.wav", soxOut = dir + "sox-out.wav";
  if (!MakeSource(source, minutes * 60) || !MakeSource(shorter, minutes * 6)) {
    std::fprintf(stderr, "sox could not make the source files\n");
    return 1;
  }
  Import(source, dir);  // both read the source from the page cache from here on
  std::vector<double> importTimes, soxTimes;
  long importPeak = 0, soxPeak = 0;
  for (int i = 0; i < runs; ++i) {
    Run imported = Import(source, dir);
    Run sox = Spawn({"sox", source, "-b", "16", soxOut});
    FileDelete(soxOut);
    if (!imported.ok || !sox.ok) {
      std::fprintf(stderr, "a run failed (import %d, sox %d)\n", imported.ok, sox.ok);
      return 1;
    }
    importTimes.push_back(imported.seconds);
    soxTimes.push_back(sox.seconds);
    importPeak = std::max(importPeak, imported.peakKiB);
    soxPeak = std::max(soxPeak, sox.peakKiB);
  }
  Run small = Import(shorter, dir);
  int64_t bytes = FindFileSize(source);
  double importTime = Median(importTimes), soxTime = Median(soxTimes);
  std::printf("source: %.1f min, 48000 Hz, 24 bit, stereo, %.1f MB\n", minutes, double(bytes) / 1e6);
  std::printf("import:            %.3f s (median of %d), peak memory %ld KiB\n", importTime, runs, importPeak);
  std::printf("sox -b 16:         %.3f s (median of %d), peak memory %ld KiB\n", soxTime, runs, soxPeak);
  std::printf("ratio import/sox:  %.2f\n", importTime / soxTime);
  std::printf("import of a file a tenth as long: peak memory %ld KiB\n", small.peakKiB);
  for (const std::string& name : {source, shorter}) FileDelete(name);
  rmdir(dir.c_str());
  return 0;
}
