#pragma once
// The resident sound driver: the ten KPL and KDAC operations as plain calls, over SDL2 audio
// (playback and recording) and libsndfile (foreign WAV encodings). Results are the driver's
// signed 16-bit codes: 0 success, -300 to -317 errors.
//
// Every operation is called from the program's one thread. Transfers run on the driver's own
// threads: a play streams from disk from KplStart until the data has been played or KplStop; a
// recording writes the file until KplStop, or until a write fails (disk full), and the file is
// complete either way.
#include <cstdint>
#include <string>

#include "platform/sound/sound_format.h"

enum KplResult : int16_t {
  KplOk = 0,
  KplAlreadyOpen = -300,
  KplNotOpen = -301,
  KdacNotOpen = -302,  // also: no usable sound device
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
//   byte 2     activity: 0 idle, 1 set up but not started, 4 playing, 5 recording
//   bytes 4-7  frames delivered to the device (play) or written to the file (record), u32
//   bytes 8-9  how the last transfer ended: 0, or a result code such as -306 (write failed), i16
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

// The KDAC information block: bytes 0-1 version (0x0100), 2-3 output devices, 4-5 input
// devices, 6-37 the name of the audio back end (NUL-terminated), the rest 0.
constexpr int kKdacInfoBytes = 138;

// Fills a request for the given path; the driver keeps its own copy of the path text. The last
// 32 distinct paths stay registered; a request naming a path that has since left answers -306.
PlayRequest MakePlayRequest(const std::string& path, int32_t start, int32_t end);

// Always 0: the driver is part of the program.
int16_t KplInstallCheck();
// Starts SDL audio and checks that an output device can be opened. 0, -300 when already open,
// -302 when no output device is usable. The argument is not used.
int16_t KplOpen(int16_t argument);
// Stops any transfer (a recording is finished) and shuts SDL audio down. -301 when not open.
int16_t KplClose();
// Fills the kKdacInfoBytes block. -302 when the driver is not open.
int16_t KdacQuery(uint8_t* block);

// Identifies a file from its content, whatever kind the record names; works whether the driver
// is open or not (no device is needed):
//   -306  the file cannot be opened or read;
//   -305  a file the program cannot take whole: a VOC file with more than one sound block (or
//         its first block not where the program's layouts put it), a WAV file whose data does not
//         start at the program's header size for its encoding or that has chunks after its data,
//         an encoding the driver cannot play, anything that is neither VOC nor WAV;
//   0     a file it takes: when it is of the kind format.fileKind names, sampleRate,
//         bitsPerSample, stereo and compression are filled; of the other kind, sampleRate is 0
//         and nothing else changes.
int16_t KplGetFileFormat(const std::string& path, SoundFormat& format);

// Prepares a play. Kinds 0 and 1: the kind and the format come from the file's content (VOC
// blocks are walked in order, so multi-chunk files play too); kind 2: raw samples from byte
// request.start on, with sampleRate, bitsPerSample and stereo from the record. Frames run from
// request.start (kinds 0 and 1) to request.end, exclusive; end 0 is the end of the data.
// Encodings: PCM 8-bit unsigned and 16-bit signed, mono or stereo; WAV mu-law, A-law and IMA
// ADPCM; VOC packed 4, 2.6 and 2 bits (mono). -301, -306 missing file, -305 neither VOC nor WAV,
// -304 another encoding, -307 while a recording runs (it goes on). Any other transfer, running
// or set up, is stopped first: a play set up while another plays replaces it.
int16_t KplSetupPlay(const PlayRequest& request, const SoundFormat& format);

// Prepares a recording into the named existing, empty file: fileKind 0 (VOC, extended layout,
// 8 bits) or 1 (WAV PCM, 8 or 16 bits), mono or stereo, compression 0. The header is written
// here; a VOC rate outside 3907..48000 Hz records at 11025 Hz as its header says; a WAV rate
// must lie in 1000..192000 Hz. -301, -304 another format, -306 the file is missing, not empty
// or cannot be written, -307 while a recording runs. A play, running or set up, is stopped
// first.
int16_t KplSetupRecord(const std::string& path, const SoundFormat& format);

// Starts the prepared transfer on the default output or input device. -301, -308 nothing set
// up (or the last transfer has ended), -307 already started, -302 the device could not be
// opened (a prepared recording is then finished empty).
int16_t KplStart();

// Ends any transfer at once (a recording is finished: lengths patched, VOC terminator added)
// and drops a prepared one. Harmless when idle. -301 when not open.
int16_t KplStop();

// Fills the status block. -301 when not open (the block then reads idle).
int16_t KplGetStatus(DriverStatus& status);
