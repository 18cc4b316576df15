/*
 * Turns the facts about an imported sound file and the user's choice into English phrases,
 * building strings only and showing nothing itself. Two private helpers feed the public functions:
 * one collects the file's extras as phrases, the other joins phrases into a list. Empty results
 * carry meaning here: an empty list becomes empty text, which callers test to leave out a whole
 * clause. Text is composed unbroken, and the wrapping at the end is a separate step for the
 * caller.
 */
#include "ui/copy_words.h"

#include <vector>

#include "platform/kit/kit.h"

namespace {

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

// The extras a file holds, each with the article the two sentences want.
std::vector<std::string> ExtraWords(const SourceExtras& e, bool definite) {
  std::vector<std::string> items;
  // The order of the calls below is the order of the words in the sentence.
  auto add = [&](bool has, const char* indefinite, const char* named) {
    if (has) items.push_back(definite ? named : indefinite);
  };
  add(e.title, "a title", "the title");
  add(e.artist, "an artist", "the artist");
  add(e.otherTags, "other tags", "the other tags");
  add(e.broadcast, "broadcast information", "the broadcast information");
  add(e.cuePoints, "cue points", "the cue points");
  add(e.otherChunks, "other information", "the other information");
  add(e.picture, "a picture", "the picture");
  add(e.video, "video", "the video");
  return items;
}

// A PCM codec "24-bit PCM" in "WAV" gives "24-bit PCM WAV"; other codecs are spelled out as codec,
// "in", article, container and "file".
std::string FormatOnly(const ImportSource& source, const SourceStream& stream) {
  if (source.containerIsCodec) return stream.codec;
  if (stream.pcm) return stream.codec + " " + source.container;
  return stream.codec + " in " + source.containerArticle + " " + source.container + " file";
}

}  // namespace

std::string ChannelWords(int channels) {
  if (channels == 1) return "mono";
  if (channels == 2) return "stereo";
  return std::to_string(channels) + " channels";
}

std::string CopyDropsWords(const ImportSource& source) {
  std::vector<std::string> dropped = ExtraWords(source.extras, true);
  // A copy takes one stream, so the others count as dropped; added last, they end the list.
  if (source.streams.size() > 1) dropped.push_back("the other audio streams");
  return Listed(dropped);
}

std::string SourceFormatWords(const ImportSource& source, const SourceStream& stream) {
  std::string text = FormatOnly(source, stream) + ", " + std::to_string(stream.sampleRate) + " Hz, " +
                     ChannelWords(stream.channels);
  std::vector<std::string> extras = ExtraWords(source.extras, false);
  if (!extras.empty()) text += ", with " + Listed(extras);
  return text;
}

std::string CopyKeepsWords(const ImportSource& source, const ImportChoice& choice, const std::string& subject) {
  // at() throws for a stream number out of range, so the choice must belong to this source.
  const SourceStream& s = source.streams.at(choice.stream);
  std::string text;
  if (source.reader == SourceReader::Player) {
    text = subject + " holds its sound decoded from " + s.codec + " to 16-bit PCM";
  } else if (choice.take == ChannelTake::StereoMix || choice.take == ChannelTake::MonoMix) {
    text = subject + " holds its " + std::to_string(s.channels) + " channels mixed down to " +
           (choice.take == ChannelTake::MonoMix ? "mono" : "stereo") + " in 16-bit PCM";
  } else {
    // Only integer samples that fit 16 bits unchanged count as exact; a lossless 24-bit stream
    // falls through to "rounded to 16 bits".
    bool exact = s.lossless && !s.floatSamples && (s.eightBit || s.sourceBits == 16);
    if (exact) {
      text = subject + " keeps its sound exactly";
    } else if (s.lossless) {
      text = subject + " holds its sound rounded to 16 bits";
    } else {
      text = subject + " holds its sound decoded to 16-bit PCM";
    }
    if (choice.take == ChannelTake::TwoChannels) {
      // Channel numbers are stored from 0 and shown from 1: first 0 and second 2 of 6 read
      // "channels 1 and 3 of 6 only".
      text += ", channels " + std::to_string(choice.first + 1) + " and " + std::to_string(choice.second + 1) +
              " of " + std::to_string(s.channels) + " only";
    }
  }
  std::string dropped = CopyDropsWords(source);
  if (!dropped.empty()) text += ", but not " + dropped;
  return text + ".";
}

std::string CopyNoteWords(const CopyOrigin& origin) {
  const ImportSource& source = origin.source;
  const ImportChoice& choice = origin.choice;
  // This test must come before the unchecked indexing below.
  if (origin.path.empty() || choice.stream >= source.streams.size()) return "";
  const SourceStream& s = source.streams[choice.stream];
  std::vector<std::string> parts;
  if (source.streams.size() > 1) {
    parts.push_back("stream " + std::to_string(choice.stream + 1) + " of " + std::to_string(source.streams.size()));
  }
  std::string of = " of " + std::to_string(s.channels);
  switch (choice.take) {
    case ChannelTake::StereoMix: parts.push_back("stereo mix" + of + " channels"); break;
    case ChannelTake::MonoMix: parts.push_back("mono mix" + of + " channels"); break;
    case ChannelTake::TwoChannels:
      parts.push_back("channels " + std::to_string(choice.first + 1) + "+" + std::to_string(choice.second + 1) + of);
      break;
    case ChannelTake::AsTheyAre: break;
  }
  return Listed(parts);
}

std::string WrapWords(const std::string& text, size_t width) {
  std::string out, row;
  // The newline goes before a row, so none is added after the last one.
  auto flush = [&] {
    if (!out.empty()) out += '\n';
    out += row;
    row.clear();
  };
  size_t start = 0;
  // A start equal to the size is still valid for substr and gives an empty last word, so text
  // ending in a newline keeps it.
  while (start <= text.size()) {
    size_t end = text.find_first_of(" \n", start);
    std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // At width 10, "a copy" takes 6 cells and adding "keeps" would make 12, so "keeps" starts a
    // new row. A word wider than the width gets a row of its own, unbroken.
    if (!row.empty() && size_t(KitTextCells(row + " " + word)) > width) flush();
    row += (row.empty() ? "" : " ") + word;
    if (end == std::string::npos) break;
    if (text[end] == '\n') flush();
    start = end + 1;
  }
  flush();
  return out;
}
