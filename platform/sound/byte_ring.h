#pragma once
// A fixed ring of sample bytes between one of the driver's threads and SDL's audio callback.
// The callback side never waits; the thread side may wait for room or for data.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace kpl {

class ByteRing {
 public:
  explicit ByteRing(size_t capacity);

  // Thread side of a play: waits for room and stores all count bytes; false once closed.
  bool PutWaiting(const uint8_t* data, size_t count);
  // Callback side of a recording: stores what fits and returns that count.
  size_t PutAvailable(const uint8_t* data, size_t count);

  // Callback side of a play: takes up to count bytes without waiting.
  size_t TakeAvailable(uint8_t* data, size_t count);
  // Thread side of a recording: waits until there are bytes or the ring is finished or closed,
  // then takes up to count; 0 only when nothing more will come.
  size_t TakeWaiting(uint8_t* data, size_t count);

  // No more bytes will be put; takers drain what is left.
  void Finish();
  // Both sides stop at once; waiting calls return.
  void Close();

  // Finished and nothing left: every byte put has been taken.
  bool Drained() const;
  // Waits until the ring is full, finished or closed (the first fill before a play starts).
  void WaitFilled();

 private:
  size_t CopyIn(const uint8_t* data, size_t count);
  size_t CopyOut(uint8_t* data, size_t count);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<uint8_t> bytes_;
  size_t head_ = 0;  // next byte to take
  size_t size_ = 0;  // bytes held
  bool finished_ = false;
  bool closed_ = false;
};

}  // namespace kpl
