# The editor benchmark's driver, built with the tests (it runs the programs through the
# end-to-end harness), and its quick pass: one operation, wenx-fw and one other editor when one
# is installed.  The pass checks that the report is made and every screen is right; it asserts
# no timing.  bench/run builds a release tree and runs the whole benchmark.
add_executable(editor_bench ${CMAKE_SOURCE_DIR}/bench/editor_bench.cpp
               ${CMAKE_SOURCE_DIR}/bench/bench_table.cpp ${CMAKE_SOURCE_DIR}/bench/bench_screen.cpp)
target_link_libraries(editor_bench PRIVATE wenx_e2e_harness)
target_compile_definitions(editor_bench PRIVATE WENX_BENCH_KEYS="${CMAKE_SOURCE_DIR}/bench/keys.tsv"
                           WENX_VERSION="${PROJECT_VERSION}")
add_test(NAME editor_bench_quick
         COMMAND editor_bench --quick --out ${CMAKE_CURRENT_BINARY_DIR}/editor_bench_quick)
set_tests_properties(editor_bench_quick PROPERTIES TIMEOUT 120)
