#include "platform/net/image_decode.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace lr {

namespace {

bool sideOk(unsigned long w, unsigned long h, int maxSide, std::string& error) {
  if (w > 0 && h > 0 && w <= static_cast<unsigned long>(maxSide) && h <= static_cast<unsigned long>(maxSide)) return true;
  error = "picture size " + std::to_string(w) + " x " + std::to_string(h) + " is over the limit of " +
          std::to_string(maxSide) + " x " + std::to_string(maxSide);
  return false;
}

// libpng's simplified API reports errors through the png_image, so no setjmp crosses C++ frames.
std::optional<RgbaImage> decodePng(std::string_view bytes, int maxSide, std::string& error) {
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
      out = std::move(img);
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
};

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

std::optional<RgbaImage> decodeJpeg(std::string_view bytes, int maxSide, std::string& error) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegFail;
  err.mgr.emit_message = jpegWarn;
  err.message[0] = 0;
  err.truncated = false;
  // Pixels are taken only once the header's size is known and allowed; the picture lives
  // outside the jump so its memory is released whatever happens.
  std::optional<RgbaImage> img;
  bool ok = false;
  if (setjmp(err.jump) == 0) {
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (sideOk(cinfo.image_width, cinfo.image_height, maxSide, error)) {
      cinfo.out_color_space = JCS_RGB;
      jpeg_start_decompress(&cinfo);
      img.emplace(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
      ok = cinfo.output_components == 3 && readJpegRows(cinfo, *img) && !err.truncated;
      if (ok) jpeg_finish_decompress(&cinfo);
      if (!ok) error = "broken JPEG: the picture data ends early";
    }
  } else {
    error = std::string("broken JPEG: ") + err.message;
    ok = false;
  }
  jpeg_destroy_decompress(&cinfo);
  if (!ok) return std::nullopt;
  return img;
}

}  // namespace

std::optional<RgbaImage> decodeImage(std::string_view bytes, int maxSide, std::string& error) {
  static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  static constexpr unsigned char kJpeg[3] = {0xff, 0xd8, 0xff};
  auto startsWith = [&](const unsigned char* magic, size_t n) {
    return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
  };
  if (startsWith(kPng, sizeof kPng)) return decodePng(bytes, maxSide, error);
  if (startsWith(kJpeg, sizeof kJpeg)) return decodeJpeg(bytes, maxSide, error);
  error = "not a PNG or JPEG picture";
  return std::nullopt;
}

}  // namespace lr
