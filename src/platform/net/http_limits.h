// The limits every host's HTTP applies to a request: how long it may take, how large its
// answer may be, and how large a picture it may bring.
#pragma once

#include <cstddef>

namespace lr {

struct HttpLimits {
  long connectTimeoutMs = 10'000;
  long totalTimeoutMs = 30'000;  // the whole request, connection included
  // A transfer that moves fewer than lowSpeedBytesPerSecond for lowSpeedSeconds in a row
  // (a server that trickles, or answers nothing once connected) ends early, without holding
  // the request for the whole timeout.
  long lowSpeedBytesPerSecond = 100;
  long lowSpeedSeconds = 10;
  size_t maxTextBytes = 64 * 1024;
  size_t maxImageBytes = 8 * 1024 * 1024;
  int maxImageSide = 4096;  // pixels, each side: a larger picture is refused
  // Pictures are tiles shown 1.2 units wide, 120 pixels on a 1024 x 640 screen: they are
  // reduced on decode to at most twice that, so a large one costs no more memory than it shows.
  int fitImageSide = 240;
  int maxJpegScans = 64;  // the decoder's work budget for a progressive JPEG
  // How long letting the client go waits for its threads before it leaves them to end alone.
  long stopWaitMs = 100;
};

}  // namespace lr
