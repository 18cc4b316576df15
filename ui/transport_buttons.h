#pragma once
// The transport bar's six buttons. Each ignores its value, reports what the transport refused,
// and returns 0 so that the bar's input loop goes on.
int RewindButton(int value);
int FastForwardButton(int value);
int PlayButton(int value);
int RecordButton(int value);
int StopButton(int value);
int PlayRangeButton(int value);

// The kit's keyboard-wait hook while the program runs: TransportTick, then "no key" (0x4600).
int TransportWaitHook(int, int);
