#pragma once
// Fixtures for tests that touch files: a fresh temp directory per test, and whole-file helpers.
#include <cstdint>
#include <string>
#include <vector>

class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;
  const std::string& path() const { return path_; }  // ends with "/"
  std::string operator/(const std::string& name) const { return path_ + name; }
  std::vector<std::string> Names() const;  // the entries, sorted

 private:
  std::string path_;
};

using Bytes = std::vector<uint8_t>;
Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& bytes);
void AppendLE16(Bytes& out, uint16_t v);
void AppendLE24(Bytes& out, uint32_t v);
void AppendLE32(Bytes& out, uint32_t v);
void AppendText(Bytes& out, const char* text);  // without the NUL

// Puts the current directory back when the test ends.
class ScopedCurrentDirectory {
 public:
  ScopedCurrentDirectory();
  ~ScopedCurrentDirectory();

 private:
  std::string saved_;
};
