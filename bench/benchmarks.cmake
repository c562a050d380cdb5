# The benchmark programs and the libraries each links.
quelmora_add_bench(bench_backup LIBS quelmora_app)
quelmora_add_bench(bench_library LIBS quelmora_library SQLite::SQLite3)
quelmora_add_bench(bench_render LIBS quelmora_render)
quelmora_add_bench(bench_search LIBS quelmora_search quelmora_clip quelmora_library)
quelmora_add_bench(bench_tree_folder LIBS quelmora_library)
if(QUELMORA_BUILD_UI)
  quelmora_add_bench(bench_app LIBS quelmora_ui Qt6::Test)
  quelmora_add_bench(bench_commands LIBS quelmora_ui Qt6::Test)
  quelmora_add_bench(bench_clip LIBS quelmora_ui Qt6::Test)
  quelmora_add_bench(bench_find LIBS quelmora_ui Qt6::Test)
  quelmora_add_bench(bench_page_export LIBS quelmora_ui Qt6::Test)
endif()

# Start-up to a window mapped by the window manager, whole process, under X (scripts/bench-startup runs it).
if(QUELMORA_BUILD_UI)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
  add_executable(startup_mapped startup_mapped.cpp)
  target_link_libraries(startup_mapped PRIVATE PkgConfig::XCB)
  add_executable(program_probe program_probe.cpp)
  target_link_libraries(program_probe PRIVATE PkgConfig::XCB)
endif()

# Libraries to measure on: the plain one of 100,000 nodes, and libraries of real shape (scripts/bench --program).
add_executable(big_library big_library.cpp)
target_link_libraries(big_library PRIVATE quelmora_app)
if(QUELMORA_BUILD_TESTS)
  add_test(NAME big_library_shape
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/big-library-test $<TARGET_FILE:big_library>
                   $<TARGET_FILE:quelmora-cli>)
endif()
