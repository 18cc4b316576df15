#pragma once
// The transport: the state machine behind the six buttons, the position clock and the end of
// a transfer.
#include <cstdint>
#include <string>

void StopTransport();
void RewindToStart();
uint8_t StartPlay();
uint8_t StartPlayRange();
void RewindStep();
void FastForwardStep();
int TransportTick(int, int);  // the kit's keyboard-wait hook; always 0x4600
void AuditionFile(const std::string& path);
void StopAudition();
int FormatSampleTime(int32_t frames, std::string& text);
// The Options menu commands.
void ToggleAudition();
void ToggleAutoRewind();

// The transport bar's six buttons; each ignores its value and returns 0 so the bar stays.
int RewindButton(int value);
int FastForwardButton(int value);
int PlayButton(int value);
int RecordButton(int value);
int StopButton(int value);
int PlayRangeButton(int value);
