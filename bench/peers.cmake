# Side-by-side peers for the benchmarks only: Bullet's soft bodies
# (libbullet-dev). Linked into wobble_bench and nothing else.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(WOBBLE_BULLET QUIET IMPORTED_TARGET bullet)
endif()
if(WOBBLE_BULLET_FOUND)
  target_link_libraries(wobble_bench PRIVATE PkgConfig::WOBBLE_BULLET)
  target_compile_definitions(wobble_bench PRIVATE WOBBLE_HAVE_BULLET=1)
else()
  message(STATUS "Bullet not found: the soft-body benchmark runs without its peer")
endif()
