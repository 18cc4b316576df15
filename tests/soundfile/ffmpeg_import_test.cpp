// The import's FFmpeg reader on what it must not do: print to the terminal, open any file but
// the one chosen, or take something that is not sound for sound.
#include "soundfile/ffmpeg_import.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/bytes.h"
#include "platform/files.h"
#include "session/error_codes.h"
#include "session/session_state.h"
#include "soundfile/import.h"
#include "support/error_code_print.h"
#include "support/sound_fixtures.h"
#include "support/test_document.h"
#include "support/test_files.h"

namespace {

bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// What was written to standard error while work ran.
std::string StandardErrorOf(const std::function<void()>& work) {
  ScopedTempDir dir;
  std::string path = dir / "stderr";
  std::fflush(stderr);
  int saved = dup(2);
  int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(file, 2);
  close(file);
  work();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  Bytes written = ReadFileBytes(path);
  return std::string(written.begin(), written.end());
}

class FfmpegImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Shell("command -v ffmpeg")) GTEST_SKIP() << "ffmpeg is needed to make the files";
    ResetSessionState();
    Session.TempDir = dir.path();
  }
  void TearDown() override { ResetSessionState(); }
  std::string Make(const std::string& name, const std::string& options) {
    std::string path = dir / name;
    EXPECT_TRUE(Shell("ffmpeg -v error -y -f lavfi -i 'aevalsrc=0.5*cos(2*PI*440*t):s=44100:d=0.5' " + options +
                      " '" + path + "'"));
    return path;
  }
  ScopedTempDir dir;
};

// Damaged files FFmpeg has much to say about: a cut-off MP4, an ADTS stream with a stretch of
// garbage in it, a playlist. Nothing of it reaches standard error (the terminal, were the
// screen not up), whatever becomes of the file.
TEST_F(FfmpegImportTest, NothingIsPrintedAboutDamagedFiles) {
  std::string whole = Make("whole.m4a", "-c:a aac");
  Bytes mp4 = ReadFileBytes(whole);
  std::string cut = dir / "cut.m4a";
  WriteFileBytes(cut, Bytes(mp4.begin(), mp4.begin() + long(mp4.size() / 2)));
  std::string adts = Make("damaged.aac", "-c:a aac -f adts");
  Bytes stream = ReadFileBytes(adts);
  for (size_t i = stream.size() / 3; i < stream.size() / 2; ++i) stream[i] = uint8_t(i * 37);
  WriteFileBytes(adts, stream);
  std::string moovFirst = Make("front.mp4", "-c:a aac -movflags +faststart");
  Bytes front = ReadFileBytes(moovFirst);
  WriteFileBytes(moovFirst, Bytes(front.begin(), front.begin() + long(front.size() * 2 / 3)));
  for (const std::string& path : {cut, adts, moovFirst}) {
    SCOPED_TRACE(path);
    std::string printed = StandardErrorOf([&] {
      ImportSource source;
      if (ExamineForImport(path, source) == ImportCheck::Importable) {
        if (ImportSoundFile(path, source, ImportChoice{}, {}) == ErrorCode::None) FileDelete(TestDocument().NewCopyPath);
      }
    });
    EXPECT_EQ(printed, "");
  }
}

// A playlist naming a segment beside it: FFmpeg would open the segment, but the import reads
// the one file it was given, so there is no sound in it.
TEST_F(FfmpegImportTest, NoOtherFileIsOpened) {
  Make("segment.aac", "-c:a aac -f adts");
  std::string list = dir / "list.m3u8";
  std::string text = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nsegment.aac\n#EXT-X-ENDLIST\n";
  WriteFileBytes(list, Bytes(text.begin(), text.end()));
  ASSERT_TRUE(Shell("ffprobe -v error '" + list + "'"));  // FFmpeg on its own follows it
  ImportSource source;
  EXPECT_EQ(ExamineForImport(list, source), ImportCheck::NotSound);
}

// Text, and pictures or video without sound, are no sound.
TEST_F(FfmpegImportTest, WhatHoldsNoSoundIsNotSound) {
  std::string notes = dir / "notes.wav";
  std::string text(4000, 'x');
  WriteFileBytes(notes, Bytes(text.begin(), text.end()));
  std::string video = dir / "video.mkv";
  ASSERT_TRUE(Shell("ffmpeg -v error -y -f lavfi -i color=c=red:s=32x32:d=0.2 -c:v mpeg4 '" + video + "'"));
  for (const std::string& path : {notes, video}) {
    SCOPED_TRACE(path);
    ImportSource source;
    EXPECT_EQ(ExamineForImport(path, source), ImportCheck::NotSound);
    EXPECT_TRUE(source.streams.empty());
  }
}

// A WAV of a tenth of a second whose LIST chunk declares a 2 GB title: FFmpeg takes a block of
// that size for it, which a 2 KB file must never cost. Examined in a child process, whose own
// peak memory says what the examining took.
TEST_F(FfmpegImportTest, ADamagedFilesSizesCostNoMoreMemoryThanItCouldNeed) {
  auto le32 = [](uint32_t v) {
    Bytes b(4);
    PutLE32(b.data(), v);
    return b;
  };
  auto text = [](const char* s) { return Bytes(s, s + 4); };
  Bytes fmt = Concat({text("fmt "), le32(16), Bytes{1, 0, 1, 0}, le32(8000), le32(16000), Bytes{2, 0, 16, 0}});
  Bytes data = Concat({text("data"), le32(1600), Bytes(1600, 0)});
  Bytes list = Concat({text("LIST"), le32(0x7FFFFFF0), text("INFO"), text("INAM"), le32(0x7FFFFF00), text("abcd")});
  Bytes body = Concat({text("WAVE"), fmt, data, list});
  std::string path = dir / "title.wav";
  WriteFileBytes(path, Concat({text("RIFF"), le32(uint32_t(body.size())), body}));

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    ImportSource source;
    ExamineWithFfmpeg(path, source);
    getrusage(RUSAGE_SELF, &after);
    _exit(after.ru_maxrss - before.ru_maxrss < 256 * 1024 ? 0 : 1);  // kilobytes
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "examining the file took more than 256 MB";
}

}  // namespace
