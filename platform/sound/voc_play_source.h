#pragma once
// Playing a VOC file: its blocks are walked in order, so files of many blocks play as one.
#include <vector>

#include "platform/layouts/file_layout.h"
#include "platform/sound/packed_voc.h"
#include "platform/sound/play_source.h"

namespace kpl {

class VocPlaySource : public PlaySource {
 public:
  // Frames startFrame..endFrame (exclusive; endFrame 0 = to the end) of the file's sound data.
  // The device format is the first sound block's; later blocks are played in it.
  VocPlaySource(OwnedFile file, const FileLayout& layout, int32_t startFrame, int32_t endFrame);
  int64_t Read(uint8_t* out, int64_t capacity) override;

 private:
  int64_t Produce(uint8_t* out, int64_t want);
  bool NextBlock();
  bool ReadStretch(int64_t want, uint8_t* out, int64_t& got);
  void StageSilence();
  bool StagePacked();

  int64_t nextBlock_;        // file offset of the block after the current one
  int64_t blockLeft_ = 0;    // sound bytes of the current block still in the file
  int64_t silenceLeft_ = 0;  // bytes of silence still to give (type 3 block)
  int16_t compression_;
  PackedVocDecoder decoder_;
  SoundFormat pending_;      // a type 8 block's parameters for the next type 1 block
  bool havePending_ = false;
  int64_t skip_;             // output bytes still to drop before the play starts
  int64_t limit_;            // output bytes still to give; -1 = no limit
  std::vector<uint8_t> staged_;  // decoded samples not yet given
  size_t stagedAt_ = 0;
  std::vector<uint8_t> packed_;
};

}  // namespace kpl
