#include "hosts/native/image_decode.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace lr {

namespace {

bool sideOk(unsigned long w, unsigned long h, int maxSide, std::string& error) {
  // (the refusal limit, checked on the header's size before anything is decoded)
  if (w > 0 && h > 0 && w <= static_cast<unsigned long>(maxSide) && h <= static_cast<unsigned long>(maxSide)) return true;
  error = "picture size " + std::to_string(w) + " x " + std::to_string(h) + " is over the limit of " +
          std::to_string(maxSide) + " x " + std::to_string(maxSide);
  return false;
}

// libpng's simplified API reports errors through the png_image, so no setjmp crosses C++ frames.
std::optional<RgbaImage> decodePng(std::string_view bytes, const DecodeLimits& limits, std::string& error) {
  const int maxSide = limits.maxSide;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  std::optional<RgbaImage> out;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    error = std::string("broken PNG: ") + png.message;
  } else if (sideOk(png.width, png.height, maxSide, error)) {
    png.format = PNG_FORMAT_RGBA;
    RgbaImage img(static_cast<int>(png.width), static_cast<int>(png.height));
    if (png_image_finish_read(&png, nullptr, img.pixels.data(), 0, nullptr))
      out = reduceToFit(std::move(img), limits.fitSide);
    else
      error = std::string("broken PNG: ") + png.message;
  }
  png_image_free(&png);
  return out;
}

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to
// decodeJpeg's setjmp. Only C data lives between the two, so nothing is skipped that needs
// a destructor.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool truncated;
  int maxScans;
  bool overBudget;
};

// Called by the decoder between rows of each scan it reads; past the budget of scans it
// gives up (a scan of a few bytes can cost a pass over every coefficient).
void jpegProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  if (d->input_scan_number <= err->maxScans) return;
  err->overBudget = true;
  std::longjmp(err->jump, 1);
}

void jpegFail(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings are not printed; the one that matters, data ending early (the rest of the
// picture is filled with grey), makes the picture a failure.
void jpegWarn(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegError*>(cinfo->err)->truncated = true;
}

// Decodes into `pixels` (allocated before the jump point by the caller's RgbaImage), one
// row at a time, expanding RGB to RGBA in place from the end of the row.
bool readJpegRows(jpeg_decompress_struct& cinfo, RgbaImage& img) {
  const auto w = static_cast<size_t>(img.width);
  while (cinfo.output_scanline < cinfo.output_height) {
    uint8_t* row = img.at(0, static_cast<int>(cinfo.output_scanline));
    JSAMPROW rows[1] = {row};
    if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) return false;
    for (size_t x = w; x-- > 0;) {
      row[x * 4 + 3] = 255;
      row[x * 4 + 2] = row[x * 3 + 2];
      row[x * 4 + 1] = row[x * 3 + 1];
      row[x * 4 + 0] = row[x * 3 + 0];
    }
  }
  return true;
}

// The DCT scaling (1/2, 1/4, 1/8) that brings the larger side nearest to `fitSide` without
// going under it; reduceToFit does the rest.
unsigned jpegScaleDenom(unsigned long w, unsigned long h, int fitSide) {
  const unsigned long side = std::max(w, h);
  unsigned denom = 1;
  while (denom < 8 && (side + denom * 2 - 1) / (denom * 2) >= static_cast<unsigned long>(fitSide)) denom *= 2;
  return denom;
}

std::optional<RgbaImage> decodeJpeg(std::string_view bytes, const DecodeLimits& limits, std::string& error) {
  const int maxSide = limits.maxSide;
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegFail;
  err.mgr.emit_message = jpegWarn;
  err.message[0] = 0;
  err.truncated = false;
  err.maxScans = limits.maxScans;
  err.overBudget = false;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = jpegProgress;
  // Pixels are taken only once the header's size is known and allowed; the picture lives
  // outside the jump so its memory is released whatever happens.
  std::optional<RgbaImage> img;
  bool ok = false;
  if (setjmp(err.jump) == 0) {
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (sideOk(cinfo.image_width, cinfo.image_height, maxSide, error)) {
      cinfo.out_color_space = JCS_RGB;
      cinfo.scale_num = 1;
      cinfo.scale_denom = jpegScaleDenom(cinfo.image_width, cinfo.image_height, limits.fitSide);
      jpeg_start_decompress(&cinfo);
      img.emplace(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
      ok = cinfo.output_components == 3 && readJpegRows(cinfo, *img) && !err.truncated;
      if (ok) jpeg_finish_decompress(&cinfo);
      if (!ok) error = "broken JPEG: the picture data ends early";
    }
  } else {
    error = err.overBudget ? "JPEG of more than " + std::to_string(limits.maxScans) + " scans: over the decode budget"
                           : std::string("broken JPEG: ") + err.message;
    ok = false;
  }
  jpeg_destroy_decompress(&cinfo);
  if (!ok) return std::nullopt;
  return reduceToFit(std::move(*img), limits.fitSide);
}

}  // namespace

RgbaImage reduceToFit(RgbaImage image, int fitSide) {
  const int side = std::max(image.width, image.height);
  if (fitSide <= 0 || side <= fitSide) return image;
  const int k = (side + fitSide - 1) / fitSide;
  RgbaImage out((image.width + k - 1) / k, (image.height + k - 1) / k);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      uint64_t sum[4] = {0, 0, 0, 0};
      int n = 0;
      for (int sy = y * k; sy < std::min(image.height, (y + 1) * k); ++sy)
        for (int sx = x * k; sx < std::min(image.width, (x + 1) * k); ++sx, ++n) {
          const uint8_t* p = image.at(sx, sy);
          for (int c = 0; c < 3; ++c) sum[c] += uint64_t{p[c]} * p[3];
          sum[3] += p[3];
        }
      uint8_t* q = out.at(x, y);
      for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>(sum[3] ? (sum[c] + sum[3] / 2) / sum[3] : 0);
      q[3] = static_cast<uint8_t>((sum[3] + static_cast<uint64_t>(n) / 2) / static_cast<uint64_t>(n));
    }
  return out;
}

std::optional<RgbaImage> decodeImage(std::string_view bytes, const DecodeLimits& limits, std::string& error) {
  static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  static constexpr unsigned char kJpeg[3] = {0xff, 0xd8, 0xff};
  auto startsWith = [&](const unsigned char* magic, size_t n) {
    return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
  };
  if (startsWith(kPng, sizeof kPng)) return decodePng(bytes, limits, error);
  if (startsWith(kJpeg, sizeof kJpeg)) return decodeJpeg(bytes, limits, error);
  error = "not a PNG or JPEG picture";
  return std::nullopt;
}

}  // namespace lr
