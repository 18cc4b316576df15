#pragma once
// A small file system of its own for a test: a sparse image file made with mkfs and mounted
// through a loop device on a fresh directory while the object lives. Making one needs root and
// the file system's mkfs tool; where either is missing, or the kernel will not mount it, the
// object says why and the test skips. Nothing is left behind: the image is unmounted (the loop
// device goes with it) and removed.
#include <string>

#include "support/test_files.h"

class LoopImage {
 public:
  // kind is the file system ("xfs", "btrfs"); the image is megabytes long (sparse).
  LoopImage(const std::string& kind, int megabytes);
  ~LoopImage();
  LoopImage(const LoopImage&) = delete;
  LoopImage& operator=(const LoopImage&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& whyNot() const { return whyNot_; }  // empty when mounted
  // The mounted file system's root, ending with "/".
  const std::string& path() const { return mountPoint_; }
  std::string operator/(const std::string& name) const { return mountPoint_ + name; }

 private:
  ScopedTempDir place_;  // holds the image and the mount point
  std::string image_, mountPoint_, whyNot_;
  bool mounted_ = false;
};

// The bytes of [from, to) of the file that FIEMAP reports as shared with another file (after
// writing the file's dirty pages out); -1 when the file system does not answer.
int64_t SharedBytes(const std::string& path, int64_t from, int64_t to);
