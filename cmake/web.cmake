# The web page (read by CMakeLists.txt on the web build, after the engine and
# the game; cmake/web_toolchain.cmake set the compiler up): app/web_main.cpp
# linked into wobble.html (from web/shell.html), wobble.js, wobble.wasm and
# wobble.data (data/ and assets/ packed for the page's file system), with the
# page's manifest and icons copied beside them.

# What the page downloads besides the code: the level data and the drawing
# assets, without the scripts and notes that make them.
file(GLOB_RECURSE WOBBLE_WEB_DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/* ${CMAKE_SOURCE_DIR}/assets/*)
set(WOBBLE_WEB_SHELL ${CMAKE_SOURCE_DIR}/web/shell.html)

add_executable(wobble ${CMAKE_SOURCE_DIR}/app/web_main.cpp ${CMAKE_SOURCE_DIR}/app/command_line.cpp
                      ${CMAKE_SOURCE_DIR}/app/game_start.cpp)
set_target_properties(wobble PROPERTIES SUFFIX ".html")
target_compile_options(wobble PRIVATE ${WOBBLE_WARNINGS})
target_link_libraries(wobble PRIVATE ${WOBBLE_ALL_LIBS})
target_link_options(wobble PRIVATE
  "SHELL:-s USE_WEBGL2=1"
  "SHELL:-s MIN_WEBGL_VERSION=2"
  "SHELL:-s MAX_WEBGL_VERSION=2"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s INITIAL_MEMORY=33554432"
  "SHELL:-s ENVIRONMENT=web"
  # The page is small and readable as it is; Debian's emscripten cannot run
  # its HTML minifier (it hands the tool a list for an argument).
  "SHELL:-s MINIFY_HTML=0"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString']"
  "SHELL:-s EXPORTED_FUNCTIONS=['_main','_malloc','_free','_wobble_state','_wobble_platform_page_event','_wobble_web_audio_render']"
  "SHELL:--shell-file ${WOBBLE_WEB_SHELL}"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--exclude-file *.py"
  "SHELL:--exclude-file *.md"
  "SHELL:--exclude-file *.sh")
set_property(TARGET wobble APPEND PROPERTY LINK_DEPENDS ${WOBBLE_WEB_SHELL} ${WOBBLE_WEB_DATA_FILES})

# The page's companions: the web manifest and the home-screen icons.
file(GLOB WOBBLE_WEB_STATIC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/static/*)
set(WOBBLE_WEB_STATIC_OUT "")
foreach(f ${WOBBLE_WEB_STATIC})
  get_filename_component(name ${f} NAME)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${CMAKE_BINARY_DIR}/${name}
    DEPENDS ${f} VERBATIM)
  list(APPEND WOBBLE_WEB_STATIC_OUT ${CMAKE_BINARY_DIR}/${name})
endforeach()
add_custom_target(wobble_page_files ALL DEPENDS ${WOBBLE_WEB_STATIC_OUT})
