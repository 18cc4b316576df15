// Times the whole-file copy that Save uses and the multi-chunk conversion on large files.
// Usage: copy_file_bench [megabytes]   (default 256; files go to $TMPDIR or /tmp)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/files.h"
#include "session/session_state.h"
#include "soundfile/copy_file.h"
#include "soundfile/multichunk.h"
#include "support/test_document.h"

namespace {

// Reads the steady clock, so a change to the system time during a run cannot distort the result.
double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Repeats one 1 MiB block until the count is used up, cutting the last write to what remains. A
// count of zero or less writes nothing and still returns true; a short write counts as failure.
bool WriteFilled(FileHandle file, int64_t bytes) {
  std::vector<uint8_t> block(1 << 20);
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7);
  while (bytes > 0) {
    int64_t n = bytes < int64_t(block.size()) ? bytes : int64_t(block.size());
    if (FileWrite(file, block.data(), n) != n) return false;
    bytes -= n;
  }
  return true;
}

// A VOC file of two type 1 blocks of just under 8 MiB of sound each, which converts into the
// largest single block.
bool MakeMultiChunkVoc(const std::string& path) {
  OwnedFile f = FileCreate(path);
  // The text and its 0x1A fill bytes 0 to 19. The header size, 26, then goes in at offset 20, and
  // the remaining bytes stay zero.
  uint8_t header[26] = "Creative Voice File\x1A";
  PutLE16(header + 20, 26);
  bool ok = FileWrite(f, header, 26) == 26;
  for (int i = 0; i < 2 && ok; ++i) {
    uint8_t block[6] = {1, 0, 0, 0, 165, 0};
    // The length field counts the two bytes after it as well as the sound, so 0x7FFFFE leaves
    // 8,388,604 bytes of sound. Two such blocks hold 16,777,208 bytes, just under the 24-bit limit
    // of 16,777,215.
    PutLE24(block + 1, 0x7FFFFE);
    ok = FileWrite(f, block, 6) == 6 && WriteFilled(f, 0x7FFFFE - 2);
  }
  // A single zero byte, a block type without a length, ends the VOC file.
  uint8_t end = 0;
  ok = ok && FileWrite(f, &end, 1) == 1;
  // Close comes first so that it runs even after a failed write.
  return f.Close() && ok;
}

}  // namespace

int main(int argc, char** argv) {
  int64_t megabytes = argc > 1 ? std::atoll(argv[1]) : 256;
  const char* base = std::getenv("TMPDIR");
  std::string dir = std::string(base && *base ? base : "/tmp") + "/";
  std::string source = dir + "sonitrek-bench-src.wav", target = dir + "sonitrek-bench-dst.wav";
  std::string voc = dir + "sonitrek-bench-multi.voc";

  OwnedFile f = FileCreate(source);
  // The shift turns MiB into bytes: 256 becomes 268,435,456.
  bool made = WriteFilled(f, megabytes << 20) && f.Close();
  if (!made || !MakeMultiChunkVoc(voc)) {
    std::fprintf(stderr, "cannot write the bench files in %s\n", dir.c_str());
    return 1;
  }

  auto start = std::chrono::steady_clock::now();
  bool copied = CopyFile(target, source);
  double copySeconds = Seconds(start);
  std::printf("CopyFile %lld MiB: %s in %.3f s (%.0f MiB/s)\n", (long long)megabytes,
              copied ? "ok" : "FAILED", copySeconds, double(megabytes) / copySeconds);

  Session.TempDir = dir;
  TestDocument().NewCopyPath = voc;
  start = std::chrono::steady_clock::now();
  bool converted = ConvertMultiChunkVoc(TestDocument().NewCopyPath, 2) == ErrorCode::None;
  double convertSeconds = Seconds(start);
  std::printf("ConvertMultiChunkVoc 16 MiB: %s in %.3f s\n", converted ? "ok" : "FAILED", convertSeconds);

  if (converted) FileDelete(TestDocument().NewCopyPath);
  FileDelete(source);
  FileDelete(target);
  FileDelete(voc);
  return copied && converted ? 0 : 1;
}
