// Whether the terminal the keys come from is gone: asked by the key wait when a read found
// nothing, so that a terminal that hung up, failed or reached its end ends the program instead
// of being polled for ever.
#include <poll.h>
#include <sys/ioctl.h>

#include "platform/kit/kit_internal.h"

bool KitInputLost(int fd) {
  struct pollfd input {fd, POLLIN, 0};
  if (poll(&input, 1, 0) < 0) return false;  // interrupted: look again next time
  if (input.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  if (!(input.revents & POLLIN)) return false;
  int waiting = 0;  // readable with nothing to read: the end of the input
  return ioctl(fd, FIONREAD, &waiting) != 0 || waiting == 0;
}
