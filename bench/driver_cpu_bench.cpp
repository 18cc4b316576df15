// CPU cost of the sound driver while it plays, or records: user + system seconds of the whole
// process per second of 44.1 kHz 16-bit stereo sound (target: under 0.02).
//
//   driver_cpu_bench [seconds] [record]   (default 10 seconds of playing)
//
// Recording captures the same tone from SDL's disk input into a WAV file on the temp disk,
// with the header brought up to date after every write as the driver does.
// Plays through SDL's disk back end into /dev/null unless SDL_AUDIODRIVER names another one;
// the disk back end keeps real time, as a sound card does.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/sound_files.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/sound/kpl.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr int kFrameBytes = 4;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A 440 Hz tone in the program's 44-byte PCM layout, written a second at a time.
bool WriteTone(const std::string& path, int seconds) {
  return bench::WritePcmWav(path, kRate, 2, int64_t(seconds) * kRate, [](int64_t frame, int) {
    return int16_t(8000 * std::sin(2 * M_PI * 440 * double(frame % kRate) / kRate));
  });
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  bool record = argc > 2 && std::string(argv[2]) == "record";
  char dirTemplate[] = "/tmp/sonitrek-bench-XXXXXX";
  if (mkdtemp(dirTemplate) == nullptr) return 1;
  std::string path = std::string(dirTemplate) + "/tone.wav";
  std::string recording = std::string(dirTemplate) + "/take.wav";
  if (std::getenv("SDL_AUDIODRIVER") == nullptr) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIOFILEIN", path.c_str(), 1);
  }
  int status = 1;
  if (!WriteTone(path, seconds)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
  } else if (KplOpen(0) != KplOk) {
    std::fprintf(stderr, "no usable audio device\n");
  } else {
    SoundFormat format;
    format.fileKind = FileKindWav;
    if (record) {
      format.sampleRate = kRate;
      format.bitsPerSample = 16;
      format.stereo = 1;
      OwnedFile(FileCreate(recording)).Close();
    }
    double cpuBefore = CpuSeconds();
    auto wallBefore = std::chrono::steady_clock::now();
    int16_t setup = record ? KplSetupRecord(recording, format) : KplSetupPlay(MakePlayRequest(path, 0, 0), format);
    if (setup == KplOk && KplStart() == KplOk) {
      DriverStatus driver;
      while (KplGetStatus(driver), driver.activity() >= kDriverActive &&
                                       (!record || driver.frames() < uint32_t(seconds) * kRate))
        std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the program's polling rate
      KplStop();
      double cpu = CpuSeconds() - cpuBefore;
      double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
      std::printf("%s %d s of 44.1 kHz 16-bit stereo in %.2f s wall time\n", record ? "recorded" : "played", seconds, wall);
      std::printf("CPU (user+sys): %.4f s, %.4f s per second of sound (%.2f %%, target < 2 %%)\n", cpu,
                  cpu / seconds, 100 * cpu / seconds);
      status = 0;
    }
    KplClose();
  }
  FileDelete(path);
  FileDelete(recording);
  rmdir(dirTemplate);
  return status;
}
