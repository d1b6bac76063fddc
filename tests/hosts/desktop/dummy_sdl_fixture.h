// A desktop host in process, on SDL's window-less video driver and its dummy sound device,
// with its data folder in a fresh temporary folder. Tests push SDL events into the queue as
// the system would deliver them.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <SDL.h>

#include "hosts/desktop/desktop_host.h"
#include "hosts/native/freetype_glyphs.h"
#include "hosts/native/png_io.h"
#include "platform/render/software_renderer.h"
#include "platform/render/texture_store.h"
#include "support/temp_dir.h"

namespace lr::test {

class DummySdlFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_DATA_HOME", data_.path("data").c_str(), 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
  }
  void TearDown() override {
    host_.reset();
    SDL_Quit();
  }
  void openHost() {
    std::string why;
    host_ = DesktopHost::open(renderer_, data_.path("audio"), why);
    ASSERT_TRUE(host_) << why;
  }

  TempDir data_;
  TextureStore textures_{readPng};
  SoftwareRenderer renderer_{textures_, {.glyphs = openFreetypeGlyphs}};
  std::unique_ptr<DesktopHost> host_;
};

}  // namespace lr::test
