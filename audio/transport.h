#pragma once
// The transport: the state machine behind the six buttons, the position clock and the end of
// a transfer. Nothing here draws: a moved position and a changed state are told to the screen
// through session/screen_events.h. Calls that can be refused return the ErrorCode the user is
// to be told of (ErrorCode::None when there is nothing to tell); the caller reports it.
#include <cstdint>
#include <string>

#include "session/error_codes.h"

// Ends any transfer; the state becomes Stopped. A recording that ends has its time on the tick
// clock noted (Session.RecordingTimedMs).
void StopTransport();
// After a recording has ended: ErrorCode::ShortTake when its file holds less than the time it
// ran, by more than half a second or 2 % of that time (whichever is more): the sound system
// delivered less than it was given time for. Session.RecordedFrames is what the file holds.
ErrorCode RecordingShortfall();
// Position 0; a running play starts again from there.
ErrorCode RewindToStart();
// Whether a stop goes back to the start: Auto Rewind is on or the working file is compressed.
bool RewindsAfterStop();
// RewindToStart when RewindsAfterStop.
ErrorCode RewindAfterStop();
// The rule before the working file is changed: a running transfer is stopped, and the
// position goes back to the start when RewindsAfterStop. Does nothing while stopped.
void StopAndRewind();
// What the Stop button does: ends any transfer; a recording that ends becomes the recorded
// working file (AfterRecordingStopped), a short one told as a notice; then RewindAfterStop.
void StopPressed();
// The shortest file that plays, and the distance the position keeps from the end.
constexpr int32_t kMinimumPlayFrames = 10;
// Play from the current position to the end. The state is Playing afterwards when the driver
// took the request. (Play Range is edit/play_range.h.)
ErrorCode StartPlay();
// Sets up and starts a play of the working file from frame start to end (0: the end of the
// data); the state becomes Playing when the driver takes both. A refusal gives
// ErrorCode::Driver, with the driver's result in LastDriverResult. A chosen output that is not
// there is told first (a notice); the play goes to the system default then.
ErrorCode PlayWorkingFile(int32_t start, int32_t end);
// A tenth of the file, at most one second, back or forward; a running play follows.
ErrorCode RewindStep();
ErrorCode FastForwardStep();
// The clock of a running transfer, called from the keyboard wait: advances the position by
// the time that has passed (at most once every 30 ms) and notices the transfer's end: a play
// that ended, a recording the driver ended (the disk), or a device that was lost (a notice).
void TransportTick();
// Auditions in the file browser: play a file from its start without touching the transport.
void AuditionFile(const std::string& path);
void StopAudition();
// "m:ss.hh " of a frame count at the working file's rate; returns the whole seconds.
int FormatSampleTime(int32_t frames, std::string& text);
// The Options menu commands.
void ToggleAudition();
ErrorCode ToggleAutoRewind();
