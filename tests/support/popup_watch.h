#pragma once
// Opens the headless kit and answers every key wait with Escape, keeping the screen as it was
// at each wait: what the user was shown by message boxes, questions and dialogs.
#include <string>
#include <vector>

class PopupWatch {
 public:
  PopupWatch();   // opens the headless kit
  ~PopupWatch();  // closes it
  PopupWatch(const PopupWatch&) = delete;
  PopupWatch& operator=(const PopupWatch&) = delete;

  // The number of key waits so far.
  size_t Waits() const { return screens_.size(); }
  // True when some wait showed the text somewhere on the screen.
  bool Saw(const std::string& text) const;

 private:
  std::vector<std::string> screens_;  // all 25 rows of each wait, joined with "\n"
};
