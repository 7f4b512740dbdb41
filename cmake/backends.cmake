# The display backends: the SDL window (engine_sdl) and the GL renderer with
# its EGL offscreen context (engine_gl). Only the `wobble` program links them
# (through WOBBLE_BACKEND_LIBS); the render benchmark and the display tests,
# which draw offscreen through EGL, link engine_gl. Everything else stays
# headless.

find_package(SDL2 QUIET)
find_package(OpenGL QUIET COMPONENTS OpenGL EGL)

set(WOBBLE_BACKEND_LIBS "")
set(WOBBLE_HAVE_GL OFF)

if(OpenGL_OpenGL_FOUND AND OpenGL_EGL_FOUND)
  set(WOBBLE_HAVE_GL ON)
  file(GLOB WOBBLE_GL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/render/gl/*.cpp)
  add_library(engine_gl STATIC ${WOBBLE_GL_SOURCES})
  target_include_directories(engine_gl PUBLIC ${CMAKE_SOURCE_DIR})
  target_include_directories(engine_gl SYSTEM PRIVATE $<TARGET_PROPERTY:engine,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_options(engine_gl PRIVATE ${WOBBLE_WARNINGS})
  target_link_libraries(engine_gl PUBLIC OpenGL::OpenGL OpenGL::EGL nlohmann_json::nlohmann_json)
  target_compile_definitions(engine_gl PUBLIC WOBBLE_HAS_GL=1)
endif()

if(SDL2_FOUND AND WOBBLE_HAVE_GL)
  file(GLOB WOBBLE_SDL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/platform/sdl/*.cpp)
  add_library(engine_sdl STATIC ${WOBBLE_SDL_SOURCES})
  target_include_directories(engine_sdl PUBLIC ${CMAKE_SOURCE_DIR})
  target_include_directories(engine_sdl SYSTEM PRIVATE $<TARGET_PROPERTY:engine,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_options(engine_sdl PRIVATE ${WOBBLE_WARNINGS})
  if(TARGET SDL2::SDL2)
    target_link_libraries(engine_sdl PUBLIC SDL2::SDL2)
  else()
    target_include_directories(engine_sdl SYSTEM PRIVATE ${SDL2_INCLUDE_DIRS})
    target_link_libraries(engine_sdl PUBLIC ${SDL2_LIBRARIES})
  endif()
  target_link_libraries(engine_sdl PUBLIC nlohmann_json::nlohmann_json)

  add_library(wobble_backends INTERFACE)
  target_link_libraries(wobble_backends INTERFACE engine_sdl engine_gl)
  target_compile_definitions(wobble_backends INTERFACE WOBBLE_HAS_DISPLAY=1)
  set(WOBBLE_BACKEND_LIBS wobble_backends)
elseif(WOBBLE_HAVE_GL)
  # Offscreen drawing only (screenshots), no window.
  add_library(wobble_backends INTERFACE)
  target_link_libraries(wobble_backends INTERFACE engine_gl)
  set(WOBBLE_BACKEND_LIBS wobble_backends)
endif()

# The editor's panels: Dear ImGui (Debian's libimgui-dev) with its SDL and
# OpenGL 3 backends, on the desktop with a window only (engine_editor_ui).
find_path(WOBBLE_IMGUI_INCLUDE_DIR imgui.h PATH_SUFFIXES imgui)
find_library(WOBBLE_IMGUI_LIBRARY imgui)
# Debian's Dear ImGui packs its fonts with the system's stb (libstb).
find_library(WOBBLE_STB_LIBRARY stb)
if(SDL2_FOUND AND WOBBLE_HAVE_GL AND WOBBLE_IMGUI_INCLUDE_DIR AND WOBBLE_IMGUI_LIBRARY AND WOBBLE_STB_LIBRARY)
  file(GLOB WOBBLE_EDITOR_UI_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/editor/imgui/*.cpp)
  add_library(engine_editor_ui STATIC ${WOBBLE_EDITOR_UI_SOURCES})
  target_include_directories(engine_editor_ui PUBLIC ${CMAKE_SOURCE_DIR})
  target_include_directories(engine_editor_ui SYSTEM PRIVATE ${WOBBLE_IMGUI_INCLUDE_DIR}
                             $<TARGET_PROPERTY:engine,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_options(engine_editor_ui PRIVATE ${WOBBLE_WARNINGS})
  target_link_libraries(engine_editor_ui PUBLIC ${WOBBLE_IMGUI_LIBRARY} ${WOBBLE_STB_LIBRARY} engine_sdl ${CMAKE_DL_LIBS})
  target_link_libraries(wobble_backends INTERFACE engine_editor_ui)
  target_compile_definitions(wobble_backends INTERFACE WOBBLE_HAS_IMGUI=1)
else()
  message(STATUS "editor panels off: Dear ImGui (libimgui-dev), SDL2 or OpenGL missing")
endif()

# The targets below are made after this file is read: hook them up at the end
# of the configure step.
function(wobble_attach_gl_targets)
  if(NOT WOBBLE_HAVE_GL)
    return()
  endif()
  if(TARGET wobble_bench)
    target_link_libraries(wobble_bench PRIVATE engine_gl)
    target_compile_definitions(wobble_bench PRIVATE WOBBLE_ASSET_DIR="${CMAKE_SOURCE_DIR}/assets")
  endif()
  if(WOBBLE_TESTS AND TARGET GTest::gtest)
    file(GLOB_RECURSE WOBBLE_DISPLAY_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/display/*.cpp)
    if(WOBBLE_DISPLAY_TESTS)
      add_executable(wobble_display_tests ${WOBBLE_DISPLAY_TESTS} ${CMAKE_SOURCE_DIR}/tests/support/test_support.cpp)
      target_compile_options(wobble_display_tests PRIVATE ${WOBBLE_WARNINGS})
      target_link_libraries(wobble_display_tests PRIVATE ${WOBBLE_ALL_LIBS} engine_gl GTest::gtest GTest::gtest_main Threads::Threads)
      target_compile_definitions(wobble_display_tests PRIVATE WOBBLE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                              WOBBLE_BINARY="$<TARGET_FILE:wobble>"
                                                              WOBBLE_SCREENS_DIR="${CMAKE_BINARY_DIR}/screens")
      add_dependencies(wobble_display_tests wobble)
      target_sources(wobble_display_tests PRIVATE ${WOBBLE_LEVEL_SHEET_SOURCES})
      if(TARGET wobble_editor_demo)
        # The editor's demo runs as its own program: it makes its own GL context.
        add_dependencies(wobble_display_tests wobble_editor_demo)
        target_compile_definitions(wobble_display_tests PRIVATE WOBBLE_EDITOR_DEMO="$<TARGET_FILE:wobble_editor_demo>")
      endif()
      include(GoogleTest)
      # Mesa's software driver keeps some allocations of its own until exit;
      # the leak checker is told about those (and only those) for these tests.
      # The driver's libraries are opened at run time with thread-local data;
      # the sanitizer's own tracking of that data reads a bogus block on this
      # glibc and crashes the leak checker at exit, so that tracking is left off here
      # (the leak check itself still runs).
      if(WOBBLE_SANITIZE)
        target_compile_definitions(wobble_display_tests PRIVATE WOBBLE_SANITIZED=1)
      endif()
      # The drawn-frame checks that play whole levels carry the label
      # "levels", like the level suites of wobble_tests; the rest are "unit".
      set(WOBBLE_DISPLAY_LEVEL_SUITES "EveryLevel*/JellyInSight*")
      set(WOBBLE_DISPLAY_ENV "LSAN_OPTIONS=intercept_tls_get_addr=0:suppressions=${CMAKE_SOURCE_DIR}/tests/display/lsan.supp:print_suppressions=0")
      gtest_discover_tests(wobble_display_tests DISCOVERY_TIMEOUT 60 TEST_FILTER "${WOBBLE_DISPLAY_LEVEL_SUITES}"
        PROPERTIES TIMEOUT 300 LABELS levels ENVIRONMENT "${WOBBLE_DISPLAY_ENV}")
      gtest_discover_tests(wobble_display_tests DISCOVERY_TIMEOUT 60 TEST_FILTER "-${WOBBLE_DISPLAY_LEVEL_SUITES}"
        PROPERTIES TIMEOUT 300 LABELS unit ENVIRONMENT "${WOBBLE_DISPLAY_ENV}")
    endif()
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL wobble_attach_gl_targets)
