#pragma once
// The sound driver's result codes, its play request and status blocks: what the driver's calls
// (kpl.h) and its transfers (transfer.h, play_source.h) share, so that the transfers need not
// include the driver they serve.
#include <cstdint>

enum KplResult : int16_t {
  KplOk = 0,
  KplAlreadyOpen = -300,
  KplNotOpen = -301,
  KdacNotOpen = -302,  // also: no usable sound device
  KplDeviceLost = KdacNotOpen,  // how a transfer ended: its device went away while it ran
  KdacNoDmaBuffers = -303,
  KplUnsupportedFormat = -304,  // a file or record whose encoding the driver cannot play or record
  KplUnsupportedFile = -305,    // a file the driver does not take (see KplGetFileFormat)
  KplDiskFileError = -306,      // missing, unreadable or unwritable file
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
//   byte 0     the kind of the current or last transfer (kStatusTransfer...)
//   byte 2     activity: 0 idle, 1 set up but not started, 3 listening (the input monitor,
//              KplMonitorInput), 4 playing, 5 recording
//   bytes 4-7  frames delivered to the device (play) or written to the file (record), u32
//   bytes 8-9  how the last transfer ended: 0, or a result code, i16: -306 a write failed (the
//              disk is full), -303 the disk could not keep up, -302 (KplDeviceLost) the device
//              was lost
struct DriverStatus {
  uint8_t bytes[10] = {};
  uint8_t activity() const { return bytes[2]; }
  uint8_t transfer() const { return bytes[0]; }
  uint32_t frames() const;
  int16_t endResult() const;
};
static_assert(sizeof(DriverStatus) == 10);
constexpr uint8_t kDriverActive = 4;
constexpr uint8_t kActivityIdle = 0;
constexpr uint8_t kActivitySetUp = 1;
constexpr uint8_t kActivityPlaying = 4;
constexpr uint8_t kActivityRecording = 5;
constexpr uint8_t kStatusTransferNone = 0;
constexpr uint8_t kStatusTransferPlay = 1;
constexpr uint8_t kStatusTransferRecord = 2;
// The input monitor (KplMonitorInput) is not a transfer: while it runs the status reads idle.
constexpr uint8_t kActivityMonitoring = 3;
constexpr uint8_t kStatusTransferMonitor = 3;

// The level of the samples the driver moves, for a level meter: every block a play hands to
// the device, a recording or the input monitor takes from it, is measured as it passes.
// Magnitudes are those of platform/sample_peaks.h (full scale 128 for 8 bits, 32768 for 16).
struct DriverLevels {
  int16_t channels = 0;  // 1 or 2 while samples move; 0 when nothing plays, records or listens
  int16_t bits = 8;      // the samples' resolution as the device moves them: 8 or 16
  uint32_t peaks[2] = {};  // the largest magnitude per channel since the last read
  uint32_t blocks = 0;   // blocks measured since the last read
};

// The KDAC information block: bytes 0-1 version (0x0100), 2-3 output devices, 4-5 input
// devices, 6-37 the name of the audio back end (NUL-terminated), the rest 0.
constexpr int kKdacInfoBytes = 138;
