/*
 * Provides temporary directories, whole-file reading and writing, and little-endian appenders from
 * which the other fixtures build their sound files. The two scoped classes do their work in
 * constructor and destructor, so cleanup also happens when a test returns early. The wider
 * appenders are built on AppendLE16, low part first.
 */
#include "support/test_files.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "soundfile/run_files.h"

ScopedTempDir::ScopedTempDir() {
  // An unset and an empty TMPDIR both fall back to /tmp.
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/sonitrek-test-XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  // mkdtemp replaces the X characters in place, so it needs a writable buffer ending in NUL.
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // operator/ simply joins strings and relies on this final slash.
  path_ = std::string(name.data()) + "/";
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ec;
  // The error_code overload reports a failure through ec instead of throwing, which would end the
  // program from a destructor.
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> ScopedTempDir::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    std::string name = entry.path().filename().string();
    if (!IsRunFileName(name)) names.push_back(name);  // the mark of the test process's own run
  }
  std::sort(names.begin(), names.end());
  return names;
}

Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as empty Bytes, the same as an empty file.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void AppendLE16(Bytes& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

void AppendLE24(Bytes& out, uint32_t v) {
  // The top byte of v is dropped: 0x01020304 is written as 04 03 02.
  AppendLE16(out, uint16_t(v));
  out.push_back(uint8_t(v >> 16));
}

void AppendLE32(Bytes& out, uint32_t v) {
  AppendLE16(out, uint16_t(v));
  AppendLE16(out, uint16_t(v >> 16));
}

void AppendText(Bytes& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }

// The directory is saved at construction, so create the object before the test changes it.
ScopedCurrentDirectory::ScopedCurrentDirectory() : saved_(std::filesystem::current_path().string()) {}

ScopedCurrentDirectory::~ScopedCurrentDirectory() {
  std::error_code ec;
  std::filesystem::current_path(saved_, ec);
}
