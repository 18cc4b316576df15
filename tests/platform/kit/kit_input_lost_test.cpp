// The key wait's check of its input after a read found no key: a terminal or pipe that hung up,
// failed, was closed or is at its end is gone; one that just has no key yet, or has one
// waiting, is not.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/kit/kit_internal.h"
#include "support/test_files.h"

namespace {

// A pseudo-terminal: the master is the terminal window's end, the slave the program's.
struct Pty {
  int master = -1;
  int slave = -1;
  explicit Pty(bool canonical) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    struct termios modes;
    if (slave < 0 || tcgetattr(slave, &modes) != 0) return;
    if (!canonical) cfmakeraw(&modes);  // as curses reads: key by key
    else modes.c_lflag |= ICANON;
    tcsetattr(slave, TCSANOW, &modes);
  }
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  void Type(const std::string& bytes) const { ASSERT_EQ(write(master, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  void CloseMaster() {
    close(master);
    master = -1;
  }
};

// Waits (up to 5 s, not a speed check) until the terminal has passed on what was typed or
// done at its other end: until fd has an event to report.
void AwaitEvent(int fd) {
  struct pollfd p {fd, POLLIN, 0};
  poll(&p, 1, 5000);
}

int Descriptor(int fds[2], int which, int other) {
  close(fds[other]);
  return fds[which];
}

TEST(KitInputLostTest, AnInputThatHungUpFailedClosedOrEndedIsGoneOneWithoutAKeyIsNot) {
  ScopedTempDir dir;
  WriteFileBytes(dir / "empty", {});
  struct Case {
    const char* name;
    bool lost;
    // Makes the input to look at; done() closes what is left of it.
    std::function<int(std::function<void()>& done)> make;
  } cases[] = {
      {"a terminal with no key typed", false,
       [](std::function<void()>& done) {
         auto pty = std::make_shared<Pty>(false);
         done = [pty] {};
         return pty->slave;
       }},
      {"a terminal with a key waiting", false,
       [](std::function<void()>& done) {
         auto pty = std::make_shared<Pty>(false);
         done = [pty] {};
         pty->Type("x");
         AwaitEvent(pty->slave);
         return pty->slave;
       }},
      {"a terminal whose window closed (hung up)", true,
       [](std::function<void()>& done) {
         auto pty = std::make_shared<Pty>(false);
         done = [pty] {};
         pty->CloseMaster();
         AwaitEvent(pty->slave);
         return pty->slave;
       }},
      {"a terminal at its end of file (Ctrl+D typed with line editing on)", true,
       [](std::function<void()>& done) {
         auto pty = std::make_shared<Pty>(true);
         done = [pty] {};
         pty->Type("\x04");
         AwaitEvent(pty->slave);
         return pty->slave;
       }},
      {"a pipe with nothing written yet", false,
       [](std::function<void()>& done) {
         int fds[2];
         if (pipe(fds) != 0) return -1;
         done = [fds] { close(fds[0]); close(fds[1]); };
         return fds[0];
       }},
      {"a pipe with a byte waiting", false,
       [](std::function<void()>& done) {
         int fds[2];
         if (pipe(fds) != 0 || write(fds[1], "x", 1) != 1) return -1;
         done = [fds] { close(fds[0]); close(fds[1]); };
         return fds[0];
       }},
      {"a pipe whose writer closed it (hung up)", true,
       [](std::function<void()>& done) {
         int fds[2];
         if (pipe(fds) != 0) return -1;
         int fd = Descriptor(fds, 0, 1);
         done = [fd] { close(fd); };
         return fd;
       }},
      {"a pipe end that reports an error (its reader closed it)", true,
       [](std::function<void()>& done) {
         int fds[2];
         if (pipe(fds) != 0) return -1;
         int fd = Descriptor(fds, 1, 0);
         done = [fd] { close(fd); };
         return fd;
       }},
      {"an empty file (readable, with nothing to read)", true,
       [&dir](std::function<void()>& done) {
         int fd = open((dir / "empty").c_str(), O_RDONLY);
         done = [fd] { close(fd); };
         return fd;
       }},
      {"/dev/null (readable, and no count of waiting bytes)", true,
       [](std::function<void()>& done) {
         int fd = open("/dev/null", O_RDONLY);
         done = [fd] { close(fd); };
         return fd;
       }},
      {"a descriptor that is not open", true,
       [](std::function<void()>& done) {
         int fd = open("/dev/null", O_RDONLY);
         close(fd);
         done = [] {};
         return fd;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::function<void()> done = [] {};
    int fd = c.make(done);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(KitInputLost(fd), c.lost);
    EXPECT_EQ(KitInputLost(fd), c.lost) << "asked again";
    done();
  }
}

}  // namespace
