#pragma once
// The transport: the state machine behind the six buttons, the position clock and the end of
// a transfer.
#include <cstdint>
#include <string>

// Ends any transfer; the state becomes Stopped.
void StopTransport();
// Position 0; a running play starts again from there.
void RewindToStart();
// Whether a stop goes back to the start: Auto Rewind is on or the working file is compressed.
bool RewindsAfterStop();
// RewindToStart when RewindsAfterStop.
void RewindAfterStop();
// Play from the current position to the end; Play Range over the selection. Both return the
// state afterwards (Playing when the driver took the request).
uint8_t StartPlay();
uint8_t StartPlayRange();
// A tenth of the file, at most one second, back or forward; a running play follows.
void RewindStep();
void FastForwardStep();
// The kit's keyboard-wait hook: advances the position of a running transfer by the time that
// has passed (at most once every 30 ms) and notices its end. Always returns 0x4600 (no key).
int TransportTick(int, int);
// Auditions in the file browser: play a file from its start without touching the transport.
void AuditionFile(const std::string& path);
void StopAudition();
// "m:ss.hh " of a frame count at the working file's rate; returns the whole seconds.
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
