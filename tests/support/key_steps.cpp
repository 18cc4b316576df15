/*
 * Takes pictures of the headless kit's screen and feeds it a list of keys. KeySteps installs a
 * callback that the kit calls once its own key script is empty; each call picks its answer by the
 * number of shots stored so far, so the shots double as the step counter. Build the KeySteps
 * before running the code under test, then read the shots.
 */
#include "support/key_steps.h"

#include "platform/kit/kit.h"
#include "platform/kit/kit_headless.h"

std::string ScreenShot::Text(int row, int col, int count) const {
  std::string out;
  for (int c = col; c < col + count && c < kKitScreenCols; ++c) {
    out += cells[size_t(row)][size_t(c)];
  }
  return out;
}

bool ScreenShot::Shows(const std::string& text) const {
  for (int row = 0; row < kKitScreenRows; ++row) {
    if (Text(row, 0, kKitScreenCols).find(text) != std::string::npos) return true;
  }
  return false;
}

ScreenShot TakeScreenShot() {
  ScreenShot shot;
  shot.cells.resize(kKitScreenRows);
  shot.attrs.resize(kKitScreenRows);
  for (int row = 0; row < kKitScreenRows; ++row) {
    for (int col = 0; col < kKitScreenCols; ++col) {
      shot.cells[size_t(row)].push_back(KitHeadlessText(row, col, 1));
      shot.attrs[size_t(row)].push_back(KitHeadlessAttr(row, col));
    }
  }
  shot.cursor = KitCursorPlace();
  return shot;
}

std::vector<int> TypedKeys(const std::string& text) {
  std::vector<int> keys;
  // The cast through unsigned char keeps a byte such as 0xE9 from being sign-extended to
  // 0xFFFFFFE9 where char is signed.
  for (char c : text) keys.push_back(KitCharKey(char32_t(static_cast<unsigned char>(c))));
  return keys;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

KeySteps::KeySteps(std::vector<int> keys) : state_(std::make_shared<State>()) {
  state_->keys = std::move(keys);
  // The callback holds its own share of the state, so it stays valid if the kit calls it after the
  // KeySteps is gone.
  std::shared_ptr<State> state = state_;
  KitHeadlessSetOutOfKeys([state]() {
    size_t step = state->shots.size();
    // With two keys, waits 0 and 1 return them, wait 2 stores the third shot and returns Escape,
    // and from wait 3 on nothing more is stored.
    if (step > state->keys.size()) return kKeyEscape;
    state->shots.push_back(TakeScreenShot());
    return step < state->keys.size() ? state->keys[step] : kKeyEscape;
  });
}
