/*
 * Moves bytes through a circular buffer guarded by one mutex. The public calls take the lock and
 * check the flags, then CopyIn and CopyOut, which expect the lock to be held, do the moving. One
 * condition variable serves those waiting for room and those waiting for data, so each change
 * wakes all of them.
 */
#include "platform/sound/byte_ring.h"

#include <algorithm>
#include <cstring>

namespace kpl {

// At least one byte, because positions are taken modulo the size.
ByteRing::ByteRing(size_t capacity) : bytes_(std::max<size_t>(capacity, 1)) {}

size_t ByteRing::CopyIn(const uint8_t* data, size_t count) {
  size_t n = std::min(count, bytes_.size() - size_);
  size_t tail = (head_ + size_) % bytes_.size();
  // The copy splits where the buffer ends: with capacity 8, head 6 and 1 byte held, 4 new bytes go
  // 1 to position 7 and 3 to the front.
  size_t first = std::min(n, bytes_.size() - tail);
  std::memcpy(bytes_.data() + tail, data, first);
  std::memcpy(bytes_.data(), data + first, n - first);
  size_ += n;
  return n;
}

size_t ByteRing::CopyOut(uint8_t* data, size_t count) {
  size_t n = std::min(count, size_);
  size_t first = std::min(n, bytes_.size() - head_);
  std::memcpy(data, bytes_.data() + head_, first);
  std::memcpy(data + first, bytes_.data(), n - first);
  head_ = (head_ + n) % bytes_.size();
  size_ -= n;
  return n;
}

bool ByteRing::PutWaiting(const uint8_t* data, size_t count) {
  std::unique_lock lock(mutex_);
  // Data larger than the ring goes in piece by piece as the taker makes room.
  while (count > 0) {
    changed_.wait(lock, [&] { return closed_ || size_ < bytes_.size(); });
    if (closed_) return false;
    size_t n = CopyIn(data, count);
    data += n;
    count -= n;
    changed_.notify_all();
  }
  return true;
}

size_t ByteRing::PutAvailable(const uint8_t* data, size_t count) {
  std::lock_guard lock(mutex_);
  if (closed_ || finished_) return 0;
  size_t n = CopyIn(data, count);
  if (n > 0) changed_.notify_all();
  return n;
}

size_t ByteRing::TakeAvailable(uint8_t* data, size_t count) {
  std::lock_guard lock(mutex_);
  if (closed_) return 0;
  size_t n = CopyOut(data, count);
  if (n > 0) changed_.notify_all();
  return n;
}

size_t ByteRing::TakeWaiting(uint8_t* data, size_t count) {
  std::unique_lock lock(mutex_);
  // After Finish an empty ring also ends the wait, and CopyOut then returns 0.
  changed_.wait(lock, [&] { return closed_ || finished_ || size_ > 0; });
  if (closed_) return 0;
  size_t n = CopyOut(data, count);
  if (n > 0) changed_.notify_all();
  return n;
}

void ByteRing::Finish() {
  std::lock_guard lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

void ByteRing::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  changed_.notify_all();
}

bool ByteRing::Drained() const {
  std::lock_guard lock(mutex_);
  return finished_ && size_ == 0;
}

void ByteRing::WaitFilled() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return closed_ || finished_ || size_ == bytes_.size(); });
}

}  // namespace kpl
