/*
 * Checks how the session's settings are read from and written to a configuration image of fixed
 * size, and what replaces values that are absent, damaged or unusable. Most tests build an image,
 * write it to Session.ConfigPath, call LoadConfig and then ValidateConfig, and look at the result
 * in the global Session. The directories are already settled after LoadConfig, which also changes
 * the process's current directory; formats, flags and the working header are looked at once both
 * calls are done. Since Session is shared by all the tests, the fixture resets it before and after
 * each one.
 */
#include "session/config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/file_failure.h"
#include "soundfile/sound_header.h"
#include "support/test_files.h"

namespace {

class ConfigTest : public ::testing::Test {
 protected:
  // The reset comes first so that nothing from an earlier test remains, and the paths are set
  // after it. The configuration file lies in a temporary directory and does not exist until a test
  // writes it.
  void SetUp() override {
    ResetSessionState();
    Session.StartDir = start.path();
    Session.ConfigPath = start / "dstk.cfg";
  }
  // The header is destroyed while Session still points to it. A test that destroys its header
  // itself must set the pointer to null, or it would be destroyed a second time here.
  void TearDown() override {
    DestroySoundHeader(Session.WorkingHeader);
    ResetSessionState();
  }
  // Builds a valid image by hand, independent of EncodeConfigImage. The temp directory starts at
  // 11, the work directory at 155 and the sound format at 299, which leaves 144 bytes for each
  // directory. The zeroed array supplies the terminators, so a path may have at most 143
  // characters; the copies do not check this.
  std::array<uint8_t, kConfigImageBytes> Image(const std::string& temp, const std::string& work) {
    std::array<uint8_t, kConfigImageBytes> image{};
    image[0] = 0x5A;  // reserved bytes must come back unchanged
    image[1] = 0xA5;
    image[2] = 1;
    // This byte is AutoRewind. Its default is 1, so a 0 after loading shows that the value came
    // from the file.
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
    // A mark in the format's reserved bytes, which must also survive being loaded and written
    // back.
    f.driverReserved[3] = 0x42;
    EncodeSoundFormat(f, &image[299]);
    return image;
  }
  void WriteConfig(const Bytes& bytes) { WriteFileBytes(Session.ConfigPath, bytes); }
  ScopedCurrentDirectory cwd;
  ScopedTempDir start, other;
};

// No file is written here, so LoadConfig finds none. The outcome differs from that of a short
// file, whose absent format bytes read as zero and give a VOC kind instead of WAV.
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
  EXPECT_EQ(Session.TempDir, start.path());
  EXPECT_EQ(Session.WorkDir, start.path());
  ASSERT_NE(Session.WorkingHeader, nullptr);
  EXPECT_EQ(Session.WorkingHeader->HeaderSize(), 44);
}

// The two directories differ, so fields that were swapped would show. The final comparison covers
// the whole image, including the reserved bytes that Session has to carry from the load to the
// write.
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

TEST_F(ConfigTest, ShortFileKeepsWhatIsThereAndRepairsTheRest) {
  auto image = Image(other.path(), start.path());
  // The temp directory starts at 11, so 20 bytes leave only its first nine characters. The work
  // directory and the format are absent altogether.
  WriteConfig(Bytes(image.begin(), image.begin() + 20));  // flags and part of the temp dir
  LoadConfig();
  ValidateConfig();
  EXPECT_EQ(Session.Audition, 1);
  EXPECT_EQ(Session.TempDir, start.path());  // the cut directory does not exist
  EXPECT_EQ(Session.WorkDir, start.path());
  EXPECT_EQ(Session.CurrentFormat.fileKind, FileKindVoc);  // zero bytes: kind 0
  // The absent format reads as 0 bits and rate 0, neither of which is valid, so they become 8 and
  // 11025.
  EXPECT_EQ(Session.CurrentFormat.bitsPerSample, 8);
  EXPECT_EQ(Session.CurrentFormat.sampleRate, 11025u);
  EXPECT_EQ(Session.DefaultFormat.sampleRate, 11025u);
}

// Each field is repaired on its own: in the first row 12 bits, stereo 2, kind 5 and compression 9
// are replaced while the rate of 22050 stays. The second row keeps 4 bits with compression 4, but
// its rate of 48001 is one above the VOC limit and becomes 11025 in both formats.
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
    // SetUp runs once for the whole test, so each case repeats its reset and its paths.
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
    // The three option bytes get the same value, so one expected flag serves for all of them
    // below.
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
    // Only 1 counts as on. Other values, such as 7 and 2 in the table, become 0 and not 1.
    uint8_t wantFlag = c.flag == 1 ? 1 : 0;
    EXPECT_EQ(Session.Audition, wantFlag);
    EXPECT_EQ(Session.AutoRewind, wantFlag);
    EXPECT_EQ(Session.ReservedOptions[0], wantFlag);
    DestroySoundHeader(Session.WorkingHeader);
    // Cleared so that neither the next case nor TearDown meets a pointer to the destroyed header.
    Session.WorkingHeader = nullptr;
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
    // Starts from the opposite of the wanted value, 0 for VOC and 1 for WAV, so the check below
    // passes only if loading really sets it.
    Session.WorkingVocExtended = int16_t(1 - c.vocExtended);
    LoadConfig();
    ValidateConfig();
    EXPECT_EQ(Session.CurrentFormat.fileKind, c.kind);
    EXPECT_EQ(Session.WorkingVocExtended, c.vocExtended);
    ASSERT_NE(Session.WorkingHeader, nullptr);
    EXPECT_EQ(Session.WorkingHeader->HeaderSize(), c.headerSize);
    DestroySoundHeader(Session.WorkingHeader);
    Session.WorkingHeader = nullptr;
  }
}

// Both fields are filled to their last byte. Decoding keeps 143 characters, the most a terminated
// field can hold, and must not run on from the x's at 154 into the y's at 155.
TEST_F(ConfigTest, DirectoryFieldWithoutTerminatorIsCutAtItsField) {
  std::array<uint8_t, kConfigImageBytes> image{};
  std::memset(&image[11], 'x', 144);
  std::memset(&image[155], 'y', 144);
  // Decoding alone does not check that the directories exist, so the cut strings can be seen here.
  // The same image loaded from the file below falls back to the start directory.
  DecodeConfigImage(image);
  EXPECT_EQ(Session.TempDir, std::string(143, 'x'));
  EXPECT_EQ(Session.WorkDir, std::string(143, 'y'));
  WriteConfig(Bytes(image.begin(), image.end()));
  LoadConfig();
  EXPECT_EQ(Session.TempDir, start.path());
  EXPECT_EQ(Session.WorkDir, start.path());
}

TEST_F(ConfigTest, DirectoriesFollowSetupsRulesAtStartUp) {
  // A relative directory that exists where the program happens to start, a file, and a
  // missing directory all fall back to the start directory, as Setup would refuse them.
  std::filesystem::create_directory(start / "tmp");
  WriteFileBytes(start / "plain", {1});
  // From here "tmp/", "tmp" and "./" do name existing directories, so they are refused for being
  // relative and not for being missing. Each load falls back to the start directory, so this still
  // holds for the next entry.
  ASSERT_EQ(chdir(start.path().c_str()), 0);
  const std::string refused[] = {"tmp/", "tmp", "./", start / "plain/", start / "gone/"};
  for (const std::string& dir : refused) {
    SCOPED_TRACE(dir);
    std::array<uint8_t, kConfigImageBytes> image = Image(dir, dir);
    WriteConfig(Bytes(image.begin(), image.end()));
    LoadConfig();
    EXPECT_EQ(Session.TempDir, start.path());
    EXPECT_EQ(Session.WorkDir, start.path());
  }
  // The same directory given by its absolute path is accepted, and its trailing slash is kept.
  std::array<uint8_t, kConfigImageBytes> image = Image(start / "tmp/", start / "tmp/");
  WriteConfig(Bytes(image.begin(), image.end()));
  LoadConfig();
  EXPECT_EQ(Session.TempDir, start / "tmp/");
  EXPECT_EQ(Session.WorkDir, start / "tmp/");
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
    // Each case starts in a directory that no case expects, so a load that left the current
    // directory alone would fail.
    ASSERT_EQ(chdir(other.path().c_str()), 0);
    std::array<uint8_t, kConfigImageBytes> image = Image(c.temp, c.work);
    WriteConfig(Bytes(image.begin(), image.end()));
    LoadConfig();
    EXPECT_EQ(CurrentDirectory(), c.current);
  }
}

// The path has 152 characters and the field has room for 143. It is stored as an empty string,
// since a cut path could name some other directory, and the work directory beside it is still
// written.
TEST_F(ConfigTest, DirectoryTooLongForItsFieldIsStoredEmpty) {
  Session.TempDir = "/" + std::string(150, 'd') + "/";
  Session.WorkDir = start.path();
  auto image = EncodeConfigImage();
  EXPECT_EQ(image[11], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[155])), start.path());
}

TEST_F(ConfigTest, ConfigFileThatCannotBeCreatedIsSkipped) {
  WriteConfig({1, 2, 3});
  // Makes the creation of the file fail with EACCES. The write must report this by returning false
  // and leave the three old bytes as they were.
  InjectFileFailure(EACCES, FileCallKind::Create);
  EXPECT_FALSE(WriteConfigFile());
  // Cleared before the file is read back, so that the injected failure cannot affect later file
  // calls.
  ClearFileFailure();
  EXPECT_EQ(ReadFileBytes(Session.ConfigPath), (Bytes{1, 2, 3}));
}

// Neither "config" nor "config/sonitrek" exists in the fresh start directory, so the write has to
// make both levels before it can create the file. The size check shows that a complete image was
// written.
TEST_F(ConfigTest, ConfigGoesIntoAMissingUserDirectory) {
  Session.ConfigPath = start / "config/sonitrek/dstk.cfg";
  ASSERT_TRUE(WriteConfigFile());
  EXPECT_EQ(FindFileSize(Session.ConfigPath), kConfigImageBytes);
}

}  // namespace
