#pragma once
// What a run of the program owns in a temp directory, so that another run can tell a live
// owner from a dead one. In each temp directory it uses, a run keeps a run file ".stk<id>.run"
// open with a lock held on it for as long as the process lives, and names the files it makes
// there "stk<id>-" followed by six random characters. The run file says when the run started,
// which of them is the working file, whether it has unsaved changes, and which partial copies a
// save is writing elsewhere, with the directories it saved into (partial_copy.h says which of
// them a later start may remove). When the process ends in any way the lock goes; a run file
// found without its lock belongs to a dead run, whose unsaved working file can be offered again
// and whose other files can be removed. A run only ever reads, adopts or deletes the files of
// dead runs, never those of a live one.
#include <cstdint>
#include <string>
#include <vector>

// True for the name of a run file (of any run).
bool IsRunFileName(const std::string& name);

// The start of the names this run gives its files in dir (which ends with "/"), after marking
// the run there if it is not yet; the plain "stk" when the directory cannot take a run file.
std::string RunFilePrefix(const std::string& dir);

// Brings every run file of this run up to date with the working file and Modified, when they
// changed since the last time. Cheap when nothing changed.
void NoteRunState();

// A save is about to make a partial copy at path (outside the temp directory as a rule); the
// run file names it from before the file exists until ForgetPartialCopy, so that the next start
// removes it wherever the process dies in between (a dead run's copy only when nobody holds it
// locked).
void NotePartialCopy(const std::string& path);
void ForgetPartialCopy(const std::string& path);

// The end of the run: every file of this run is removed from the directories it marked, and
// its run files with them; with keepWorkingFile the working file stays, and the run file
// beside it says so, for the next start to offer.
void EndRun(bool keepWorkingFile);

// True when another live run has marked dir (they share its clipboard file).
bool OtherLiveRunIn(const std::string& dir);

// A working file with unsaved changes that a dead run left in a temp directory.
struct LeftWork {
  std::string runFile;  // the dead run's run file
  std::string path;     // the working file
  uint32_t seconds = 0;
  uint8_t hundredths = 0;
};

// Looks at the dead runs in dir (listing it once): their undo files, partial copies and
// unchanged working files are removed, and so is every dead run that leaves no unsaved work: a
// working file with no sound frame, or a header the program cannot read, counts as none.
// Returns the unsaved working files that remain, oldest run first (by the start time in its
// run file, or the run file's last change when it has none); they stay until AdoptLeftWork or
// DiscardLeftWork.
std::vector<LeftWork> CleanDeadRuns(const std::string& dir);
// Makes the left file this run's own (renamed to one of this run's names, its lengths brought
// up to date with the samples it holds, the dead run's file removed). The new path, or an
// empty string when it cannot (errno says why).
std::string AdoptLeftWork(const LeftWork& work);
// Deletes the left file and the dead run's run file.
void DiscardLeftWork(const LeftWork& work);
