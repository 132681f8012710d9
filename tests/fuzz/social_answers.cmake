# The social network's answers under libFuzzer. libFuzzer comes with clang,
# whatever compiles the rest, so clang builds this one program directly from
# the few sources it needs. `make test` runs it briefly over the seeds; a
# longer run: build/fuzz_social_answers -max_total_time=600 build/fuzz/social_answers \
#   tests/fuzz/social_answers_seeds -dict=tests/fuzz/social_answers.dict
find_program(VELUNORA_CLANGXX NAMES clang++ clang++-14)
if(NOT VELUNORA_CLANGXX)
  message(WARNING "clang++ not found: the social answers' fuzz test is left out (scripts/setup installs clang)")
elseif(NOT VELUNORA_SANITIZE)
  set(social_fuzz ${CMAKE_BINARY_DIR}/fuzz_social_answers)
  set(social_fuzz_sources
    ${CMAKE_SOURCE_DIR}/tests/fuzz/social_answers_fuzz.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/desktop/late/social/social_answers.cpp
    ${CMAKE_SOURCE_DIR}/src/platform/json.cpp)
  add_custom_command(OUTPUT ${social_fuzz}
    COMMAND ${VELUNORA_CLANGXX} -std=c++20 -g -O1 -fno-omit-frame-pointer
      -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
      -I${CMAKE_SOURCE_DIR}/src ${social_fuzz_sources} -o ${social_fuzz} -MD -MF ${social_fuzz}.d
    DEPENDS ${social_fuzz_sources}
    DEPFILE ${social_fuzz}.d
    COMMENT "Building the social answers' fuzz target with clang")
  add_custom_target(velunora_fuzz_social_answers ALL DEPENDS ${social_fuzz})
  # What it finds goes into the build's corpus; the seeds in the tree stay as they are.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz/social_answers)
  add_test(NAME fuzz_social_answers
    COMMAND ${social_fuzz} -max_total_time=15 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
      -dict=${CMAKE_SOURCE_DIR}/tests/fuzz/social_answers.dict
      ${CMAKE_BINARY_DIR}/fuzz/social_answers ${CMAKE_SOURCE_DIR}/tests/fuzz/social_answers_seeds)
  set_tests_properties(fuzz_social_answers PROPERTIES LABELS fuzz TIMEOUT 120)
endif()
