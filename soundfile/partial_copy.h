#pragma once
// The partial copy a save writes beside the file it is about to replace, and the one rule by
// which anything found on disk may lead to a partial copy's removal.
//
// A save names its copy "." + the target's name (cut to 200 bytes) + ".sonitrek-partial-" +
// six letters or digits, in the target's directory, and notes both the path and the directory
// in its run file before the file exists. A copy named by a dead run's run file is removed only
// when all of these hold:
//   - its name has exactly that form (IsPartialCopyName);
//   - it lies in a directory that same run file lists as one the run saved into;
//   - it is a regular file of this user, reached without following a link;
//   - nobody holds its lock (a live save keeps its copy locked).
// A run file is text anybody may have written (an unpacked archive, a shared directory), so
// everything else it names is ignored, and a run file that lists no save directory (one
// written before they were listed) leads to no removal at all.
#include <string>
#include <vector>

// The start of the name of a partial copy that will replace target.
std::string PartialCopyPrefix(const std::string& target);
// The wildcard pattern (WildcardMatch) that every partial copy's name matches.
std::string PartialCopyPattern();
// True when name (without a directory) has exactly the form a save gives its copy.
bool IsPartialCopyName(const std::string& name);
// Removes the partial copy at path that a dead run noted, when the rule above allows it;
// savedDirs are the directories (each ending with "/") that run's file lists.
void RemoveDeadRunsPartialCopy(const std::string& path, const std::vector<std::string>& savedDirs);
