# The web page (read by CMakeLists.txt on the web build, after the engine and
# the game; cmake/web_toolchain.cmake set the compiler up). Into the build's
# folder go:
#   wobble.js, wobble.wasm            the game, for every browser with WebGL 2
#   wobble-simd.js, wobble-simd.wasm  the same game with the soft-body solver's
#                                     lanes in wasm SIMD, for browsers that have it
#   wobble.data, wobble-data.js       data/ and assets/ packed for the page's
#                                     file system, and their loader (both builds share them)
#   wobble.html, sw.js                the page, which picks a build by feature
#                                     detection, and its offline worker, both named
#                                     by the build's content hash (web/make_page.mjs)
#   wobble.webmanifest, icon-*.png    what adding the page to a home screen needs

# What the page downloads besides the code: the level data and the drawing
# assets, without the scripts and notes that make them. The font's atlas is
# baked into the code, so the face itself stays behind, and so do the test
# scenes that no level list names.
file(GLOB_RECURSE WOBBLE_WEB_DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/* ${CMAKE_SOURCE_DIR}/assets/*)
set(WOBBLE_WEB_DATA ${CMAKE_BINARY_DIR}/wobble.data)
set(WOBBLE_WEB_DATA_JS ${CMAKE_BINARY_DIR}/wobble-data.js)
add_custom_command(OUTPUT ${WOBBLE_WEB_DATA} ${WOBBLE_WEB_DATA_JS}
  COMMAND ${WOBBLE_EM_ENV} python3 ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py ${WOBBLE_WEB_DATA}
          --preload ${CMAKE_SOURCE_DIR}/data@/data ${CMAKE_SOURCE_DIR}/assets@/assets
          --exclude "*.py" "*.md" "*.sh" "*.ttf" "*/data/scenes/tests/*"
          --js-output=${WOBBLE_WEB_DATA_JS} --no-node
  DEPENDS ${WOBBLE_WEB_DATA_FILES}
  COMMENT "Packing the page's data"
  VERBATIM)
add_custom_target(wobble_web_data DEPENDS ${WOBBLE_WEB_DATA} ${WOBBLE_WEB_DATA_JS})

set(WOBBLE_WEB_SOURCES ${CMAKE_SOURCE_DIR}/app/web_main.cpp ${CMAKE_SOURCE_DIR}/app/command_line.cpp
                       ${CMAKE_SOURCE_DIR}/app/game_start.cpp)
set(WOBBLE_WEB_LINK_OPTIONS
  "SHELL:-s USE_WEBGL2=1"
  "SHELL:-s MIN_WEBGL_VERSION=2"
  "SHELL:-s MAX_WEBGL_VERSION=2"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s INITIAL_MEMORY=33554432"
  "SHELL:-s ENVIRONMENT=web"
  # The data comes in through its own loader (wobble-data.js).
  "SHELL:-s FORCE_FILESYSTEM=1"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString']"
  "SHELL:-s EXPORTED_FUNCTIONS=['_main','_malloc','_free','_wobble_state','_wobble_platform_page_event','_wobble_web_audio_render']")

# The game: the same objects in both builds; the SIMD one adds the solver's
# wasm SIMD lanes, which take the place of the scalar path (softbody_kernels.cpp).
add_executable(wobble ${WOBBLE_WEB_SOURCES})
add_executable(wobble-simd ${WOBBLE_WEB_SOURCES} ${CMAKE_SOURCE_DIR}/engine/softbody/softbody_lanes_wasm.cpp)
set_source_files_properties(${CMAKE_SOURCE_DIR}/engine/softbody/softbody_lanes_wasm.cpp PROPERTIES
                            COMPILE_OPTIONS "-msimd128;-ffp-contract=off")
foreach(target wobble wobble-simd)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_compile_options(${target} PRIVATE ${WOBBLE_WARNINGS})
  target_link_libraries(${target} PRIVATE ${WOBBLE_ALL_LIBS})
  target_link_options(${target} PRIVATE ${WOBBLE_WEB_LINK_OPTIONS})
endforeach()
target_link_options(wobble-simd PRIVATE -msimd128)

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

# The page and its worker, last: both carry the content hash of everything
# above, and the worker the digest of each file it keeps.
find_program(WOBBLE_NODE NAMES node nodejs REQUIRED)
set(WOBBLE_WEB_PAGE_TOOL ${CMAKE_SOURCE_DIR}/web/make_page.mjs)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/wobble.html ${CMAKE_BINARY_DIR}/sw.js
  COMMAND ${WOBBLE_NODE} ${WOBBLE_WEB_PAGE_TOOL} ${CMAKE_BINARY_DIR}
  DEPENDS ${WOBBLE_WEB_PAGE_TOOL} ${CMAKE_SOURCE_DIR}/web/shell.html ${CMAKE_SOURCE_DIR}/web/sw.js
          ${WOBBLE_WEB_DATA} ${WOBBLE_WEB_DATA_JS} ${WOBBLE_WEB_STATIC_OUT} wobble wobble-simd
  COMMENT "Writing the page and its offline worker"
  VERBATIM)
add_custom_target(wobble_page ALL DEPENDS ${CMAKE_BINARY_DIR}/wobble.html ${CMAKE_BINARY_DIR}/sw.js)
