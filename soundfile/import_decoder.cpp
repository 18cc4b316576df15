/*
 * Maps a plain channel count to a list of channel roles through a table indexed by that count.
 */
#include "soundfile/import_decoder.h"

#include <algorithm>

std::vector<ChannelRole> DefaultChannelRoles(int channels) {
  using R = ChannelRole;
  static const std::vector<ChannelRole> kOrders[] = {
      {},
      {R::Centre},
      {R::FrontLeft, R::FrontRight},
      {R::FrontLeft, R::FrontRight, R::Centre},
      {R::FrontLeft, R::FrontRight, R::Left, R::Right},
      {R::FrontLeft, R::FrontRight, R::Centre, R::Left, R::Right},
      {R::FrontLeft, R::FrontRight, R::Centre, R::Lfe, R::Left, R::Right},
      {R::FrontLeft, R::FrontRight, R::Centre, R::Lfe, R::Middle, R::Left, R::Right},
      {R::FrontLeft, R::FrontRight, R::Centre, R::Lfe, R::Left, R::Right, R::Left, R::Right},
  };
  if (channels < 0) return {};
  // Counts above 8 start from the 8-channel row and are padded: 10 channels give its eight roles,
  // then two Other.
  std::vector<ChannelRole> roles = kOrders[std::min(channels, 8)];
  roles.resize(size_t(channels), R::Other);
  return roles;
}
