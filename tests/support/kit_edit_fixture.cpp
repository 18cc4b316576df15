#include "support/kit_edit_fixture.h"

#include "platform/kit/kit.h"
#include "platform/kit/kit_headless.h"

namespace {

size_t FrameBytesOf(const SoundFormat& format) {
  return size_t(format.bitsPerSample / 8 * (format.stereo == 1 ? 2 : 1));
}

// One character per screen cell, so that places on the screen are places in the text.
std::u32string Cells(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    uint8_t lead = uint8_t(utf8[i]);
    int more = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t c = more == 0 ? lead : lead & (0x3F >> more);
    for (int k = 1; k <= more && i + size_t(k) < utf8.size(); ++k) c = (c << 6) | (uint8_t(utf8[i + size_t(k)]) & 0x3F);
    out.push_back(c);
    i += size_t(more) + 1;
  }
  return out;
}

}  // namespace

void KitEditTest::SetUp() {
  EditTest::SetUp();
  KitOpenHeadless();
  KitHeadlessSetOutOfKeys([this] {
    ScreenRows rows;
    for (int row = 0; row < kKitScreenRows; ++row) rows.push_back(Cells(KitHeadlessRowText(row)));
    screens.push_back(rows);
    return kKeyEscape;
  });
}

void KitEditTest::TearDown() {
  KitHeadlessSetOutOfKeys(nullptr);
  KitCloseDisplay();
  EditTest::TearDown();
}

void KitEditTest::UseSamples(const SoundFormat& format, const Bytes& data, bool vocExtended) {
  UseWorkingFile(SoundFile(format, data, vocExtended), format,
                 int32_t(data.size() / FrameBytesOf(format)), vocExtended);
}

bool KitEditTest::Saw(const std::vector<std::string>& rows) const {
  if (rows.empty()) return false;
  std::vector<std::u32string> wanted;
  for (const std::string& row : rows) wanted.push_back(Cells(row));
  for (const ScreenRows& screen : screens) {
    for (size_t row = 0; row + wanted.size() <= screen.size(); ++row) {
      for (size_t at = screen[row].find(wanted[0]); at != std::u32string::npos;
           at = screen[row].find(wanted[0], at + 1)) {
        size_t i = 1;
        while (i < wanted.size() && screen[row + i].compare(at, wanted[i].size(), wanted[i]) == 0) ++i;
        if (i == wanted.size()) return true;
      }
    }
  }
  return false;
}

bool KitEditTest::SawText(const std::string& text) const { return Saw({text}); }

bool KitEditTest::SawAt(int row, int col, const std::vector<std::string>& rows) const {
  for (const ScreenRows& screen : screens) {
    size_t i = 0;
    for (; i < rows.size(); ++i) {
      std::u32string want = Cells(rows[i]);
      if (screen[size_t(row) + i].compare(size_t(col), want.size(), want) != 0) break;
    }
    if (i == rows.size()) return true;
  }
  return false;
}

Bytes Words(std::initializer_list<int> samples) {
  Bytes out;
  for (int s : samples) AppendLE16(out, uint16_t(int16_t(s)));
  return out;
}

Bytes Silence(const SoundFormat& format, size_t frames) {
  return Bytes(frames * FrameBytesOf(format), format.bitsPerSample == 8 ? 0x80 : 0x00);
}

void PutSample(Bytes& data, const SoundFormat& format, size_t frame, int channel, int value) {
  size_t bytes = size_t(format.bitsPerSample / 8);
  size_t at = frame * FrameBytesOf(format) + size_t(channel) * bytes;
  data[at] = uint8_t(value);
  if (bytes == 2) data[at + 1] = uint8_t(uint16_t(int16_t(value)) >> 8);
}
