#include "platform/sound/kpl.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <utility>

#include "platform/bytes.h"
#include "platform/layouts/file_layout.h"
#include "platform/layouts/sound_header.h"
#include "platform/sound/monitor_transfer.h"
#include "platform/sound/play_source.h"
#include "platform/sound/play_transfer.h"
#include "platform/sound/record_transfer.h"
#include "platform/sound/sdl_audio.h"

namespace {

using kpl::Transfer;

constexpr size_t kRegisteredPaths = 32;
constexpr uint32_t kLowestRecordRate = 1000;
constexpr uint32_t kHighestRecordRate = 192000;

struct Driver {
  bool open = false;
  // The transfer set up last: prepared, running, or ended (kept for its status).
  std::unique_ptr<Transfer> transfer;
};
Driver gDriver;

struct RegisteredPath {
  uint32_t ref;
  std::string path;
  LinkRule links;
};
std::deque<RegisteredPath> gPaths;
uint32_t gNextPathRef = 1;

const RegisteredPath* RegisteredPathFor(uint32_t ref) {
  for (const RegisteredPath& entry : gPaths)
    if (entry.ref == ref) return &entry;
  return nullptr;
}

bool Recording() {
  return gDriver.transfer != nullptr && gDriver.transfer->Activity() == kActivityRecording;
}

// A new setup ends the transfer before it: a play stops, a recording set up but not started
// is finished empty.
void DropTransfer() {
  if (gDriver.transfer != nullptr) gDriver.transfer->Stop();
  gDriver.transfer.reset();
}

bool MonitorableFormat(const SoundFormat& format) {
  return (format.bitsPerSample == 8 || format.bitsPerSample == 16) && (format.stereo == 0 || format.stereo == 1) &&
         format.sampleRate >= kLowestRecordRate && format.sampleRate <= kHighestRecordRate;
}

bool RecordableFormat(const SoundFormat& format) {
  bool kind = format.fileKind == FileKindVoc || format.fileKind == FileKindWav;
  bool bits = format.bitsPerSample == 8 || (format.bitsPerSample == 16 && format.fileKind == FileKindWav);
  bool rate = format.fileKind == FileKindVoc ||
              (format.sampleRate >= kLowestRecordRate && format.sampleRate <= kHighestRecordRate);
  return kind && bits && rate && (format.stereo == 0 || format.stereo == 1) &&
         format.compression == CompressionNone;
}

// Writes the recording's header into the empty file; the rate the header holds (a VOC header
// replaces a rate it cannot describe) is the rate to record at.
int16_t WriteRecordingHeader(FileHandle file, const SoundFormat& format, uint32_t& rate, int64_t& headerBytes) {
  std::unique_ptr<SoundHeader> header = CreateSoundHeader(format.fileKind, CompressionNone, true, format.sampleRate,
                                          format.bitsPerSample, format.stereo);
  if (header == nullptr) return KplNoMemory;
  bool written = header->WriteHeader(file);
  rate = header->sampleRate;
  headerBytes = header->HeaderSize();
  return written ? KplOk : KplDiskFileError;
}

}  // namespace

uint32_t DriverStatus::frames() const { return GetLE32(bytes + 4); }
int16_t DriverStatus::endResult() const { return int16_t(GetLE16(bytes + 8)); }

PlayRequest MakePlayRequest(const std::string& path, int32_t start, int32_t end, LinkRule links) {
  auto known = std::find_if(gPaths.begin(), gPaths.end(),
                            [&](const RegisteredPath& e) { return e.path == path && e.links == links; });
  uint32_t ref = 0;
  if (known != gPaths.end()) {
    ref = known->ref;
  } else {
    if (gPaths.size() == kRegisteredPaths) gPaths.pop_front();
    ref = gNextPathRef++;
    gPaths.push_back({ref, path, links});
  }
  return PlayRequest{ref, start, end};
}

int16_t KplInstallCheck() { return KplOk; }

int16_t KplOpen(int16_t) {
  if (gDriver.open) return KplAlreadyOpen;
  if (!kpl::StartSdlAudio()) return KdacNotOpen;
  gDriver.open = true;
  return KplOk;
}

int16_t KplClose() {
  if (!gDriver.open) return KplNotOpen;
  DropTransfer();
  kpl::StopSdlAudio();
  gDriver.open = false;
  return KplOk;
}

int16_t KdacQuery(uint8_t* block) {
  std::memset(block, 0, kKdacInfoBytes);
  if (!gDriver.open) return KdacNotOpen;
  PutLE16(block, 0x0100);
  PutLE16(block + 2, uint16_t(std::max(SDL_GetNumAudioDevices(0), 0)));
  PutLE16(block + 4, uint16_t(std::max(SDL_GetNumAudioDevices(1), 0)));
  const char* name = SDL_GetCurrentAudioDriver();
  if (name != nullptr) std::strncpy(reinterpret_cast<char*>(block + 6), name, 31);
  return KplOk;
}

namespace {

// A whole file in one of the layouts the program writes itself, whether or not the player
// decodes its encoding (it then answers -304 when asked to play it). PCM WAV counts at the
// widths the program writes (4, 8 and 16 bits): other widths are imported.
bool ProgramLayout(const FileLayout& layout) {
  if (!layout.whole || layout.format.sampleRate == 0 || layout.channels < 1 || layout.channels > 2) return false;
  if (layout.kind == FileKindVoc) return true;
  if (layout.kind != FileKindWav) return false;
  if (layout.wavTag == kWavTagPcm) {
    int16_t bits = layout.format.bitsPerSample;
    return bits == 4 || bits == 8 || bits == 16;
  }
  return ProgramWavHeaderSize(layout.wavTag) != 0;
}

void FillFormat(const FileLayout& layout, SoundFormat& format) {
  format.sampleRate = layout.format.sampleRate;
  format.bitsPerSample = layout.format.bitsPerSample;
  format.stereo = layout.format.stereo;
  format.compression = layout.format.compression;
}

}  // namespace

// Works whether the driver is open or not: identifying a file needs no device.
int16_t KplGetFileFormat(const std::string& path, SoundFormat& format) {
  OwnedFile file = FileOpenRead(path);
  if (file == kNoFile) return KplDiskFileError;
  FileLayout layout;
  int16_t result = ExamineOpenFile(file, layout) ? KplOk : KplDiskFileError;
  bool playable = result == KplOk && kpl::PlayableEncoding(file, layout);
  file.Close();
  if (result != KplOk) return result;
  if (!(layout.whole && playable) && !ProgramLayout(layout)) {
    // A VOC file of several blocks asked for as a VOC file still gives the format of its first
    // sound block, so that it can be loaded as it is and shown with its own figures.
    if (format.fileKind == FileKindVoc && layout.kind == FileKindVoc && playable) FillFormat(layout, format);
    return KplUnsupportedFile;
  }
  if (format.fileKind != layout.kind) {
    format.sampleRate = 0;
    return KplOk;
  }
  FillFormat(layout, format);
  return KplOk;
}

int16_t KplSetupPlay(const PlayRequest& request, const SoundFormat& format) {
  if (!gDriver.open) return KplNotOpen;
  if (Recording()) return KplBusy;
  const RegisteredPath* registered = RegisteredPathFor(request.pathRef);
  if (registered == nullptr) return KplDiskFileError;
  DropTransfer();
  std::unique_ptr<kpl::PlaySource> source;
  int16_t result = kpl::OpenPlaySource(registered->path, registered->links, request, format, source);
  if (result != KplOk) return result;
  gDriver.transfer = std::make_unique<kpl::PlayTransfer>(std::move(source));
  return KplOk;
}

int16_t KplSetupRecord(const std::string& path, const SoundFormat& format) {
  if (!gDriver.open) return KplNotOpen;
  if (Recording()) return KplBusy;
  if (!RecordableFormat(format)) return KplUnsupportedFormat;
  DropTransfer();
  OwnedFile file = FileOpenReadWrite(path, LinkRule::Refuse);
  if (file == kNoFile) return KplDiskFileError;
  uint32_t rate = 0;
  int64_t headerBytes = 0;
  // The driver records only into a new, empty file: it never overwrites what a file holds.
  int16_t result = KplDiskFileError;
  if (FileLength(file) == 0) result = WriteRecordingHeader(file, format, rate, headerBytes);
  if (result != KplOk) return result;
  kpl::DeviceFormat device = kpl::PcmDeviceFormat(rate, format.bitsPerSample, format.stereo ? 2 : 1);
  gDriver.transfer = std::make_unique<kpl::RecordTransfer>(std::move(file), device, format.fileKind == FileKindVoc, headerBytes);
  return KplOk;
}

int16_t KplStart() {
  if (!gDriver.open) return KplNotOpen;
  if (gDriver.transfer == nullptr || gDriver.transfer->Activity() == kActivityIdle) return KplNotSetUp;
  if (gDriver.transfer->Started()) return KplBusy;
  return gDriver.transfer->Start();
}

int16_t KplStop() {
  if (!gDriver.open) return KplNotOpen;
  if (gDriver.transfer != nullptr) gDriver.transfer->Stop();
  return KplOk;
}

int16_t KplGetStatus(DriverStatus& status) {
  status = {};
  if (!gDriver.open) return KplNotOpen;
  if (gDriver.transfer == nullptr) return KplOk;
  gDriver.transfer->WatchDevice();
  gDriver.transfer->FillStatus(status);
  return KplOk;
}

int16_t KplMonitorInput(const SoundFormat& format) {
  if (!gDriver.open) return KplNotOpen;
  if (Recording()) return KplBusy;
  if (!MonitorableFormat(format)) return KplUnsupportedFormat;
  DropTransfer();
  kpl::DeviceFormat device = kpl::PcmDeviceFormat(format.sampleRate, format.bitsPerSample, format.stereo ? 2 : 1);
  gDriver.transfer = std::make_unique<kpl::MonitorTransfer>(device);
  return gDriver.transfer->Start();
}

int16_t KplReadLevels(DriverLevels& levels) {
  levels = {};
  if (!gDriver.open) return KplNotOpen;
  if (gDriver.transfer == nullptr) return KplOk;
  gDriver.transfer->WatchDevice();
  gDriver.transfer->ReadLevels(levels);
  return KplOk;
}

std::vector<std::string> KplDeviceNames(bool capture) {
  if (!gDriver.open) return {};
  return kpl::AudioDeviceNames(capture);
}

void KplChooseDevices(const std::string& output, const std::string& input) {
  kpl::ChooseAudioDevices(output, input);
}
