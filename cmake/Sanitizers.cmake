# Builds with the run-time checkers that catch what the tests alone would miss.
#
# LORVO_SANITIZE: everything built here (library, program, tests) under AddressSanitizer and
# UndefinedBehaviorSanitizer; the first report ends the process with a failure.
# LORVO_FUZZ (clang only): the library with libFuzzer's coverage and the fuzz targets in tests/fuzz.
option(LORVO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(LORVO_FUZZ "Build the libFuzzer targets in tests/fuzz (needs clang)" OFF)

set(LORVO_SANITIZERS address,undefined)

if(LORVO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "LORVO_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,${LORVO_SANITIZERS})
    add_link_options(-fsanitize=${LORVO_SANITIZERS})
elseif(LORVO_SANITIZE)
    add_compile_options(-fsanitize=${LORVO_SANITIZERS})
    add_link_options(-fsanitize=${LORVO_SANITIZERS})
endif()

if(LORVO_FUZZ OR LORVO_SANITIZE)
    # Readable stacks, and no going on after the first report.
    add_compile_options(-fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fno-sanitize-recover=all)
endif()

if(LORVO_SANITIZE)
    # ctest reads this before running anything, so every test, the end-to-end scripts' program
    # included, runs with these settings however ctest is started.
    set(LORVO_SANITIZER_ENVIRONMENT "${CMAKE_BINARY_DIR}/SanitizerEnvironment.cmake")
    # AddressSanitizer's reports go to files in sanitizer-reports/, named after the program: an
    # end-to-end test keeps no output of the program it drives. UndefinedBehaviorSanitizer, as GCC
    # builds it, writes to standard error whatever it is told. A report ends the process with a failure.
    # Qt is built without frame pointers: only the slow unwinder gives the stack of an allocation
    # that the leak suppressions are matched against. Ten frames reach them, at a third less time.
    set(reports "log_path=${CMAKE_BINARY_DIR}/sanitizer-reports/report:log_exe_name=1")
    file(WRITE "${LORVO_SANITIZER_ENVIRONMENT}"
        "file(MAKE_DIRECTORY \"${CMAKE_BINARY_DIR}/sanitizer-reports\")\n"
        "set(ENV{ASAN_OPTIONS} \"halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:fast_unwind_on_malloc=0:malloc_context_size=10:${reports}\")\n"
        "set(ENV{UBSAN_OPTIONS} \"halt_on_error=1:print_stacktrace=1\")\n"
        "set(ENV{LSAN_OPTIONS} \"suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0\")\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${LORVO_SANITIZER_ENVIRONMENT}")
endif()
