/*
 * Turns the program's arguments into one CommandLine result, and supplies the help and version
 * texts and the write that delivers them. Options are read first, and a bad one ends the reading
 * at once with UsageError. Operands are checked only while the action is still Run, so a help or
 * version request outranks them. Reading prints nothing: an error travels back as one line of
 * text.
 */
#include "app/command_line.h"

#include <getopt.h>

#include <cerrno>
#include <vector>

namespace {

const char kShortUsage[] = "usage: sonitrek [-h] [-V] [--] [SOUND-FILE]";

CommandLine UsageError(const std::string& what) {
  CommandLine line;
  line.action = CommandLine::Action::UsageError;
  line.error = "sonitrek: " + what + " (" + kShortUsage + ")";
  return line;
}

}  // namespace

CommandLine ReadCommandLine(int argc, char** argv) {
  static const option kOptions[] = {
      {"help", no_argument, nullptr, 'h'}, {"version", no_argument, nullptr, 'V'}, {nullptr, 0, nullptr, 0}};
  CommandLine line;
  // getopt_long keeps its place in globals: a second reading (a test) starts afresh.
  optind = 0;
  opterr = 0;
  for (;;) {
    // Cleared so that a letter left by an earlier call is not blamed for this one's error.
    optopt = 0;
    int c = getopt_long(argc, argv, "hV", kOptions, nullptr);
    if (c == -1) break;
    if (c == 'h' || c == 'V') {
      // The first of the two wins, yet reading goes on: -V -h gives Version, while -h -x is still
      // a usage error.
      if (line.action == CommandLine::Action::Run) {
        line.action = c == 'h' ? CommandLine::Action::Help : CommandLine::Action::Version;
      }
      continue;
    }
    // Not an option of ours: an unknown letter is named by itself; an unknown long option, or
    // a long one given a value (optopt is then its letter), by the argument as it was typed.
    bool letter = optopt != 0 && optopt != 'h' && optopt != 'V';
    std::string given = letter ? std::string("-") + char(optopt) : std::string(argv[optind - 1]);
    return UsageError("unknown option '" + given + "'");
  }
  if (line.action != CommandLine::Action::Run) return line;
  // GNU getopt_long normally moves operands behind the options, so a name typed before an option
  // is found here too.
  std::vector<std::string> files(argv + optind, argv + argc);
  if (files.size() > 1) return UsageError("more than one sound file given ('" + files[0] + "', '" + files[1] + "', ...)");
  // Refused because an empty soundFile means that no file was given.
  if (files.size() == 1 && files[0].empty()) return UsageError("an empty sound file name");
  if (files.size() == 1) line.soundFile = files[0];
  return line;
}

std::string HelpText() {
  return "Usage: sonitrek [OPTION]... [SOUND-FILE]\n"
         "Records, plays and edits sound files in a text terminal.\n"
         "\n"
         "  SOUND-FILE     a sound file to open at start\n"
         "  -h, --help     show this help and exit\n"
         "  -V, --version  show the version and exit\n"
         "  --             end of the options: what follows is the sound file's name,\n"
         "                 even when it starts with \"-\"\n"
         "\n"
         "WAV and VOC files of 8- or 16-bit PCM samples open as they are. Other WAV and\n"
         "VOC files (24-bit, 32-bit, float, compressed, with extra chunks, ...) and the\n"
         "other kinds libsndfile reads (FLAC, Ogg Vorbis and Opus, MP3, AIFF, AU, CAF,\n"
         "W64, ...), and through FFmpeg what it does not (AAC and ALAC in M4A and MP4,\n"
         "WebM, Matroska, WMA, the sound of video files), open as a converted copy in\n"
         "WAV, 16-bit (8-bit PCM stays 8-bit); the file itself is not changed.\n"
         "Files are saved as WAV or VOC.\n"
         "\n"
         "Keys, files, environment and exit statuses: man sonitrek\n";
}

std::string VersionText() { return std::string("Sonitrek ") + SONITREK_VERSION + "\n"; }

bool WriteAll(std::FILE* out, const std::string& text) {
  errno = 0;
  bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // Buffered text may meet a full disk only here, so a complete fwrite proves nothing yet.
  bool flushed = std::fflush(out) == 0;
  if (written && flushed && !std::ferror(out)) return true;
  // A failure that set no errno still needs one for the caller's message.
  if (errno == 0) errno = EIO;
  return false;
}
