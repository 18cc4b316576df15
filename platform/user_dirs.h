#pragma once
// The user's own directories for the program, as Linux desktops and tools expect them: the
// configuration in $XDG_CONFIG_HOME/sonitrek/ and large scratch files in
// $XDG_CACHE_HOME/sonitrek/. A variable that is unset, empty or not an absolute path counts
// as unset; its default is ~/.config or ~/.cache under the home directory ($HOME, or the
// user's entry in the password database when HOME is unset).
#include <string>

// Where the configuration file and the small files beside it live, ending with "/"; empty when
// no home directory is known. Nothing is created.
std::string ConfigDirectory();
// The default temp directory for working copies, ending with "/"; empty when no home directory
// is known. Nothing is created.
std::string CacheDirectory();
// Creates dir and every missing directory above it with mode 0700 (what is there already is
// left as it is); true when dir is a directory afterwards.
bool MakePrivateDirectories(const std::string& dir);
