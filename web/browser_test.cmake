# The browser test in the native build's CTest; included from the top-level list. It runs
# against build/web/dist and is reported as skipped while there is no web build.
find_program(LR_NODE node)
if(LR_NODE)
  add_test(NAME web_browser COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/web_test.sh $<TARGET_FILE:laptop-rescue>)
  set_tests_properties(web_browser PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 RUN_SERIAL TRUE)
endif()
