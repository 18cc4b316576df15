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
#include <vector>

#include "platform/files.h"
#include "platform/layouts/sound_format.h"
#include "platform/sound/kpl_types.h"

// Fills a request for the given path; the driver keeps its own copy of the path text, and opens
// the file by the link rule given with it. The last 32 distinct paths stay registered; a
// request naming a path that has since left answers -306.
PlayRequest MakePlayRequest(const std::string& path, int32_t start, int32_t end, LinkRule links = LinkRule::Follow);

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
//         A VOC file of several blocks whose first sound block the player can play, asked for
//         with fileKind 0, answers -305 with the format of that block filled in;
//   0     a file it takes (one the player can play whole, or a whole file in any layout the
//         program writes): when it is of the kind format.fileKind names, sampleRate,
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

// Starts the prepared transfer on the chosen output or input device (KplChooseDevices). -301,
// -308 nothing set up (or the last transfer has ended), -307 already started, -302 the device
// could not be opened, also after starting SDL audio afresh (a prepared recording is then
// finished empty).
int16_t KplStart();

// Ends any transfer at once (a recording is finished: lengths patched, VOC terminator added)
// and drops a prepared one. Harmless when idle. -301 when not open.
int16_t KplStop();

// Fills the status block. -301 when not open (the block then reads idle). A running transfer
// whose device was lost reads idle with the end result KplDeviceLost; the loss is seen within
// half a second (SDL stops the device, or the device moves nothing for 0.35 s: a capture from
// its first block on, a play from 2.5 s after its start). The next start opens the device afresh, starting SDL audio again first, so
// that a sound server that was restarted in the meantime plays and records again.
int16_t KplGetStatus(DriverStatus& status);

// Listens to the chosen input device in the format's rate, bits (8 or 16) and channels
// (stereo 0 or 1), writing nothing, so that KplReadLevels shows what it hears. Any play, set up
// or running, is stopped first; KplStop, any setup and KplClose end the monitor. -301, -304
// another format or a rate outside 1000..192000 Hz, -307 while a recording runs, -302 when no
// input device can be opened.
int16_t KplMonitorInput(const SoundFormat& format);

// The peaks since the last call (lock-free; the measuring threads never wait for it). -301
// when not open (levels then show no channels).
int16_t KplReadLevels(DriverLevels& levels);

// The names of the output (or, capture, input) devices SDL lists now, in its order; empty when
// the driver is not open.
std::vector<std::string> KplDeviceNames(bool capture);
// The devices transfers open from the next start on, by name ("" the system default). A name
// SDL does not list when the transfer starts is replaced by the system default.
void KplChooseDevices(const std::string& output, const std::string& input);
