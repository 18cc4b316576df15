#include "edit/open_sound_file.h"

#include "audio/transport.h"
#include "edit/undo.h"
#include "platform/files.h"
#include "platform/sound/kpl.h"
#include "session/config.h"
#include "session/error_codes.h"
#include "session/screen_events.h"
#include "session/session_state.h"
#include "soundfile/file_info.h"
#include "soundfile/multichunk.h"
#include "soundfile/paths.h"
#include "soundfile/sound_header.h"
#include "soundfile/voc_blocks.h"

namespace {

constexpr int64_t kVocBlockLimit = int64_t(1) << 24;  // what a 24-bit block length can reach

// Asks the driver for the file's format and stops it at once; the driver's result.
int16_t AskDriver(const std::string& path, SoundFormat& format) {
  int16_t result = KplGetFileFormat(path, format);
  KplStop();
  return result;
}

// The block structure of a file the driver refused: whether its first sound block (after a
// type 8 block, if one comes first) reaches to the terminator byte at the end of the file.
int ExamineBlocks(const std::string& path, int64_t size) {
  FileHandle file = FileOpenRead(path);
  if (file == kNoFile) return ProbeCannotExamine;
  int verdict = ProbeCannotExamine;
  SoundFormat format;
  int32_t length = 0;
  if (SkipVocHeader(file)) {
    int type = ReadVocBlockHeader(file, format, length);
    if (type == 8) {
      type = ReadVocBlockHeader(file, format, length);
      Session.NewCopyVocExtended = 1;
    }
    int64_t firstSoundByte = FileSeek(file, 0, SeekFrom::Current);
    if (type == 1 && firstSoundByte >= 0) {
      int64_t blockEnd = firstSoundByte - 2 + length;  // the length counts time constant and pack
      verdict = (blockEnd + 1 == size) ? ProbeOneBlock : ProbeMoreBlocks;
    }
  }
  FileClose(file);
  return verdict;
}

// True when the VOC file's first block is a type 8 block: the extended layout, whose samples
// begin at byte 40 rather than 32.
bool HasExtendedLayout(const std::string& path) {
  FileHandle file = FileOpenRead(path);
  if (file == kNoFile) return false;
  SoundFormat format;
  int32_t length = 0;
  bool extended = SkipVocHeader(file) && ReadVocBlockHeader(file, format, length) == 8;
  FileClose(file);
  return extended;
}

// The commit and everything that follows it once the file to load is settled.
void LoadWorkingFile(const std::string& name, bool converted) {
  CommitWorkingCopy(Session.NewCopyPath);
  NotifyNotice(CheckSampleRate());
  if (!converted) {
    Session.KeepWorkingFile = 1;  // the user's own file: never deleted
    Session.Modified = 0;
  }
  RebuildWorkingHeader();
  Session.DefaultFormat = Session.CurrentFormat;
  SetPlayPosition(0);
  SetRangeStart(0);
  SetRangeEnd(0);
  ComputeFileInfo(Session.WorkingFilePath, Session.FileInfo);
  std::string directory = DirectoryPart(name);
  if (!directory.empty()) Session.WorkDir = directory;
  RewindToStart();
}

}  // namespace

int ProbeVocFile(const std::string& path) {
  Session.NewCopyVocExtended = 0;
  int64_t size = FindFileSize(path);
  if (size < 0) return ProbeCannotExamine;
  // Identifying a file only reads it, so the driver is asked even when no sound device could
  // be opened (otherwise every WAV file would be offered the multi-chunk conversion). A file it
  // takes opens normally; the block structure of one it refuses decides the question.
  SoundFormat format;
  format.fileKind = FileKindWav;
  int16_t result = AskDriver(path, format);
  if (result != KplUnsupportedFile && result != KplDiskFileError) {
    // Taken as a VOC file (no WAV rate): its layout says where its samples begin.
    if (format.sampleRate == 0) Session.NewCopyVocExtended = HasExtendedLayout(path) ? 1 : 0;
    return ProbeOpenNormally;
  }
  if (size >= kVocBlockLimit) return ProbeTooBig;
  return ExamineBlocks(path, size);
}

std::string MultiChunkPromptText(int verdict) {
  if (verdict == ProbeMoreBlocks) {
    return "This is a Multi-chunk file that is too big for a\nVOC file.  Do you want to convert it to a WAV file?";
  }
  return "This is a multi-chunk file.\nDo you want to convert it?";
}

const std::vector<std::string>& MultiChunkPromptChoices() {
  static const std::vector<std::string> choices = {
      " yes (load this file)          ",
      " no (load this file)        ",
      " cancel (do NOT load this file)  ",
  };
  return choices;
}

int16_t OpenSoundFileWith(const std::string& name, const MultiChunkDecision& decide) {
  int16_t rememberedExtended = Session.WorkingVocExtended;
  if (Session.CriticalAbort != 0) return ErrNone;
  if (FindFileSize(name) < 0) {  // gone since it was chosen: nothing to load
    Session.LastError = ErrFileNotFound;
    return Session.LastError;
  }
  std::string previousName = Session.DisplayName;
  Session.DisplayName = name;
  Session.NewCopyPath = name;
  int verdict = ProbeVocFile(Session.NewCopyPath);
  bool converted = false;
  if (verdict == ProbeOpenNormally) {
    Session.NewCopyMultiChunk = 0;
  } else {
    switch (decide(verdict)) {
      case MultiChunkConvert:
        if (!ConvertMultiChunkVoc(Session.NewCopyPath, verdict)) {
          // The old working file stays loaded, so the title keeps naming it: a Save must not
          // write the old sound over the file that could not be converted.
          Session.DisplayName = previousName;
          Session.NewCopyPath.clear();
          Session.NewCopyVocExtended = rememberedExtended;
          return Session.LastError;
        }
        Session.NewCopyMultiChunk = 0;
        converted = true;
        break;
      case MultiChunkLoadAsIs:
        Session.NewCopyMultiChunk = 1;
        break;
      default:
        Session.DisplayName.clear();
        Session.NewCopyPath.clear();
        Session.NewCopyVocExtended = rememberedExtended;
        return ErrNone;
    }
  }
  LoadWorkingFile(name, converted);
  return ErrNone;
}
