#include "soundfile/config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/file_failure.h"
#include "platform/layouts/sound_header.h"
#include "soundfile/paths.h"
#include "support/test_document.h"
#include "support/test_files.h"

namespace {

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSessionState();
    Session.StartDir = start.path();
    Session.ConfigPath = start / "dstk.cfg";
  }
  void TearDown() override {
    TestDocument().WorkingHeader.reset();
    ResetSessionState();
  }
  std::array<uint8_t, kConfigImageBytes> Image(const std::string& temp, const std::string& work) {
    std::array<uint8_t, kConfigImageBytes> image{};
    image[0] = 0x5A;  // reserved bytes must come back unchanged
    image[1] = 0xA5;
    image[2] = 1;
    image[3] = 0;
    image[4] = 0x11;
    image[7] = 0x77;
    image[8] = 1;
    image[10] = 1;
    std::memcpy(&image[11], temp.data(), temp.size());
    std::memcpy(&image[155], work.data(), work.size());
    SoundFormat f;
    f.sampleRate = 22050;
    f.bitsPerSample = 16;
    f.stereo = 1;
    f.fileKind = FileKindVoc;
    f.driverReserved[3] = 0x42;
    EncodeSoundFormat(f, &image[299]);
    return image;
  }
  void WriteConfig(const Bytes& bytes) { WriteFileBytes(Session.ConfigPath, bytes); }
  // The default temp directory (the test process has user directories of its own).
  static std::string Cache() { return std::string(std::getenv("XDG_CACHE_HOME")) + "/sonitrek/"; }
  ScopedCurrentDirectory cwd;
  ScopedTempDir start, other;
};

TEST_F(ConfigTest, MissingFileGivesTheDefaults) {
  LoadConfig();
  ValidateConfig();
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindWav);
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 11025u);
  EXPECT_EQ(Session.CurrentFormat.bitsPerSample, 8);
  EXPECT_EQ(Session.CurrentFormat.stereo, 0);
  EXPECT_EQ(Session.DefaultFormat.fileKind, FileKindWav);
  EXPECT_EQ(Session.DefaultFormat.sampleRate, 11025u);
  EXPECT_EQ(Session.AutoRewind, 1);
  EXPECT_EQ(Session.Audition, 0);
  EXPECT_EQ(Session.TempDir, Cache());
  EXPECT_EQ(Session.WorkDir, start.path());
  EXPECT_EQ(Session.RefusedTempDir, "");
  ASSERT_NE(TestDocument().WorkingHeader, nullptr);
  EXPECT_EQ(TestDocument().WorkingHeader->HeaderSize(), 44);
}

TEST_F(ConfigTest, FileWrittenAndReadBackIsUnchanged) {
  auto image = Image(other.path(), start.path());
  WriteConfig(Bytes(image.begin(), image.end()));
  LoadConfig();
  ValidateConfig();
  EXPECT_EQ(Session.TempDir, other.path());
  EXPECT_EQ(Session.WorkDir, start.path());
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 22050u);
  EXPECT_EQ(Session.DefaultFormat.bitsPerSample, 16);
  EXPECT_EQ(Session.Audition, 1);
  EXPECT_EQ(Session.AutoRewind, 0);
  EXPECT_EQ(CurrentDirectory(), start.path());  // the work directory is made current
  ASSERT_TRUE(WriteConfigFile());
  EXPECT_EQ(ReadFileBytes(Session.ConfigPath), Bytes(image.begin(), image.end()));
}

// A file cut short (a write that was stopped, or a stranger's file) is no configuration: the
// start is a first one, WAV included, and nothing of the short file is taken. Bytes beyond the
// image are ignored.
TEST_F(ConfigTest, EmptyOrShortFileCountsAsMissing) {
  auto image = Image(other.path(), other.path());
  for (size_t size : {size_t(0), size_t(1), size_t(20), size_t(316)}) {
    SCOPED_TRACE(size);
    WriteConfig(Bytes(image.begin(), image.begin() + long(size)));
    LoadConfig();
    ValidateConfig();
    EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindWav);
    EXPECT_EQ(Session.CurrentFormat.sampleRate, 11025u);
    EXPECT_EQ(Session.CurrentFormat.bitsPerSample, 8);
    EXPECT_EQ(Session.Audition, 0);
    EXPECT_EQ(Session.AutoRewind, 1);
    EXPECT_EQ(Session.TempDir, Cache());
    EXPECT_EQ(Session.WorkDir, start.path());
    EXPECT_EQ(Session.RefusedTempDir, "");
  }
  Bytes longer(image.begin(), image.end());
  longer.push_back(0xEE);
  WriteConfig(longer);
  LoadConfig();
  EXPECT_EQ(Session.TempDir, other.path());
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindVoc);
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 22050u);
}

TEST_F(ConfigTest, DamagedValuesAreRepaired) {
  struct Case {
    int16_t bits, stereo, kind, compression;
    uint32_t rate;
    uint8_t flag;
    int16_t wantBits, wantStereo, wantKind, wantCompression;
    uint32_t wantRate, wantDefaultRate;
  } cases[] = {
      {12, 2, 5, 9, 22050, 7, 8, 0, 1, 0, 22050, 22050},
      {4, 1, 0, 4, 48001, 1, 4, 1, 0, 4, 11025, 11025},  // VOC keeps 3907..48000
      {8, 0, 0, 0, 48000, 1, 8, 0, 0, 0, 48000, 48000},
      {16, 0, 1, 0, 48000, 0, 16, 0, 1, 0, 48000, 48000},  // WAV keeps 48000
      {8, -1, -2, -1, 0, 2, 8, 0, 1, 0, 11025, 0},       // WAV rate 0: current only
      {8, 0, 0, 0, 3907, 1, 8, 0, 0, 0, 3907, 3907},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    ResetSessionState();
    Session.StartDir = start.path();
    Session.ConfigPath = start / "dstk.cfg";
    auto image = Image(start.path(), start.path());
    SoundFormat f;
    f.sampleRate = c.rate;
    f.bitsPerSample = c.bits;
    f.stereo = c.stereo;
    f.fileKind = c.kind;
    f.compression = c.compression;
    EncodeSoundFormat(f, &image[299]);
    image[2] = image[3] = image[8] = c.flag;
    WriteConfig(Bytes(image.begin(), image.end()));
    LoadConfig();
    ValidateConfig();
    EXPECT_EQ(Session.CurrentFormat.bitsPerSample, c.wantBits);
    EXPECT_EQ(Session.CurrentFormat.stereo, c.wantStereo);
    EXPECT_EQ(Session.CurrentFormat.fileKind, c.wantKind);
    EXPECT_EQ(Session.CurrentFormat.compression, c.wantCompression);
    EXPECT_EQ(Session.CurrentFormat.sampleRate, c.wantRate);
    EXPECT_EQ(Session.DefaultFormat.sampleRate, c.wantDefaultRate);
    uint8_t wantFlag = c.flag == 1 ? 1 : 0;
    EXPECT_EQ(Session.Audition, wantFlag);
    EXPECT_EQ(Session.AutoRewind, wantFlag);
    EXPECT_EQ(Session.ReservedOptions[0], wantFlag);
    TestDocument().WorkingHeader.reset();
  }
}

// No working file exists yet: the first one is made in the configured kind, a VOC file in the
// extended layout (40 bytes: the file header, a type 8 block and the sound block's header), a
// WAV file in the 44-byte PCM layout.
TEST_F(ConfigTest, TheFirstWorkingHeaderHasTheLayoutOfTheConfiguredKind) {
  struct Case {
    const char* name;
    int16_t kind;
    int16_t vocExtended;
    int headerSize;
  } cases[] = {{"VOC", FileKindVoc, 1, 40}, {"WAV", FileKindWav, 0, 44}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto image = Image(start.path(), start.path());
    SoundFormat f;
    f.sampleRate = 22050;
    f.bitsPerSample = 8;
    f.stereo = 0;
    f.fileKind = c.kind;
    EncodeSoundFormat(f, &image[299]);
    WriteConfig(Bytes(image.begin(), image.end()));
    TestDocument().WorkingVocExtended = int16_t(1 - c.vocExtended);
    LoadConfig();
    ValidateConfig();
    EXPECT_EQ(Session.CurrentFormat.fileKind, c.kind);
    EXPECT_EQ(TestDocument().WorkingVocExtended, c.vocExtended);
    ASSERT_NE(TestDocument().WorkingHeader, nullptr);
    EXPECT_EQ(TestDocument().WorkingHeader->HeaderSize(), c.headerSize);
    TestDocument().WorkingHeader.reset();
  }
}

TEST_F(ConfigTest, DirectoryFieldWithoutTerminatorIsCutAtItsField) {
  std::array<uint8_t, kConfigImageBytes> image{};
  std::memset(&image[11], 'x', 144);
  std::memset(&image[155], 'y', 144);
  DecodeConfigImage(image);
  EXPECT_EQ(Session.TempDir, std::string(143, 'x'));
  EXPECT_EQ(Session.WorkDir, std::string(143, 'y'));
  WriteConfig(Bytes(image.begin(), image.end()));
  LoadConfig();
  EXPECT_EQ(Session.TempDir, Cache());
  EXPECT_EQ(Session.WorkDir, start.path());
}

TEST_F(ConfigTest, DirectoriesFollowSetupsRulesAtStartUp) {
  // A relative directory that exists where the program happens to start, a file, and a
  // missing directory are refused as Setup would refuse them: the temp directory falls back to
  // the default one and the refused one is named for the notice, the work directory to the
  // start directory.
  std::filesystem::create_directory(start / "tmp");
  WriteFileBytes(start / "plain", {1});
  ASSERT_EQ(chdir(start.path().c_str()), 0);
  const std::string refused[] = {"tmp/", "tmp", "./", start / "plain/", start / "gone/"};
  for (const std::string& dir : refused) {
    SCOPED_TRACE(dir);
    std::array<uint8_t, kConfigImageBytes> image = Image(dir, dir);
    WriteConfig(Bytes(image.begin(), image.end()));
    LoadConfig();
    EXPECT_EQ(Session.TempDir, Cache());
    EXPECT_EQ(Session.RefusedTempDir, dir);
    EXPECT_EQ(Session.WorkDir, start.path());
  }
  std::array<uint8_t, kConfigImageBytes> image = Image(start / "tmp/", start / "tmp/");
  WriteConfig(Bytes(image.begin(), image.end()));
  LoadConfig();
  EXPECT_EQ(Session.TempDir, start / "tmp/");
  EXPECT_EQ(Session.WorkDir, start / "tmp/");
  EXPECT_EQ(Session.RefusedTempDir, "");
}

// A temp directory the user may not write to is refused too (root may write anywhere).
TEST_F(ConfigTest, ATempDirectoryWithoutWritePermissionGivesWayToTheDefault) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any directory";
  std::filesystem::create_directory(start / "locked");
  chmod((start / "locked").c_str(), 0500);
  auto image = Image(start / "locked/", start / "locked/");
  WriteConfig(Bytes(image.begin(), image.end()));
  LoadConfig();
  chmod((start / "locked").c_str(), 0700);
  EXPECT_EQ(Session.TempDir, Cache());
  EXPECT_EQ(Session.RefusedTempDir, start / "locked/");
  EXPECT_EQ(Session.WorkDir, start / "locked/");  // reading there is all the work directory needs
}

// After the checks the work directory is the current one, or the start directory when the work
// directory is refused: never the temp directory, where the checks went first.
TEST_F(ConfigTest, TheCurrentDirectoryIsTheWorkDirectoryAfterTheChecks) {
  std::filesystem::create_directory(start / "work");
  std::filesystem::create_directory(other / "temp");
  struct Case {
    const char* name;
    std::string temp, work;
    std::string current;
  } cases[] = {
      {"BothUsable", other / "temp/", start / "work/", start / "work/"},
      {"TheWorkDirectoryIsGone", other / "temp/", start / "gone/", start.path()},
      {"TheTempDirectoryIsGone", other / "gone/", start / "work/", start / "work/"},
      {"BothGone", other / "gone/", start / "gone/", start.path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(chdir(other.path().c_str()), 0);
    std::array<uint8_t, kConfigImageBytes> image = Image(c.temp, c.work);
    WriteConfig(Bytes(image.begin(), image.end()));
    LoadConfig();
    EXPECT_EQ(CurrentDirectory(), c.current);
  }
}

TEST_F(ConfigTest, DirectoryTooLongForItsFieldIsStoredEmpty) {
  Session.TempDir = "/" + std::string(150, 'd') + "/";
  Session.WorkDir = start.path();
  auto image = EncodeConfigImage();
  EXPECT_EQ(image[11], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[155])), start.path());
}

// Every way the write can fail leaves the old file as it was and nothing beside it.
TEST_F(ConfigTest, AWriteThatFailsLeavesTheOldFileWhole) {
  Bytes old = {1, 2, 3};
  for (FileCallKind kind : {FileCallKind::Create, FileCallKind::Write, FileCallKind::Sync, FileCallKind::Rename}) {
    SCOPED_TRACE(int(kind));
    WriteConfig(old);
    InjectFileFailure(ENOSPC, kind);
    EXPECT_FALSE(WriteConfigFile());
    ClearFileFailure();
    EXPECT_EQ(ReadFileBytes(Session.ConfigPath), old);
    EXPECT_EQ(start.Names(), std::vector<std::string>{"dstk.cfg"});
  }
}

// The file at the name is replaced, never written into: a link there gives way to the new
// file, and whatever it led to keeps every byte.
TEST_F(ConfigTest, ALinkAtTheNameIsReplacedAndWhereItLedIsUntouched) {
  Bytes decoy = {'n', 'o', 't', 'e', 's', '\n'};
  WriteFileBytes(other / "notes.txt", decoy);
  ASSERT_EQ(symlink((other / "notes.txt").c_str(), Session.ConfigPath.c_str()), 0);
  Session.TempDir = Session.WorkDir = start.path();
  ASSERT_TRUE(WriteConfigFile());
  EXPECT_EQ(ReadFileBytes(other / "notes.txt"), decoy);
  EXPECT_FALSE(std::filesystem::is_symlink(Session.ConfigPath));
  auto image = EncodeConfigImage();
  EXPECT_EQ(ReadFileBytes(Session.ConfigPath), Bytes(image.begin(), image.end()));
}

// A new file beside the configuration that a run killed while writing it left behind goes at
// the next write; one that a run writing at this moment holds locked stays.
TEST_F(ConfigTest, WhatAKilledWriteLeftIsRemovedAtTheNextWrite) {
  WriteFileBytes(start / ".dstk.cfg-AbC123", Bytes(100, 0));
  std::string busy;
  OwnedFile held = CreateLockedUniqueFile(start.path(), ".dstk.cfg-", busy);
  ASSERT_NE(held, kNoFile);
  ASSERT_TRUE(WriteConfigFile());
  held.Close();
  std::vector<std::string> names = {"dstk.cfg", NamePart(busy)};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(start.Names(), names);
}

// The configuration's directories are made when missing, private to the user.
TEST_F(ConfigTest, ConfigGoesIntoAMissingUserDirectory) {
  Session.ConfigPath = start / "config/sonitrek/dstk.cfg";
  ASSERT_TRUE(WriteConfigFile());
  EXPECT_EQ(FindFileSize(Session.ConfigPath), kConfigImageBytes);
  for (const char* made : {"config", "config/sonitrek"}) {
    struct stat st {};
    ASSERT_EQ(stat((start / made).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u) << made;
  }
}

// The configuration lives in the user's configuration directory wherever the program is.
TEST_F(ConfigTest, TheConfigurationIsInTheUsersConfigurationDirectory) {
  EXPECT_EQ(FindConfigPath(), std::string(std::getenv("XDG_CONFIG_HOME")) + "/sonitrek/dstk.cfg");
}

}  // namespace
