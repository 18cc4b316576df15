#pragma once
// Sizes, sample counts, durations, and the clamped position and selection setters.
#include <cstdint>
#include <string>

#include "app/session_state.h"

int32_t SamplesFromFileSize(int64_t size);
bool ComputeFileInfo(const std::string& path, FileInfoRecord& info);
void SetPlayPosition(int32_t frames);
int32_t GetPlayPosition();
void SetRangeStart(int32_t frames);
void SetRangeEnd(int32_t frames);
