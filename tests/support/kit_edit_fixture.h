#pragma once
// Edit tests on the kit's headless backend: every key wait that the key script does not answer
// is answered with Escape (which closes a message box and leaves a choice box), and the screen
// at that moment is kept, so a test can tell what the user was shown.
#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "support/edit_fixture.h"

using ScreenRows = std::vector<std::u32string>;  // the 25 rows of a screen, one character a cell

class KitEditTest : public EditTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The working file: the sample bytes in a file of the format (kind, rate, bits, channels).
  void UseSamples(const SoundFormat& format, const Bytes& data, bool vocExtended = true);
  // True when some kept screen showed the rows one under the other, starting in one column.
  bool Saw(const std::vector<std::string>& rows) const;
  // True when some kept screen showed the rows one under the other from row, col on.
  bool SawAt(int row, int col, const std::vector<std::string>& rows) const;
  // True when some kept screen showed the text anywhere.
  bool SawText(const std::string& text) const;

  std::vector<ScreenRows> screens;
};

// 16-bit samples as little-endian bytes.
Bytes Words(std::initializer_list<int> samples);
// count frames of silence (128 for 8 bits, 0 for 16 bits) of the format.
Bytes Silence(const SoundFormat& format, size_t frames);
// Puts a sample (a byte, or a 16-bit word) into frame, channel of the sample bytes.
void PutSample(Bytes& data, const SoundFormat& format, size_t frame, int channel, int value);
