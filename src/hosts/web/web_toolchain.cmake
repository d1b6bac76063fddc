# Set-up of the browser build (Debian's emscripten). Included from the top-level list.
set(LR_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(LR_BUILD_BENCH OFF CACHE BOOL "" FORCE)

# nlohmann-json is header-only: its Debian headers are used through a folder holding only
# them, so no other host header is seen by the browser's compiler.
set(LR_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${LR_WEB_INCLUDE})
if(NOT EXISTS ${LR_WEB_INCLUDE}/nlohmann)
  file(CREATE_LINK /usr/include/nlohmann ${LR_WEB_INCLUDE}/nlohmann SYMBOLIC)
endif()
add_library(lr_web_json INTERFACE)
target_include_directories(lr_web_json SYSTEM INTERFACE ${LR_WEB_INCLUDE})
add_library(nlohmann_json::nlohmann_json ALIAS lr_web_json)

# The toolchain's standard library lacks <coroutine> and floating-point <charconv>: compat/
# supplies them.
include_directories(SYSTEM ${CMAKE_CURRENT_LIST_DIR}/compat)

# Exceptions carry lookup errors to the runtime's dispatch boundary; coroutines hand over
# to each other with tail calls. A routine that starts a fresh copy of itself is not
# recursion, whatever the compiler says.
add_compile_options(-fexceptions -mtail-call -Wno-deprecated-experimental-coroutine -Wno-infinite-recursion)
add_link_options(-fexceptions -mtail-call)
