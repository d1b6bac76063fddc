# Helpers of the asset build (assets/CMakeLists.txt).

find_program(LR_RSVG_CONVERT rsvg-convert)
if(NOT LR_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found: the pictures are rendered with it. "
                      "Install the Debian package librsvg2-bin (make deps does).")
endif()

# A symbolic link `link` -> `target`, replaced when it points elsewhere.
function(lr_link_into target link)
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} current)
    if(current STREQUAL target)
      return()
    endif()
    file(REMOVE ${link})
  elseif(EXISTS ${link})
    message(FATAL_ERROR "${link} exists and is not a link; remove it so it can link to ${target}")
  endif()
  file(CREATE_LINK ${target} ${link} SYMBOLIC)
endfunction()

# One render command per SVG under `src_dir` to the PNG of the same relative path under
# `out_dir`, at zoom 0.5 (drawings are made at twice the design size). The list of PNGs
# goes to `out_var`. New drawings re-run the configure step (CONFIGURE_DEPENDS); PNGs
# whose drawing is gone are deleted here so they do not linger in the asset folder.
function(lr_render_art out_var src_dir out_dir)
  file(GLOB_RECURSE svgs CONFIGURE_DEPENDS RELATIVE ${src_dir} ${src_dir}/*.svg)
  get_filename_component(out_name ${out_dir} NAME)
  set(pngs "")
  foreach(rel IN LISTS svgs)
    string(REGEX REPLACE "\\.svg$" ".png" png_rel "${rel}")
    set(png ${out_dir}/${png_rel})
    get_filename_component(png_dir ${png} DIRECTORY)
    # Rendered to a temporary name first: a failed render leaves no PNG that looks up to date.
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${png_dir}
      COMMAND ${LR_RSVG_CONVERT} --zoom 0.5 --format png --output ${png}.part ${src_dir}/${rel}
      COMMAND ${CMAKE_COMMAND} -E rename ${png}.part ${png}
      DEPENDS ${src_dir}/${rel}
      COMMENT "Rendering ${out_name}/${png_rel}"
      VERBATIM)
    list(APPEND pngs ${png})
  endforeach()

  file(GLOB_RECURSE built LIST_DIRECTORIES false ${out_dir}/*.png)
  foreach(png IN LISTS built)
    if(NOT png IN_LIST pngs)
      file(REMOVE ${png})
    endif()
  endforeach()
  set(${out_var} ${pngs} PARENT_SCOPE)
endfunction()

# One copy command per file under `src_dir` matching `pattern` (a glob such as "*.txt") to
# the same relative path under `out_dir`; the list of copies goes to `out_var`.
function(lr_copy_files out_var src_dir out_dir pattern)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${src_dir} ${src_dir}/${pattern})
  set(copies "")
  foreach(rel IN LISTS files)
    add_custom_command(OUTPUT ${out_dir}/${rel}
      COMMAND ${CMAKE_COMMAND} -E copy ${src_dir}/${rel} ${out_dir}/${rel}
      DEPENDS ${src_dir}/${rel}
      VERBATIM)
    list(APPEND copies ${out_dir}/${rel})
  endforeach()
  set(${out_var} ${copies} PARENT_SCOPE)
endfunction()

# One render of `svg` to `png` with the rsvg-convert options that follow.
function(lr_render_icon png svg comment)
  get_filename_component(dir ${png} DIRECTORY)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${LR_RSVG_CONVERT} ${ARGN} --format png --output ${png}.part ${svg}
    COMMAND ${CMAKE_COMMAND} -E rename ${png}.part ${png}
    DEPENDS ${svg}
    COMMENT "${comment}"
    VERBATIM)
endfunction()

# The page's app icons from one square drawing, into `out_dir`: app_icon_<size>.png for each
# size, and app_icon_maskable_512.png with the whole drawing inside the middle 80 % on
# `ground` (the part a phone's round or squircle mask never cuts). The list goes to `out_var`.
function(lr_render_app_icons out_var svg out_dir ground)
  set(pngs "")
  foreach(size 192 512)
    lr_render_icon(${out_dir}/app_icon_${size}.png ${svg} "Rendering the ${size} px app icon"
                   --width ${size} --height ${size})
    list(APPEND pngs ${out_dir}/app_icon_${size}.png)
  endforeach()
  lr_render_icon(${out_dir}/app_icon_maskable_512.png ${svg} "Rendering the maskable app icon"
                 --width 410 --height 410 --page-width 512 --page-height 512 --left 51 --top 51
                 --background-color ${ground})
  list(APPEND pngs ${out_dir}/app_icon_maskable_512.png)
  set(${out_var} ${pngs} PARENT_SCOPE)
endfunction()
