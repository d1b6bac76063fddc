# The browser build's executable: laptop-rescue.js and laptop-rescue.wasm, included from
# app/CMakeLists.txt. The page (web/) loads them; scripts/web_package.sh puts both with the
# assets into build/web/dist.
add_executable(laptop-rescue ${CMAKE_SOURCE_DIR}/app/web_main.cpp)
target_link_libraries(laptop-rescue PRIVATE lr_web lr_game)
set_target_properties(laptop-rescue PROPERTIES SUFFIX ".js")
# main runs when the page has put the assets in place (callMain); the page's `LR` object
# answers the host's calls.
target_link_options(laptop-rescue PRIVATE
  -sENVIRONMENT=web
  -sINVOKE_RUN=0
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_lr_web_put_picture,_lr_web_picture_coming,_lr_web_picture_failed,_lr_web_compare,_lr_web_pointer,_lr_web_back,_lr_web_http_done
  -sEXPORTED_RUNTIME_METHODS=FS,callMain,UTF8ToString,stringToUTF8,lengthBytesUTF8
  -sFORCE_FILESYSTEM=1)
