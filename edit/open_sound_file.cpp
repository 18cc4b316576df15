#include "edit/open_sound_file.h"

#include "audio/transport.h"
#include "edit/undo.h"
#include "platform/files.h"
#include "platform/layouts/file_layout.h"
#include "platform/layouts/sound_header.h"
#include "platform/layouts/voc_blocks.h"
#include "platform/sound/kpl.h"
#include "session/document_rules.h"
#include "session/error_codes.h"
#include "session/screen_events.h"
#include "session/session_state.h"
#include "soundfile/config.h"
#include "soundfile/file_info.h"
#include "soundfile/import.h"
#include "soundfile/multichunk.h"
#include "soundfile/paths.h"
#include "soundfile/seen_files.h"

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
  OwnedFile file = FileOpenRead(path);
  if (file == kNoFile) return ProbeCannotExamine;
  int verdict = ProbeCannotExamine;
  SoundFormat format;
  int32_t length = 0;
  if (SkipVocHeader(file)) {
    int type = ReadVocBlockHeader(file, format, length);
    if (type == kVocBlockExtended) {
      type = ReadVocBlockHeader(file, format, length);
      DocumentForRules().NewCopyVocExtended = 1;
    }
    int64_t firstSoundByte = FileSeek(file, 0, SeekFrom::Current);
    if (type == kVocBlockSound && firstSoundByte >= 0) {
      int64_t blockEnd = firstSoundByte - 2 + length;  // the length counts time constant and pack
      verdict = (blockEnd + 1 == size) ? ProbeOneBlock : ProbeMoreBlocks;
    }
  }
  return verdict;
}

// True when the VOC file's first block is a type 8 block: the extended layout, whose samples
// begin at byte 40 rather than 32.
bool HasExtendedLayout(const std::string& path) {
  OwnedFile file = FileOpenRead(path);
  if (file == kNoFile) return false;
  SoundFormat format;
  int32_t length = 0;
  return SkipVocHeader(file) && ReadVocBlockHeader(file, format, length) == kVocBlockExtended;
}

// How a file the probe did not let through is offered.
enum class Route { MultiChunk, Import, NotSound };

// A VOC block structure goes to the multi-chunk conversion (libsndfile reads only the first
// block of such files); anything else libsndfile reads is imported, and so is what FFmpeg reads
// of a file that is no VOC file of type 1 sound blocks (a type 9 block's 16-bit or 8-bit sound
// included); the rest is not sound.
Route RouteFor(const std::string& path, int verdict, ImportCheck& check, ImportSource& source) {
  if (verdict == ProbeOneBlock || verdict == ProbeMoreBlocks) return Route::MultiChunk;
  FileLayout layout;
  bool voc = ExamineSoundFile(path, layout) && layout.kind == FileKindVoc;
  if (verdict == ProbeTooBig && voc) return Route::MultiChunk;
  bool typeOneSound = voc && layout.dataStart > 0;
  check = ExamineForImport(path, source, typeOneSound ? ImportReaders::SndfileOnly : ImportReaders::All);
  if (check != ImportCheck::NotSound) return Route::Import;
  return voc ? Route::MultiChunk : Route::NotSound;
}

// The rate the driver gives the file, asked as either kind, and the kind it gave it as; false
// when it gives none.
bool DriverRate(const std::string& path, uint32_t& rate, int16_t& kind) {
  for (int16_t asked : {FileKindWav, FileKindVoc}) {
    SoundFormat format;
    format.fileKind = asked;
    format.sampleRate = 0;
    AskDriver(path, format);
    if (format.sampleRate != 0) {
      rate = format.sampleRate;
      kind = asked;
      return true;
    }
  }
  return false;
}

// A file the driver gives a rate that its kind cannot have (a WAV file at 3906 or 192001 Hz, a
// VOC time constant beyond 48000 Hz): it would play and show at a rate it does not have, so it
// is refused with the rate named, as an import is.
bool RateRefused(const std::string& path, ImportSource& refused) {
  uint32_t rate = 0;
  int16_t kind = FileKindWav;
  if (!DriverRate(path, rate, kind) || RateIsValid(kind, rate)) return false;
  refused = {};
  refused.refusedRate = rate;
  refused.refusedKind = kind;
  return true;
}

// The commit and everything that follows it once the file to load is settled. DisplayName
// changes only here, after the commit, so that the undo file keeps the name it was loaded under.
void LoadWorkingFile(const std::string& name, bool converted, bool imported, const CopyOrigin& origin = {}) {
  CommitWorkingCopy(DocumentForRules().NewCopyPath);
  DocumentForRules().DisplayName = name;
  if (!name.empty()) NoteFileSeen(name);  // so that Save can tell when another program changes it
  DocumentForRules().SaveAsFirst = imported ? 1 : 0;
  DocumentForRules().ConvertedFrom = origin;
  NotifyNotice(CheckSampleRate());
  if (!converted) {
    DocumentForRules().KeepWorkingFile = 1;  // the user's own file: never deleted
    DocumentForRules().Modified = 0;
  }
  RebuildWorkingHeader();
  Session.DefaultFormat = Session.CurrentFormat;
  SetPlayPosition(0);
  SetRangeStart(0);
  SetRangeEnd(0);
  MeasureWorkingFile();
  std::string directory = name.empty() ? "" : DirectoryPart(name);
  if (!directory.empty()) Session.WorkDir = directory;
  RewindToStart();
}

}  // namespace

int ProbeVocFile(const std::string& path) {
  DocumentForRules().NewCopyVocExtended = 0;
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
    if (format.sampleRate == 0) DocumentForRules().NewCopyVocExtended = HasExtendedLayout(path) ? 1 : 0;
    return ProbeOpenNormally;
  }
  // Asked again as a VOC file: a file whose format cannot be told this way cannot be loaded as
  // it is, whatever its blocks.
  format.fileKind = FileKindVoc;
  format.sampleRate = 0;
  AskDriver(path, format);
  if (format.sampleRate == 0) return ProbeCannotExamine;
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

ErrorCode OpenSoundFileWith(const std::string& name, const MultiChunkDecision& decide) {
  OpenQuestions questions;
  questions.multiChunk = [&](int verdict, bool) { return decide(verdict); };
  questions.import = [](const ImportSource&, ImportChoice&) { return false; };
  questions.refuse = [](ImportCheck, const ImportSource&) {};
  return OpenSoundFileWith(name, questions);
}

namespace {

// A file that is not loaded: the probe's traces are undone; the reason (ErrorCode::None for
// none) is returned and kept in LastError.
ErrorCode LoadNothing(int16_t rememberedExtended, ErrorCode error) {
  DocumentForRules().NewCopyPath.clear();
  DocumentForRules().NewCopyVocExtended = rememberedExtended;
  Session.LastError = error == ErrorCode::Cancelled ? ErrorCode::None : error;  // stopped: nothing to tell
  return Session.LastError;
}

// The multi-chunk prompt and what its answer does: ErrorCode::None with load set when the file
// (or its converted copy) is to be loaded, otherwise what LoadNothing gives.
ErrorCode SettleMultiChunk(int verdict, const OpenQuestions& questions, int16_t rememberedExtended, bool& converted,
                         bool& load) {
  bool formatKnown = verdict != ProbeCannotExamine;
  int answer = questions.multiChunk(verdict, formatKnown);
  if (answer == MultiChunkConvert) {
    if (ConvertMultiChunkVoc(DocumentForRules().NewCopyPath, verdict, questions.progress) != ErrorCode::None) {
      return LoadNothing(rememberedExtended, Session.LastError);
    }
    DocumentForRules().NewCopyMultiChunk = 0;
    converted = load = true;
    return ErrorCode::None;
  }
  if (answer == MultiChunkLoadAsIs && formatKnown) {
    DocumentForRules().NewCopyMultiChunk = 1;
    load = true;
    return ErrorCode::None;
  }
  DocumentForRules().DisplayName.clear();
  return LoadNothing(rememberedExtended, ErrorCode::None);
}

// The import question and the conversion: as SettleMultiChunk; origin says what the copy was
// made from.
ErrorCode SettleImport(const std::string& name, ImportCheck check, const ImportSource& source,
                     const OpenQuestions& questions, int16_t rememberedExtended, bool& load, CopyOrigin& origin) {
  if (check != ImportCheck::Importable) {
    questions.refuse(check, source);
    return LoadNothing(rememberedExtended, ErrorCode::None);
  }
  ImportChoice choice;
  if (!questions.import(source, choice)) return LoadNothing(rememberedExtended, ErrorCode::None);
  ErrorCode result = ImportSoundFile(name, source, choice, questions.progress);
  if (result != ErrorCode::None) return LoadNothing(rememberedExtended, result);
  DocumentForRules().NewCopyMultiChunk = 0;
  origin = {name, source, choice};
  MakeFullPath(origin.path);  // the file it stands for, wherever the program goes meanwhile
  load = true;
  return ErrorCode::None;
}

}  // namespace

ErrorCode OpenSoundFileWith(const std::string& name, const OpenQuestions& questions) {
  int16_t rememberedExtended = DocumentForRules().WorkingVocExtended;
  if (Session.CriticalAbort != 0) return ErrorCode::None;
  if (FindFileSize(name) < 0) {  // gone since it was chosen: nothing to load
    Session.LastError = ErrorCode::FileNotFound;
    return Session.LastError;
  }
  // Until the file is loaded, DisplayName keeps naming the working file as it is: a Save must
  // never write the old sound over a file that could not be opened.
  DocumentForRules().NewCopyPath = name;
  int verdict = ProbeVocFile(DocumentForRules().NewCopyPath);
  bool converted = false;
  bool imported = false;
  CopyOrigin origin;
  ImportSource refused;
  if (verdict == ProbeOpenNormally) {
    if (RateRefused(name, refused)) {
      questions.refuse(ImportCheck::RateOutOfRange, refused);
      return LoadNothing(rememberedExtended, ErrorCode::None);
    }
    DocumentForRules().NewCopyMultiChunk = 0;
  } else {
    ImportCheck check = ImportCheck::NotSound;
    ImportSource source;
    bool load = false;
    ErrorCode result = ErrorCode::None;
    switch (RouteFor(name, verdict, check, source)) {
      case Route::NotSound:
        return LoadNothing(rememberedExtended, ErrorCode::CorruptFile);
      case Route::MultiChunk:
        if (RateRefused(name, refused)) {  // its first sound block's rate
          questions.refuse(ImportCheck::RateOutOfRange, refused);
          return LoadNothing(rememberedExtended, ErrorCode::None);
        }
        result = SettleMultiChunk(verdict, questions, rememberedExtended, converted, load);
        break;
      case Route::Import:
        result = SettleImport(name, check, source, questions, rememberedExtended, load, origin);
        converted = imported = true;
        break;
    }
    if (!load) return result;
  }
  LoadWorkingFile(name, converted, imported, origin);
  return ErrorCode::None;
}

ErrorCode OpenUnsavedWork(const std::string& path) {
  int16_t rememberedExtended = DocumentForRules().WorkingVocExtended;
  if (ProbeVocFile(path) != ProbeOpenNormally) {
    DocumentForRules().NewCopyVocExtended = rememberedExtended;
    return Session.LastError = ErrorCode::CorruptFile;
  }
  DocumentForRules().NewCopyPath = path;
  DocumentForRules().NewCopyMultiChunk = 0;
  LoadWorkingFile("", true, false);  // a temporary file without a name: not the user's own, not saved
  return Session.LastError = ErrorCode::None;
}
