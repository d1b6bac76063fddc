# The browser build's host, included from src/CMakeLists.txt. The browser decodes pictures,
# draws text and makes HTTP requests; the web host supplies those back ends.
file(GLOB_RECURSE LR_WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/hosts/web/*.cpp)
add_library(lr_web STATIC ${LR_WEB_SOURCES})
target_link_libraries(lr_web PUBLIC lr_platform)
