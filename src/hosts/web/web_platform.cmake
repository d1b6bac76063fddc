# The browser build's runtime and host, included from src/CMakeLists.txt. The files that
# need native libraries are left out: the browser decodes pictures, draws text and makes
# HTTP requests, and the web host supplies those pieces.
set(LR_NATIVE_ONLY_SOURCES
  platform/render/png_io.cpp platform/render/freetype_glyphs.cpp
  platform/net/curl_http.cpp platform/net/image_decode.cpp)
foreach(f ${LR_NATIVE_ONLY_SOURCES})
  list(REMOVE_ITEM LR_PLATFORM_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${f})
endforeach()
add_library(lr_platform STATIC ${LR_PLATFORM_SOURCES})
target_include_directories(lr_platform PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(lr_platform PUBLIC nlohmann_json::nlohmann_json)
target_compile_definitions(lr_platform PUBLIC LR_ASSETS_DIR="/assets")

file(GLOB_RECURSE LR_WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/hosts/web/*.cpp)
list(REMOVE_ITEM LR_WEB_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/hosts/web/web_main.cpp)  # the executable's
add_library(lr_web STATIC ${LR_WEB_SOURCES})
target_link_libraries(lr_web PUBLIC lr_platform)
