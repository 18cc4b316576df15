#pragma once
// The resident sound driver: the ten KPL and KDAC operations as plain calls.
// Results are the driver's signed 16-bit codes: 0 success, -300 to -317 errors.
#include <cstdint>
#include <string>

#include "platform/sound/sound_format.h"

enum KplResult : int16_t {
  KplOk = 0,
  KplAlreadyOpen = -300,
  KplNotOpen = -301,
  KdacNotOpen = -302,
  KdacNoDmaBuffers = -303,
  KplUnsupportedFormat = -304,
  KplUnsupportedFile = -305,
  KplDiskFileError = -306,
  KplBusy = -307,
  KplNotSetUp = -308,
  KplNoMemory = -314,
  KplBadFunction = -317,
};

// Play request, 12 bytes: the slot of the far pointer to the path, then the start and end frame
// (0 = end of data; kind 2: start is the byte offset of the first sample, 42).
struct [[gnu::packed]] PlayRequest {
  uint32_t pathRef = 0;  // a path registered with MakePlayRequest
  int32_t start = 0;
  int32_t end = 0;
};
static_assert(sizeof(PlayRequest) == 12);

// Status block, 10 bytes; byte 2 is 4 or more while a transfer runs, below 4 when idle.
struct DriverStatus {
  uint8_t bytes[10] = {};
  uint8_t activity() const { return bytes[2]; }
};
static_assert(sizeof(DriverStatus) == 10);
constexpr uint8_t kDriverActive = 4;

constexpr int kKdacInfoBytes = 138;

// Fills a request for the given path; the driver keeps its own copy of the path text.
PlayRequest MakePlayRequest(const std::string& path, int32_t start, int32_t end);

int16_t KplInstallCheck();
int16_t KplOpen(int16_t argument);
int16_t KplClose();
int16_t KdacQuery(uint8_t* block);  // kKdacInfoBytes
int16_t KplGetFileFormat(const std::string& path, SoundFormat& format);
int16_t KplSetupPlay(const PlayRequest& request, const SoundFormat& format);
int16_t KplSetupRecord(const std::string& path, const SoundFormat& format);
int16_t KplStart();
int16_t KplStop();
int16_t KplGetStatus(DriverStatus& status);
