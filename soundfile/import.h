#pragma once
// Import of sound files the program does not edit as they are: a copy in the program's own
// 44-byte PCM WAV layout is made in TempDir. libsndfile reads what it knows (WAV files with
// extra chunks, 24-bit, 32-bit, float, extensible, RF64, FLAC, AIFF, CAF, 16-bit VOC, ...);
// FFmpeg's libraries read what it does not (AAC and ALAC in MP4, Opus in WebM, WMA, ...).
// 8-bit PCM stays 8-bit (samples copied exactly); everything else becomes 16-bit, rounded to
// nearest and clipped (16-bit PCM samples copied exactly). The rate is kept; more than two
// channels are mixed down or two of them taken. Nothing here shows anything.
#include <cstdint>
#include <string>

#include "platform/layouts/sound_format.h"
#include "session/error_codes.h"
#include "session/import_source.h"
#include "soundfile/conversion_progress.h"

enum class ImportCheck {
  Importable,
  NotSound,        // neither libsndfile nor FFmpeg reads a stream of sound from it
  RateOutOfRange,  // a rate the program cannot play and edit (refusedRate says which)
};

// The lowest and highest rates of a WAV copy.
constexpr uint32_t kImportLowestRate = 3907;
constexpr uint32_t kImportHighestRate = 192000;

// Which readers may take a file: libsndfile first, then FFmpeg's libraries, or libsndfile only
// (for a VOC file of type 1 sound blocks, which the program's own conversion reads).
enum class ImportReaders { All, SndfileOnly };
// What the file holds (its usable audio streams, its format in words, what a copy drops).
ImportCheck ExamineForImport(const std::string& path, ImportSource& source, ImportReaders readers = ImportReaders::All);

// The channels of a copy made by the choice from a stream of channels channels.
int CopyChannels(const ImportChoice& choice, int channels);

// Converts the file at path, examined into source, into a new file in TempDir, taking what
// choice says. On success (ErrorCode::None) NewCopyPath names the copy and NewCopyVocExtended
// is 0. Otherwise nothing is left behind, NewCopyPath is unchanged, and the result says why:
// ErrorCode::Cancelled, 1 a system error (errno), 5 no memory, 22 a copy too big for a WAV
// file, 28 the file cannot be read as sound.
ErrorCode ImportSoundFile(const std::string& path, const ImportSource& source, const ImportChoice& choice,
                        const ConversionProgress& progress);

// A working file in a compressed encoding (µ-law, A-law, IMA ADPCM, packed VOC) that the
// player decodes: true when it can be turned into a 16-bit PCM copy, with source describing
// it (its encoding in words).
bool CanConvertToPcm(const std::string& path, const SoundFormat& format, ImportSource& source);
// Decodes it as the player does into a 16-bit PCM WAV copy of at most frames frames, as
// ImportSoundFile does.
ErrorCode ConvertToPcmCopy(const std::string& path, const SoundFormat& format, int64_t frames,
                         const ConversionProgress& progress);
