/*
 * Sends a buffer out by repeated write calls, stepping past what each one took; an error other
 * than EINTR or EAGAIN ends it without telling the caller.
 */
#include "hosts/output/tty_io.h"

#include <sys/select.h>
#include <unistd.h>

#include <cerrno>

namespace hosts {

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      fd_set writable;
      FD_ZERO(&writable);
      FD_SET(fd, &writable);
      // The result is not needed: the loop tries write again either way.
      select(fd + 1, nullptr, &writable, nullptr, nullptr);
    } else {
      return;  // the terminal is gone; nothing more to show
    }
  }
}

}  // namespace hosts
