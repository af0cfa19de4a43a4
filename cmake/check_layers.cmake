# cmake -DROOT=<source dir> -P check_layers.cmake: fails when an include runs up the layers.
# The programs call common/ only; common/ is built on pc/; pc/ knows nothing above it; host/
# drives pc/ from outside and never knows which program runs; nothing but tests includes the
# tests' helpers. Tests, benchmarks, fuzzers and the testing/ folders are exempt: they look at a
# layer from outside.
set(rules
  "pc:common/|host/|firead/|plots/|tests/"
  "common:host/|firead/|plots/|tests/"
  "firead:pc/|host/|plots/|tests/"
  "plots:pc/|host/|firead/|tests/"
  "host:firead/|plots/|tests/")

set(wrong "")
foreach(rule ${rules})
  string(REPLACE ":" ";" parts "${rule}")
  list(GET parts 0 layer)
  list(GET parts 1 forbidden)
  file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/${layer}/*.cpp" "${ROOT}/${layer}/*.hpp")
  foreach(source ${sources})
    if(source MATCHES "(_test|_bench|_fuzz)\\.cpp$|/testing/|/test_[a-z_]+\\.cpp$")
      continue()
    endif()
    file(STRINGS "${ROOT}/${source}" includes REGEX "^#include \"(${forbidden})")
    foreach(include ${includes})
      string(APPEND wrong "\n  ${source}: ${include}")
    endforeach()
  endforeach()
endforeach()

if(wrong)
  message(FATAL_ERROR "includes that run up the layers:${wrong}")
endif()
