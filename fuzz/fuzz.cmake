# The libFuzzer targets (configure with clang and -DWOBBLE_FUZZ=ON; `make fuzz`
# does it in build-fuzz/). The engine and the game are built with coverage
# instrumentation and the address and undefined-behaviour sanitizers; each
# target links libFuzzer's main around one entry of fuzz_entries.cpp.
add_library(wobble_fuzz_entries STATIC ${CMAKE_SOURCE_DIR}/fuzz/fuzz_entries.cpp)
target_compile_options(wobble_fuzz_entries PRIVATE ${WOBBLE_WARNINGS})
target_link_libraries(wobble_fuzz_entries PUBLIC ${WOBBLE_ALL_LIBS})
target_compile_definitions(wobble_fuzz_entries PRIVATE WOBBLE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

foreach(target scene_load scene_play settings finger_script)
  add_executable(fuzz_${target} ${CMAKE_SOURCE_DIR}/fuzz/${target}_fuzzer.cpp)
  target_compile_options(fuzz_${target} PRIVATE ${WOBBLE_WARNINGS})
  target_link_libraries(fuzz_${target} PRIVATE wobble_fuzz_entries)
  target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
endforeach()
