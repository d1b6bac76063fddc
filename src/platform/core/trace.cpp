#include "platform/core/trace.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace lr {

namespace {

// Length of the well-formed UTF-8 sequence at s[i] (no overlong forms, surrogates or code
// points past U+10FFFF), 0 when there is none.
size_t utf8Length(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
  const unsigned c = b(0);
  const auto cont = [&](size_t k, unsigned lo = 0x80, unsigned hi = 0xbf) { return b(k) >= lo && b(k) <= hi; };
  if (c >= 0xc2 && c <= 0xdf) return cont(1) ? 2 : 0;
  if (c == 0xe0) return cont(1, 0xa0) && cont(2) ? 3 : 0;
  if (c == 0xed) return cont(1, 0x80, 0x9f) && cont(2) ? 3 : 0;
  if (c >= 0xe1 && c <= 0xef) return cont(1) && cont(2) ? 3 : 0;
  if (c == 0xf0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
  if (c == 0xf4) return cont(1, 0x80, 0x8f) && cont(2) && cont(3) ? 4 : 0;
  if (c >= 0xf1 && c <= 0xf3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
  return 0;
}

}  // namespace

// Texts reach the trace from files and downloads, so they may hold any bytes: a byte that
// does not start well-formed UTF-8 is written as U+FFFD, which keeps every line JSON.
void Trace::appendEscaped(std::string& out, std::string_view s) {
  out.push_back('"');
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      const size_t n = utf8Length(s, i);
      if (n == 0) {
        out += "\ufffd";
      } else {
        out.append(s.substr(i, n));
        i += n - 1;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

void Trace::appendNumber(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  // Shortest text that reads back as the same float: trace values are floats.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
  out.append(buf, r.ptr);
}

Trace::Event::Event(Trace* trace, std::string_view ev) : trace_(trace) {
  if (!trace_) return;
  std::string& l = trace_->line_;
  l.clear();
  l += "{\"t\":";
  char buf[32];
  // Game time printed with fixed precision so traces compare across runs.
  std::snprintf(buf, sizeof buf, "%.4f", trace_->t_);
  l += buf;
  l += ",\"frame\":";
  l += std::to_string(trace_->frame_);
  l += ",\"ev\":";
  appendEscaped(l, ev);
}

Trace::Event::~Event() {
  if (!trace_) return;
  trace_->line_.push_back('}');
  trace_->sink_(trace_->line_);
}

void Trace::Event::key(std::string_view k) {
  trace_->line_.push_back(',');
  appendEscaped(trace_->line_, k);
  trace_->line_.push_back(':');
}

Trace::Event& Trace::Event::str(std::string_view k, std::string_view value) {
  if (!trace_) return *this;
  key(k);
  appendEscaped(trace_->line_, value);
  return *this;
}

Trace::Event& Trace::Event::num(std::string_view k, double value) {
  if (!trace_) return *this;
  key(k);
  appendNumber(trace_->line_, value);
  return *this;
}

Trace::Event& Trace::Event::integer(std::string_view k, int64_t value) {
  if (!trace_) return *this;
  key(k);
  trace_->line_ += std::to_string(value);
  return *this;
}

Trace::Event& Trace::Event::boolean(std::string_view k, bool value) {
  if (!trace_) return *this;
  key(k);
  trace_->line_ += value ? "true" : "false";
  return *this;
}

Trace::Event& Trace::Event::vec(std::string_view k, const float* v, int n) {
  if (!trace_) return *this;
  key(k);
  trace_->line_.push_back('[');
  for (int i = 0; i < n; ++i) {
    if (i) trace_->line_.push_back(',');
    appendNumber(trace_->line_, v[i]);
  }
  trace_->line_.push_back(']');
  return *this;
}

Trace::Event& Trace::Event::raw(std::string_view k, std::string_view json) {
  if (!trace_) return *this;
  key(k);
  trace_->line_ += json;
  return *this;
}

}  // namespace lr
