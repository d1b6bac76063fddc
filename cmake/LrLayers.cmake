# A layer of the source tree as a static library of its own, with an include root that holds
# only its own folders.
#
#   lr_layer(<target> FOLDERS <folder under src/>... SOURCES <file under src/>...)
#
# The include root is a folder of the build tree with one link per folder
# (build/include/lr_platform/platform -> src/platform), so `#include "platform/..."` works as
# before, and a target sees the headers of exactly the layers it links: an include that crosses
# a layer the wrong way does not compile. Sources are listed one by one: a new file is added to
# its layer's list, and the layer check (scripts/check_layers.py) reports one that is in none.
function(lr_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 L "" "" "FOLDERS;SOURCES")
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  foreach(folder ${L_FOLDERS})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${root}/${folder})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  list(TRANSFORM L_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/src/)
  add_library(${target} STATIC ${L_SOURCES})
  target_include_directories(${target} PUBLIC ${root})
endfunction()
