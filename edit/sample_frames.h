#pragma once
// The frame layout of the working file: how many bytes a run of frames takes. (Where its
// sample data begin is WorkingDataStart, soundfile/file_info.h.) Frame positions and counts are
// 32-bit; byte counts are 64-bit so that no product overflows on the way to the largest files.
#include <cstdint>

int16_t WorkingChannels();  // 2 for a stereo working file, else 1
// n x channels x bits / 8 with the working file's format, truncated toward zero.
int64_t FrameBytes(int64_t frames);
int64_t FrameSize();  // FrameBytes(1), at least 1
bool WorkingFileIsVoc();
