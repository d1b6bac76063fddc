#include "hosts/web/webgl_renderer.h"

#include "hosts/web/canvas_glyphs.h"

#include <GLES2/gl2.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace lr {

namespace {

constexpr float kAspect = 1024.0f / 640.0f;
// Quads per buffer upload: their indices must fit 16 bits.
constexpr int kMaxQuads = 8192;
// Lines of text kept as textures; a ticking counter must not grow the cache.
constexpr size_t kMaxLines = 256;

// What the shader draws (Style::mode).
constexpr float kPicture = 0, kRect = 1, kRoundRect = 2, kEllipse = 3, kDot = 4;

// Both fragment shaders: high precision where the GPU has it (texel positions in large pictures).
#define LR_FRAGMENT_PRECISION \
  "#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision highp float;\n#else\nprecision mediump float;\n#endif\n"

// Positions in pixels (y down) to clip space. The rest goes to the pixel rules unchanged:
// every value but (u, v) and (s, t) is the same at the four corners.
const char* const kVertexShader = R"(
uniform vec2 u_screen;
attribute vec2 a_pos;
attribute vec2 a_uv;
attribute vec2 a_st;
attribute vec4 a_color;
attribute vec4 a_style;  // mode, fill, fill method, ru
attribute float a_rv;
varying vec2 v_uv;
varying vec2 v_st;
varying vec4 v_color;
varying vec4 v_style;
varying float v_rv;
void main() {
  gl_Position = vec4(a_pos.x * u_screen.x - 1.0, 1.0 - a_pos.y * u_screen.y, 0.0, 1.0);
  v_uv = a_uv;
  v_st = a_st;
  v_color = a_color;
  v_style = a_style;
  v_rv = a_rv;
}
)";

// A picture shown whole, once: the hardware's nearest texel at (s, t), which lie within the
// texture (t from the top), is the one the software renderer picks. Most of the screen is
// drawn so, and a software GPU pays per pixel for every rule it does not need.
const char* const kPlainShader = LR_FRAGMENT_PRECISION R"(
uniform sampler2D u_tex;
varying vec2 v_st;
varying vec4 v_color;
void main() {
  gl_FragColor = v_color * texture2D(u_tex, v_st);
}
)";

// The software renderer's rules per pixel centre: the fill amount (horizontal from the left,
// vertical from the bottom, radial clockwise from the top), then the picture's nearest texel
// (repeating; v up) times the tint, or the shape's outline, or the soft dot.
const char* const kFragmentShader = LR_FRAGMENT_PRECISION R"(
uniform sampler2D u_tex;
uniform vec2 u_texSize;
varying vec2 v_uv;
varying vec2 v_st;
varying vec4 v_color;
varying vec4 v_style;
varying float v_rv;
const float kTau = 6.2831853;
void main() {
  vec2 uv = v_uv;
  float mode = v_style.x, fill = v_style.y;
  if (fill < 1.0) {
    float method = v_style.z;
    bool kept;
    if (method < 0.5) {
      kept = uv.x < fill;
    } else if (method < 1.5) {
      kept = uv.y < fill;
    } else {
      float a = atan(uv.x - 0.5, uv.y - 0.5);
      if (a < 0.0) a += kTau;
      kept = a < fill * kTau;
    }
    if (!kept) discard;
  }
  vec4 c = v_color;
  if (mode < 0.5) {
    vec2 f = fract(v_st);
    vec2 texel = clamp(floor(vec2(f.x, 1.0 - f.y) * u_texSize), vec2(0.0), u_texSize - 1.0);
    c *= texture2D(u_tex, (texel + 0.5) / u_texSize);
  } else if (mode < 2.5 && mode > 1.5) {
    vec2 r = vec2(v_style.w, v_rv);
    vec2 d = (uv - clamp(uv, r, 1.0 - r)) / r;
    if (dot(d, d) > 1.0) discard;
  } else if (mode > 2.5) {
    vec2 d = 2.0 * uv - 1.0;
    float rr = dot(d, d);
    if (mode < 3.5 && rr > 1.0) discard;
    if (mode > 3.5) c.a *= max(0.0, 1.0 - rr);
  }
  gl_FragColor = c;
}
)";

float length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

GLuint compile(GLenum kind, const char* source, std::string& log) {
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char text[512] = {};
    glGetShaderInfoLog(s, sizeof text, nullptr, text);
    log = text;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// The vertex attributes, in the order of their locations.
const char* const kAttributes[] = {"a_pos", "a_uv", "a_st", "a_color", "a_style", "a_rv"};
constexpr GLuint kAttributeCount = 6;

// 0 (and `log` says why) when the two do not link.
GLuint link(GLuint vs, GLuint fs, std::string& log) {
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  for (GLuint i = 0; i < kAttributeCount; ++i) glBindAttribLocation(p, i, kAttributes[i]);
  glLinkProgram(p);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (ok) return p;
  char text[512] = {};
  glGetProgramInfoLog(p, sizeof text, nullptr, text);
  log = text;
  glDeleteProgram(p);
  return 0;
}

}  // namespace

WebGlRenderer::WebGlRenderer(TextureStore& textures, ErrorLog error) : textures_(textures), error_(std::move(error)) {}

std::unique_ptr<WebGlRenderer> WebGlRenderer::create(const char* canvas, TextureStore& textures, ErrorLog error) {
  std::unique_ptr<WebGlRenderer> r(new WebGlRenderer(textures, std::move(error)));
  if (!r->init(canvas)) return nullptr;
  textures.setRelease([gl = r.get()](const RgbaImage& image) { gl->forget(image); });
  return r;
}

WebGlRenderer::~WebGlRenderer() {
  if (!context_) return;
  textures_.setRelease({});
  emscripten_set_webglcontextlost_callback(canvas_.c_str(), nullptr, EM_FALSE, nullptr);
  emscripten_set_webglcontextrestored_callback(canvas_.c_str(), nullptr, EM_FALSE, nullptr);
  dropObjects(!lost_);
  emscripten_webgl_destroy_context(context_);
}

void WebGlRenderer::dropObjects(bool deleted) {
  if (deleted) {
    for (const auto& [image, texture] : uploaded_) glDeleteTextures(1, &texture);
    for (const auto& [image, p] : partial_) glDeleteTextures(1, &p.texture);
    clearLines();
    if (blank_) glDeleteTextures(1, &blank_);
    for (const Program& p : programs_)
      if (p.id) glDeleteProgram(p.id);
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
  }
  uploaded_.clear();
  partial_.clear();
  lines_.clear();
  for (Program& p : programs_) p = {};
  blank_ = vertexBuffer_ = indexBuffer_ = 0;
  vertices_.clear();
  batches_.clear();
}

bool WebGlRenderer::init(const char* canvas) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.alpha = EM_FALSE;  // an opaque canvas: the page shows no blending with what is behind
  attrs.depth = EM_FALSE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_FALSE;  // pixel centres decide, as in the software renderer
  attrs.preserveDrawingBuffer = EM_FALSE;
  attrs.failIfMajorPerformanceCaveat = EM_FALSE;  // a software GPU still beats the software renderer
  attrs.majorVersion = 1;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(canvas, &attrs);
  if (ctx <= 0) {
    if (error_) error_("webgl: no WebGL context on the canvas: drawing with the software renderer");
    return false;
  }
  context_ = static_cast<int>(ctx);
  canvas_ = canvas;
  emscripten_webgl_make_context_current(ctx);
  emscripten_webgl_get_drawing_buffer_size(ctx, &width_, &height_);
  // A lost context comes back only when its loss is answered with preventDefault (true).
  emscripten_set_webglcontextlost_callback(canvas, this, EM_FALSE, [](int, const void*, void* self) {
    static_cast<WebGlRenderer*>(self)->lost_ = true;
    return EM_TRUE;
  });
  emscripten_set_webglcontextrestored_callback(canvas, this, EM_FALSE, [](int, const void*, void* self) {
    static_cast<WebGlRenderer*>(self)->restored_ = true;
    return EM_TRUE;
  });
  if (setUp()) return true;
  if (error_) error_("webgl: drawing with the software renderer");
  return false;
}

bool WebGlRenderer::setUp() {
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);

  std::string log;
  const GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, log);
  const char* const fragments[2] = {kPlainShader, kFragmentShader};
  for (int i = 0; i < 2 && vs; ++i) {
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragments[i], log);
    if (!fs) break;
    Program& p = programs_[i];
    p.id = link(vs, fs, log);
    glDeleteShader(fs);
    if (!p.id) break;
    glUseProgram(p.id);
    glUniform1i(glGetUniformLocation(p.id, "u_tex"), 0);
    glUniform2f(glGetUniformLocation(p.id, "u_screen"), 2.0f / static_cast<float>(width_),
                2.0f / static_cast<float>(height_));
    p.texSizeAt = glGetUniformLocation(p.id, "u_texSize");
  }
  if (vs) glDeleteShader(vs);
  if (!programs_[0].id || !programs_[1].id) {
    if (error_) error_("webgl: the shaders do not build (" + log + ")");
    return false;
  }

  // Each quad is two triangles over its corners (0,0) (1,0) (0,1) (1,1).
  std::vector<uint16_t> indices(static_cast<size_t>(kMaxQuads) * 6);
  for (int q = 0; q < kMaxQuads; ++q) {
    const auto base = static_cast<uint16_t>(q * 4);
    const uint16_t six[6] = {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2),
                             static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 3),
                             static_cast<uint16_t>(base + 2)};
    std::copy(six, six + 6, indices.begin() + q * 6);
  }
  glGenBuffers(1, &indexBuffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
               GL_STATIC_DRAW);
  glGenBuffers(1, &vertexBuffer_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
  const GLint sizes[kAttributeCount] = {2, 2, 2, 4, 4, 1};
  const size_t offsets[kAttributeCount] = {offsetof(Vertex, x), offsetof(Vertex, u),    offsetof(Vertex, s),
                                           offsetof(Vertex, r), offsetof(Vertex, mode), offsetof(Vertex, rv)};
  for (GLuint i = 0; i < kAttributeCount; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, at(offsets[i]));
  }

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Source over with straight alpha, as the software renderer's blend().
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  RgbaImage white(1, 1);
  std::fill(white.pixels.begin(), white.pixels.end(), uint8_t{255});
  blank_ = upload(white);
  vertices_.reserve(static_cast<size_t>(kMaxQuads) * 4);
  return true;
}

// ---------------------------------------------------------------- textures

unsigned WebGlRenderer::textureOf(const RgbaImage& image) {
  if (auto it = uploaded_.find(&image); it != uploaded_.end()) return it->second;
  if (auto it = partial_.find(&image); it != partial_.end()) {
    uploadRows(image, it->second, image.height);
    const unsigned t = it->second.texture;
    partial_.erase(it);
    onGpu(image, t);
    return t;
  }
  const unsigned t = upload(image);
  if (t) onGpu(image, t);
  return t;
}

// The store's copy of the pixels is not needed once the GPU has them.
void WebGlRenderer::onGpu(const RgbaImage& image, unsigned texture) {
  uploaded_.emplace(&image, texture);
  textures_.letPixelsGo(image);
}

// Through a framebuffer with the texture as its picture: the texture's first row (the
// picture's top) is the framebuffer's row 0, which glReadPixels returns first.
void WebGlRenderer::readTexture(unsigned texture, RgbaImage& out) const {
  GLuint fb = 0;
  glGenFramebuffers(1, &fb);
  glBindFramebuffer(GL_FRAMEBUFFER, fb);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fb);
}

void WebGlRenderer::pixelsBack() {
  textures_.refill([this](RgbaImage& image) {
    if (auto it = uploaded_.find(&image); it != uploaded_.end() && !lost_) readTexture(it->second, image);
  });
}

void WebGlRenderer::letPixelsGo() {
  for (const auto& [image, texture] : uploaded_) textures_.letPixelsGo(*image);
}

bool WebGlRenderer::uploadAhead(const RgbaImage& image, size_t& bytes) {
  if (lost_ || !context_ || uploaded_.contains(&image)) return true;
  if (image.pixels.empty() || image.width <= 0 || image.height <= 0 || image.width > maxTextureSize_ || image.height > maxTextureSize_)
    return true;  // said on first draw
  auto it = partial_.find(&image);
  if (it == partial_.end()) {
    it = partial_.emplace(&image, Partial{makeTexture(image.width, image.height, nullptr), 0}).first;
  }
  const size_t row = static_cast<size_t>(image.width) * 4;
  const int rows = static_cast<int>(std::clamp<size_t>(bytes / row, 1, static_cast<size_t>(image.height)));
  const int before = it->second.rows;
  uploadRows(image, it->second, before + rows);
  bytes -= std::min(bytes, static_cast<size_t>(it->second.rows - before) * row);
  if (it->second.rows < image.height) return false;
  const unsigned t = it->second.texture;
  partial_.erase(it);
  onGpu(image, t);
  return true;
}

// Rows up to `rows` (from the top), after those already there.
void WebGlRenderer::uploadRows(const RgbaImage& image, Partial& p, int rows) {
  rows = std::min(rows, image.height);
  if (rows <= p.rows) return;
  glBindTexture(GL_TEXTURE_2D, p.texture);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, p.rows, image.width, rows - p.rows, GL_RGBA, GL_UNSIGNED_BYTE,
                  image.pixels.data() + static_cast<size_t>(p.rows) * static_cast<size_t>(image.width) * 4);
  p.rows = rows;
}

// Nearest texels, no mipmaps and clamped edges: the shader does the repeating, so pictures of
// any size work in WebGL 1.
unsigned WebGlRenderer::upload(const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0 || image.pixels.empty()) return 0;
  if (image.width > maxTextureSize_ || image.height > maxTextureSize_) {
    if (!tooLargeSaid_ && error_)
      error_("webgl: a picture of " + std::to_string(image.width) + "x" + std::to_string(image.height) +
             " is over the GPU's texture size: drawn as its shape");
    tooLargeSaid_ = true;
    return 0;
  }
  return makeTexture(image.width, image.height, image.pixels.data());
}

// `pixels` null: the texture's rows come later (uploadRows).
unsigned WebGlRenderer::makeTexture(int width, int height, const uint8_t* pixels) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  return t;
}

void WebGlRenderer::forget(const RgbaImage& image) {
  if (auto it = uploaded_.find(&image); it != uploaded_.end()) {
    glDeleteTextures(1, &it->second);
    uploaded_.erase(it);
  }
  if (auto it = partial_.find(&image); it != partial_.end()) {
    glDeleteTextures(1, &it->second.texture);
    partial_.erase(it);
  }
}

// ---------------------------------------------------------------- text

const WebGlRenderer::Line* WebGlRenderer::lineOf(std::string_view text, int px) {
  lineKey_.assign(text);
  lineKey_ += '\n';
  lineKey_ += std::to_string(px);
  if (auto it = lines_.find(lineKey_); it != lines_.end()) return &it->second;
  if (!glyphs_ && !glyphsFailed_) {
    glyphs_ = openCanvasGlyphs({}, error_);
    glyphsFailed_ = !glyphs_;
  }
  if (!glyphs_) return nullptr;
  Line line{glyphs_->render(text, px)};
  if (line.line.bitmap.width > 0) line.texture = upload(line.line.bitmap);
  return &lines_.emplace(lineKey_, std::move(line)).first->second;
}

void WebGlRenderer::clearLines() {
  for (const auto& [key, line] : lines_)
    if (line.texture) glDeleteTextures(1, &line.texture);
  lines_.clear();
}

// ---------------------------------------------------------------- drawing

void WebGlRenderer::render(const DrawList& list) {
  textures_.beginFrame();
  if (restored_) {
    // The old objects went with the lost context: make everything again, pictures on use
    // (those whose only copy was on the GPU are read again).
    restored_ = lost_ = false;
    dropObjects(false);
    textures_.dropPixelless();
    if (!setUp()) lost_ = true;  // said why; the canvas stays blank (it takes no 2D context now)
  }
  if (lost_) return;
  if (lines_.size() >= kMaxLines) clearLines();

  // The largest 16:10 rectangle that fits, centred; the rest is letterbox.
  int vw = width_, vh = height_;
  if (static_cast<float>(width_) > static_cast<float>(height_) * kAspect)
    vw = static_cast<int>(std::lround(static_cast<float>(height_) * kAspect));
  else
    vh = static_cast<int>(std::lround(static_cast<float>(width_) / kAspect));
  const int x0 = (width_ - vw) / 2, y0 = (height_ - vh) / 2;
  glViewport(0, 0, width_, height_);
  glDisable(GL_SCISSOR_TEST);
  if (vw != width_ || vh != height_) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glEnable(GL_SCISSOR_TEST);
  glScissor(x0, height_ - y0 - vh, vw, vh);
  glClearColor(list.clear.r, list.clear.g, list.clear.b, list.clear.a);
  glClear(GL_COLOR_BUFFER_BIT);

  const float hh = list.cameraHalfHeight, hw = hh * kAspect;
  if (!(hh > 0) || !std::isfinite(hh)) return;
  sx_ = static_cast<float>(vw) / (2 * hw);
  sy_ = static_cast<float>(vh) / (2 * hh);
  ox_ = static_cast<float>(x0) - (list.cameraCenter.x - hw) * sx_;
  oy_ = static_cast<float>(y0) + (list.cameraCenter.y + hh) * sy_;

  for (const DrawItem& item : list.items) {
    if (!(item.tint.a > 0) || !(item.fill > 0)) continue;
    if (item.kind == DrawKind::Text)
      drawText(item);
    else
      drawItem(item);
  }
  flush();
}

void WebGlRenderer::drawItem(const DrawItem& item) {
  const RgbaImage* image = item.textureId ? textures_.byId(item.textureId) : nullptr;
  if (!image && item.image && !item.image->empty()) image = textures_.byPath(*item.image);
  const unsigned texture = image ? textureOf(*image) : 0;
  const Vec2 p0 = point(item.origin), px = dir(item.axisX), py = dir(item.axisY);

  Style style;
  style.fill = item.fill;
  style.method = item.fillMethod;
  if (texture) {
    style.mode = kPicture;
    style.color = item.tint;
    const Vec2 off = item.uvOffset, tiling = item.uvTiling;
    style.st0 = {off.x + (item.flipX ? tiling.x : 0), off.y};
    style.stU = {item.flipX ? -tiling.x : tiling.x, 0};
    style.stV = {0, tiling.y};
    plainIfWhole(style);
    quad(p0, px, py, style, texture, image->width, image->height);
    return;
  }
  style.color = times(item.shapeColor, item.tint);
  if (item.kind == DrawKind::Particle) {
    style.mode = kDot;
  } else if (item.shape == 1) {
    // Corners of a quarter of the shorter side; none on a quad too thin to have them.
    const float lx = length(px), ly = length(py), r = 0.25f * std::min(lx, ly);
    style.mode = r > 0 ? kRoundRect : kRect;
    if (r > 0) {
      style.ru = r / lx;
      style.rv = r / ly;
    }
  } else {
    style.mode = item.shape == 2 ? kEllipse : kRect;
  }
  quad(p0, px, py, style, 0, 1, 1);
}

// Text items: origin is the line's anchor (its left end, centre or right end by `align`,
// vertically its middle); the axes are one glyph height long, along and across the line.
void WebGlRenderer::drawText(const DrawItem& item) {
  if (!item.text || item.text->empty()) return;
  const Vec2 ex = dir(item.axisX), ey = dir(item.axisY);
  const float size = length(ey);
  // Below a pixel nothing is legible; above a screen height no glyph fits.
  if (!(size >= 1 && size <= 4096)) return;
  const int px = static_cast<int>(std::lround(size));
  const Line* line = lineOf(*item.text, px);
  if (!line || !line->texture) return;
  const RgbaImage& bmp = line->line.bitmap;
  const Vec2 ux = ex * (1 / static_cast<float>(px)), uy = ey * (1 / static_cast<float>(px));
  const float bw = static_cast<float>(bmp.width), bh = static_cast<float>(bmp.height);
  const float anchor = item.align == 0 ? 0 : item.align == 2 ? line->line.advance : line->line.advance / 2;
  Style style;
  style.mode = kPicture;
  style.color = times(item.shapeColor, item.tint);
  plainIfWhole(style);
  quad(point(item.origin) - ux * (anchor + line->line.left) - uy * (bh / 2), ux * bw, uy * bh, style, line->texture,
       bmp.width, bmp.height);
}

// A picture that is shown whole and at most once, with no fill amount, needs none of the
// general rules: its texture coordinates become the hardware's (t from the top).
void WebGlRenderer::plainIfWhole(Style& style) {
  const float s0 = style.st0.x, s1 = s0 + style.stU.x, t0 = style.st0.y, t1 = t0 + style.stV.y;
  const bool inside = std::min(s0, s1) >= 0 && std::max(s0, s1) <= 1 && std::min(t0, t1) >= 0 && std::max(t0, t1) <= 1;
  if (!plainPictures_ || !inside || style.fill < 1) return;
  style.program = 0;
  style.st0.y = 1 - t0;
  style.stV.y = -style.stV.y;
}

void WebGlRenderer::quad(Vec2 p0, Vec2 px, Vec2 py, const Style& style, unsigned texture, int width, int height) {
  // What the software renderer skips: a quad with no area or off at infinity.
  const float det = px.x * py.y - px.y * py.x;
  if (!(std::fabs(det) > 1e-6f) || !std::isfinite(det) || !std::isfinite(p0.x) || !std::isfinite(p0.y)) return;

  if (static_cast<int>(vertices_.size()) >= kMaxQuads * 4) flush();
  Batch* b = batches_.empty() ? nullptr : &batches_.back();
  if (!b || b->program != style.program || (texture && b->texture && b->texture != texture)) {
    const int first = static_cast<int>(vertices_.size() / 4);
    b = &batches_.emplace_back(Batch{.program = style.program, .firstQuad = first});
  }
  if (texture && !b->texture) {
    b->texture = texture;
    b->width = width;
    b->height = height;
  }
  ++b->quads;

  const Color c = style.color;
  for (int corner = 0; corner < 4; ++corner) {
    const float u = static_cast<float>(corner & 1), v = static_cast<float>(corner >> 1);
    const Vec2 p = p0 + px * u + py * v;
    const Vec2 st = style.st0 + style.stU * u + style.stV * v;
    vertices_.push_back(Vertex{p.x, p.y, u, v, st.x, st.y, c.r, c.g, c.b, c.a, style.mode, style.fill, style.method,
                               style.ru, style.rv});
  }
}

void WebGlRenderer::flush() {
  if (vertices_.empty()) return;
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STREAM_DRAW);
  int current = -1;
  for (const Batch& b : batches_) {
    const Program& p = programs_[b.program];
    if (b.program != current) glUseProgram(p.id);
    current = b.program;
    // A run of flat shapes samples nothing, but WebGL wants a texture on the unit all the same.
    glBindTexture(GL_TEXTURE_2D, b.texture ? b.texture : blank_);
    if (b.texture && p.texSizeAt >= 0)
      glUniform2f(p.texSizeAt, static_cast<float>(b.width), static_cast<float>(b.height));
    glDrawElements(GL_TRIANGLES, b.quads * 6, GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(b.firstQuad) * 6 * sizeof(uint16_t)));
  }
  vertices_.clear();
  batches_.clear();
}

RgbaImage WebGlRenderer::readBack() const {
  RgbaImage out(width_, height_);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
  // GL's rows run bottom to top.
  const size_t row = static_cast<size_t>(width_) * 4;
  for (int y = 0; y < height_ / 2; ++y)
    std::swap_ranges(out.at(0, y), out.at(0, y) + row, out.at(0, height_ - 1 - y));
  return out;
}

}  // namespace lr
