// Names and texts from outside (typed names, directory entries, clipboard names, paths in
// messages): the path services, the name rules and the screen's text handling. The input is
// split at NUL bytes into up to four texts.
#include <cstdint>
#include <string>
#include <vector>

#include "session/error_codes.h"
#include "ui/messages.h"
#include "ui/save.h"
#include "session/session_state.h"
#include "edit/clipboard.h"
#include "fuzz_support.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "soundfile/file_kind.h"
#include "soundfile/paths.h"

namespace {

// The first three NULs each start a new text, and later ones stay in the fourth: "a", "b", "c",
// "d" and "e" joined by NULs give "a", "b", "c" and "d\0e".
std::vector<std::string> Texts(const uint8_t* data, size_t size) {
  std::vector<std::string> texts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && texts.size() < 4) {
      texts.emplace_back();
    } else {
      texts.back() += char(data[i]);
    }
  }
  // Pads with empty texts, so that t[0] to t[3] exist even for an empty input.
  texts.resize(4);
  return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Begin();
  std::vector<std::string> t = Texts(data, size);

  // MakeFullPath rewrites its argument, so it gets a copy; t[0] stays as typed for the error
  // message at the end.
  std::string path = t[0];
  MakeFullPath(path);
  fuzz::Require(path.starts_with('/'), "a full path is absolute");
  fuzz::Require(path.find("/./") == std::string::npos && path.find("//") == std::string::npos,
                "a full path is folded");
  fuzz::Require(!path.ends_with("/..") && path.find("/../") == std::string::npos, "no .. is left");
  ChangeDirectory(fuzz::Dir());
  FileExists(path);
  fuzz::Require(DirectoryPart(t[1]) + NamePart(t[1]) == t[1], "a path is its directory and its name");

  WildcardMatch(t[1], t[2]);
  int kind = FileKindFromName(t[2]);
  fuzz::Require(kind >= -1 && kind <= 1, "a name gives a kind or none");
  // A name of no kind (-1) is saved as kind 1, so the result must name 0 or 1, never none.
  std::string saved = WithKindExtension(t[2], kind == 0 ? 0 : 1);
  fuzz::Require(FileKindFromName(saved) == (kind == 0 ? 0 : 1), "the saved name names its kind");

  std::string source = ClipboardSourceName(t[3]);
  fuzz::Require(source.size() <= 12, "a clipboard name fits its field");
  std::string name = NamePart(t[3]);
  // A shorter result means the name was cut, and name[source.size()] is the first byte left out. A
  // UTF-8 continuation byte there (10xxxxxx) would mean a split character: cutting C3 A9 after C3
  // leaves A9, and A9 & C0 is 80.
  if (t[3].find('/') != std::string::npos && !source.empty() && source.size() < name.size()) {
    fuzz::Require((uint8_t(name[source.size()]) & 0xC0) != 0x80, "a clipboard name is cut between characters");
  }

  std::string visible = KitVisibleText(t[3]);
  fuzz::Require(visible.find('\n') == std::string::npos, "no line break is left visible");
  KitTextCells(visible);
  ShowMessage(visible);
  SetErrorWithPath(ErrorCode::ForeignLink, t[0]);
  ReportError(ErrorCode::ForeignLink);
  return 0;
}
