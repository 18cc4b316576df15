#pragma once
// The transport bar of the main screen and its six buttons. Each button ignores its value,
// reports what the transport refused, and returns 0 so that the bar's input loop goes on.
#include "ui/help.h"

// The bar with its labels and buttons (MainWindows.transportBar).
void CreateTransportBar();
// What each button does, for the help.
HelpSection TransportButtonsHelp();
// Rewrites and repaints the bar (its Record label follows RecordArmed, the word on its top row
// names the transport's state: Stopped, Playing, Armed, Recording, Playing clipboard); does
// nothing while the main screen is down.
void RedrawTransportBar();
// The same whenever the bar exists, also while a command runs with the main screen shown
// behind its boxes (the transport was stopped for it, or the clipboard plays).
void ShowTransportState();
// The transport's state in a word, as the bar's top row shows it.
const char* TransportWord();
// The clipboard plays (true) or has stopped: the bar's word says so.
void NoteClipboardPlaying(bool playing);
// Redraws the bar when its word no longer names the transport's state (a play started by its
// button, a transfer the driver ended): done in every round of the key wait.
void FollowTransportState();
int RewindButton(int value);
int FastForwardButton(int value);
int PlayButton(int value);
int RecordButton(int value);
int StopButton(int value);
int PlayRangeButton(int value);

// The kit's keyboard-wait hook while the program runs: TransportTick, the state word, the sound
// view's share, then "no key" (0x4600).
int TransportWaitHook(int, int);
