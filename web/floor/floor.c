// The floor for the browser build's start-up figures: the least an emscripten page with WebGL
// does before its first frame. It makes a context on the canvas and clears it every frame;
// the page's script notes when the first frame was drawn, as the game's page does.
#include <GLES2/gl2.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

static int drawn = 0;

static void frame(void) {
  glClearColor(0.55f, 0.78f, 0.93f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  if (!drawn++) EM_ASM({ window.LR.stats.firstFrameMs = performance.now(); });
}

int main(void) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.alpha = EM_FALSE;
  attrs.antialias = EM_FALSE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context("#game", &attrs);
  if (ctx <= 0) return 1;
  emscripten_webgl_make_context_current(ctx);
  emscripten_set_main_loop(frame, 0, 0);
  return 0;
}
