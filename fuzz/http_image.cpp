// Downloaded pictures: any bytes through the decoder the HTTP client uses, with the client's
// own side limit. A picture that decodes has a size within the limit and exactly its
// pixels; decoded again under a limit one pixel short of its longer side it is refused
// with the size error, and at exactly that side it decodes to the same pixels. Anything
// refused says why. The fuzz runs set a malloc limit well under what a header could ask
// for, so pixel memory taken before the size check shows up as a failure too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "hosts/native/curl_http.h"
#include "hosts/native/image_decode.h"

using namespace lr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const HttpLimits client;
  const int limit = client.maxImageSide;
  // Whole pictures first (no reduction), for the size properties; the client's own limits below.
  const auto limits = [&](int maxSide) {
    return DecodeLimits{.maxSide = maxSide, .fitSide = maxSide, .maxScans = client.maxJpegScans};
  };
  std::string error;
  const auto img = decodeImage(bytes, limits(limit), error);

  const bool png = bytes.starts_with("\x89PNG\r\n\x1a\n");
  const bool jpeg = bytes.starts_with("\xff\xd8\xff");
  if (!img) {
    const bool explained = (!png && !jpeg && error == "not a PNG or JPEG picture") ||
                           (png && (error.starts_with("broken PNG: ") || error.starts_with("picture size "))) ||
                           (jpeg && (error.starts_with("broken JPEG: ") || error.starts_with("picture size ") ||
                                     error == "JPEG of more than " + std::to_string(client.maxJpegScans) +
                                                  " scans: over the decode budget"));
    if (!explained) fuzz::failCheck("a refused picture without its reason:", error);
    return 0;
  }

  if (!png && !jpeg) fuzz::failCheck("a picture decoded from bytes that are neither PNG nor JPEG");
  if (img->width <= 0 || img->height <= 0 || img->width > limit || img->height > limit)
    fuzz::failCheck("a decoded picture outside the side limit");
  if (img->pixels.size() != static_cast<size_t>(img->width) * static_cast<size_t>(img->height) * 4)
    fuzz::failCheck("a decoded picture whose pixels do not match its size");
  if (jpeg)
    for (size_t i = 3; i < img->pixels.size(); i += 4)
      if (img->pixels[i] != 255) fuzz::failCheck("a JPEG picture with a pixel that is not opaque");

  const int side = std::max(img->width, img->height);
  if (side > 1) {
    std::string why;
    if (decodeImage(bytes, limits(side - 1), why)) fuzz::failCheck("a picture over a smaller limit was not refused");
    const std::string expected =
        "picture size " + std::to_string(img->width) + " x " + std::to_string(img->height) + " is over the limit";
    if (!why.starts_with(expected)) fuzz::failCheck("the size error does not name the picture's size:", why);
  }
  std::string why;
  const auto same = decodeImage(bytes, limits(side), why);
  if (!same || same->width != img->width || same->height != img->height || same->pixels != img->pixels)
    fuzz::failCheck("the same bytes decoded to another picture", why);
  // As the client decodes it: within the side it is used at, never empty.
  const DecodeLimits used{.maxSide = limit, .fitSide = client.fitImageSide, .maxScans = client.maxJpegScans};
  const auto fitted = decodeImage(bytes, used, why);
  if (!fitted || fitted->width < 1 || fitted->height < 1 || std::max(fitted->width, fitted->height) > client.fitImageSide)
    fuzz::failCheck("a picture decoded for its use is not within the side it is used at", why);
  return 0;
}
