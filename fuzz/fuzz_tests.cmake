# Short runs of the fuzz targets as tests (label fuzz): each target of build/fuzz for
# LR_FUZZ_TEST_SECONDS over a copy of its corpus. The fuzz build is a separate clang build
# (`make fuzz`, or `make test`, which builds it first); without it the tests are skipped.
set(LR_FUZZ_TEST_SECONDS 60 CACHE STRING "Seconds each fuzz target runs in the tests")
set(LR_FUZZ_BUILD_DIR "${CMAKE_SOURCE_DIR}/build/fuzz" CACHE PATH "Build folder of the fuzz preset")

file(GLOB LR_FUZZ_TARGET_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
foreach(src ${LR_FUZZ_TARGET_SOURCES})
  get_filename_component(target ${src} NAME_WE)
  add_test(NAME fuzz_${target}
           COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/fuzz_run.sh ${target} ${LR_FUZZ_TEST_SECONDS} ${LR_FUZZ_BUILD_DIR})
  # The time limit leaves room for loading the corpus and for a loaded machine.
  set_tests_properties(fuzz_${target} PROPERTIES LABELS fuzz SKIP_RETURN_CODE 77
                       TIMEOUT 240)
endforeach()
