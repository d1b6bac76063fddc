/*
 * Encodes mono samples into an Ogg Vorbis file and decodes such files into interleaved floats.
 * Writing passes data through a chain: samples enter the analysis state, come out as blocks,
 * become packets and are gathered into pages for the file. Both directions report failure as text
 * instead of throwing their own errors, and both release the library's state after a failure
 * partway through.
 */
#include "vorbis_io.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

namespace lr::audio {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

bool writePage(std::FILE* f, const ogg_page& page) {
  return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), f) == static_cast<size_t>(page.header_len) &&
         std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), f) == static_cast<size_t>(page.body_len);
}

}  // namespace

std::string writeVorbis(const std::string& path, const std::vector<float>& samples, int rate, float quality,
                        int serial) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
  if (!f) return "cannot write " + path;

  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    return "the encoder refuses rate " + std::to_string(rate) + " at quality " + std::to_string(quality);
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);

  bool ok = true;
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  // The three headers go first and in this order, as a decoder needs them before any audio.
  // Flushing then forces out even a part-filled page, so audio begins on a new one.
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  while (ok && ogg_stream_flush(&os, &page)) ok = writePage(f.get(), page);

  constexpr size_t kChunk = 4096;
  size_t done = 0;
  bool ended = false;
  // Runs until the page marked as end of stream is written, not merely until the samples run out,
  // since the encoder holds some back. A failed write ends every loop but still reaches the
  // clean-up.
  while (ok && !ended) {
    const size_t n = std::min(kChunk, samples.size() - done);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);  // end of stream: the last page carries the exact length
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      std::copy(samples.begin() + static_cast<std::ptrdiff_t>(done),
                samples.begin() + static_cast<std::ptrdiff_t>(done + n), buf[0]);
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    }
    while (ok && vorbis_analysis_blockout(&vd, &vb) == 1) {
      // No packet is taken here; the bitrate manager hands them out below.
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (ok && vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ok && ogg_stream_pageout(&os, &page)) {
          ok = writePage(f.get(), page);
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
  }

  // Released in reverse order of set-up, since the block depends on the analysis state and that on
  // the info.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  // Flushing brings out errors in buffered writes while they can still be reported; the closer
  // ignores what fclose returns.
  if (!ok || std::fflush(f.get()) != 0) return "cannot write " + path;
  return {};
}

Decoded readVorbis(const std::string& path) {
  Decoded d;
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) {
    d.error = path + ": not an Ogg Vorbis file";
    return d;
  }
  const vorbis_info* vi = ov_info(&vf, -1);
  d.rate = static_cast<int>(vi->rate);
  d.channels = vi->channels;
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    const long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n == 0) break;
    // Samples decoded before the damage stay in the result, so callers must check the error and
    // not just whether samples exist.
    if (n < 0) {
      d.error = path + ": damaged Ogg Vorbis data";
      break;
    }
    for (long i = 0; i < n; ++i)
      for (int c = 0; c < d.channels; ++c) d.samples.push_back(pcm[c][i]);
  }
  ov_clear(&vf);
  return d;
}

}  // namespace lr::audio
