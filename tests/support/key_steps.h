#pragma once
// Drives the headless kit through a list of keys and keeps a picture of the screen at every
// key wait, so that a test can look at what the user saw before each key.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/kit.h"

struct ScreenShot {
  std::vector<std::vector<std::string>> cells;  // [row][column], one UTF-8 character each
  std::vector<std::vector<uint8_t>> attrs;
  KitCursor cursor;  // where the terminal cursor stood

  std::string Text(int row, int col, int count) const;
  uint8_t Attr(int row, int col) const { return attrs[size_t(row)][size_t(col)]; }
  bool Shows(const std::string& text) const;  // anywhere on one row
};

ScreenShot TakeScreenShot();

// The keys a user types for the text, one per character.
std::vector<int> TypedKeys(const std::string& text);
// a followed by b.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b);

// Once the kit's key script runs out, each key wait takes a shot and gives the next key; after
// the last key one more shot is taken and every later wait gets Escape.
class KeySteps {
 public:
  explicit KeySteps(std::vector<int> keys);
  // shots()[i] is the screen before keys[i]; shots()[keys.size()] the one before the Escape.
  const std::vector<ScreenShot>& shots() const { return state_->shots; }
  const ScreenShot& Last() const { return state_->shots.back(); }

 private:
  struct State {
    std::vector<int> keys;
    std::vector<ScreenShot> shots;
  };
  std::shared_ptr<State> state_;
};
