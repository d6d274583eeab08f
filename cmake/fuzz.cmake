# The libFuzzer targets of the host build. libFuzzer needs clang; the host
# build uses g++, so each target is one clang++ call of its own, with these
# flags, over the sources it needs. No sanitizer recovers: the first report
# of AddressSanitizer or UndefinedBehaviorSanitizer ends the run as a crash,
# which fails its test.
find_program(CLANGXX NAMES clang++ clang++-14 REQUIRED)
set(FUZZ_FLAGS -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)

# A bounded fuzz run as a test, labelled "fuzz": new inputs go to the corpus
# folder in the build tree, the seed folder is only read. It lasts SECONDS,
# or FUZZ_SECONDS from the environment (make fuzz runs every target longer);
# a run still going a minute after that is stopped and fails. timeout keeps
# the run in ctest's process group (--foreground), so that a stopped test
# stage ends it with ctest.
#   add_fuzz_test(name BINARY path SECONDS n CORPUS folder SEEDS folder)
function(add_fuzz_test name)
  cmake_parse_arguments(RUN "" "BINARY;SECONDS;CORPUS;SEEDS" "" ${ARGN})
  file(MAKE_DIRECTORY ${RUN_CORPUS})
  add_test(NAME ${name}
           COMMAND sh -c "seconds=\${FUZZ_SECONDS:-${RUN_SECONDS}}; exec timeout --foreground \$((seconds + 60)) \"\$@\" -max_total_time=\$seconds"
                   ${name} ${RUN_BINARY} -timeout=10 -rss_limit_mb=1024 -close_fd_mask=1
                   -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/ ${RUN_CORPUS} ${RUN_SEEDS})
  # Reports give every frame's line.
  set_tests_properties(${name} PROPERTIES LABELS fuzz ENVIRONMENT "UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
