# hr_check_includes(target folder allowed...): before `target` compiles, every file of `folder` is checked to include
# project headers only from the allowed folders (cmake/check_includes.cmake); a wrong include fails the build.
function(hr_check_includes target folder)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.hpp ${PROJECT_SOURCE_DIR}/${folder}/*.cpp
       ${PROJECT_SOURCE_DIR}/${folder}/*.inc)
  string(REPLACE "/" "_" name "${folder}")
  string(REPLACE ";" "," allowed "${ARGN}")
  set(stamp ${CMAKE_BINARY_DIR}/layering/${name}.ok)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DFOLDER=${folder} -DALLOWED=${allowed} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    COMMENT "Checking the includes of ${folder}/" VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()

# hr_library(tiers...): the system's folders from the bottom up, one argument per tier; a tier may hold several
# folders separated by blanks. Every existing folder's *.cpp, sub-folders included, becomes part of the one `hr`
# library. A folder may include from runtime/, from its own tier and from the tiers below it, nothing else.
function(hr_library)
  set(objs)
  set(allowed runtime)
  foreach(tier ${ARGN})
    string(REPLACE " " ";" dirs "${tier}")
    list(APPEND allowed ${dirs})
    foreach(dir ${dirs})
      file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
      if(srcs)
        add_library(hr_${dir} OBJECT ${srcs})
        target_include_directories(hr_${dir} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(hr_${dir} PUBLIC runtime PRIVATE hr_warnings)
        hr_check_includes(hr_${dir} ${dir} ${allowed})
        list(APPEND objs $<TARGET_OBJECTS:hr_${dir}>)
      endif()
    endforeach()
  endforeach()
  add_library(hr STATIC ${objs} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(hr PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(hr PUBLIC runtime)
endfunction()

# rt_piece(name deps...): runtime/<name>/*.cpp becomes the library rt_<name>.
function(rt_piece name)
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/runtime/${name}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY RT_PIECES rt_${name})
  add_library(rt_${name} STATIC ${srcs})
  # A piece includes from itself and from the pieces it builds on, directly or through another piece.
  set(below runtime/${name})
  foreach(dep ${ARGN})
    if(dep MATCHES "^rt_(.*)")
      get_property(dep_below GLOBAL PROPERTY RT_BELOW_${CMAKE_MATCH_1})
      list(APPEND below ${dep_below})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES below)
  set_property(GLOBAL PROPERTY RT_BELOW_${name} ${below})
  hr_check_includes(rt_${name} runtime/${name} ${below})
  target_include_directories(rt_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  # A piece may name pieces whose folders are still empty; link only those that exist.
  foreach(dep ${ARGN})
    if(TARGET ${dep})
      target_link_libraries(rt_${name} PUBLIC ${dep})
    elseif(NOT dep MATCHES "^rt_")
      target_link_libraries(rt_${name} PUBLIC ${dep})
    endif()
  endforeach()
  target_link_libraries(rt_${name} PRIVATE hr_warnings)
endfunction()

# hr_test(name libs...): tests/<name>/*.cpp and its sub-folders' (the name may hold slashes) become one GoogleTest binary.
function(hr_test name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${name}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" exe "test_${name}")
  add_executable(${exe} ${srcs})
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  foreach(dep ${ARGN})
    if(TARGET ${dep})
      target_link_libraries(${exe} PRIVATE ${dep})
    endif()
  endforeach()
  # The system's test programs reset the system's state after each test, the runtime's only the runtime's.
  if(hr IN_LIST ARGN)
    target_link_libraries(${exe} PRIVATE test_main_system)
  else()
    target_link_libraries(${exe} PRIVATE test_main_runtime)
  endif()
  target_link_libraries(${exe} PRIVATE test_support GTest::gtest GTest::gmock hr_warnings)
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_precompile_headers(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/pch.hpp)
  # Not position-independent: a sanitizer binary's millions of relative relocations are then made by the linker
  # once, not by the loader at every start.
  target_link_options(${exe} PRIVATE -no-pie)
  # CTest spreads each binary over the cores in shards of about ten tests (GoogleTest's own sharding): one CTest
  # entry per test would start a sanitizer binary for every test, and the start alone (loading and relocating a
  # binary of several hundred megabytes) costs more than most tests.
  set(count 0)
  foreach(src ${srcs})
    file(STRINGS ${src} found REGEX "^(TEST|TEST_F|TEST_P)\\(")
    list(LENGTH found n)
    math(EXPR count "${count} + ${n}")
  endforeach()
  math(EXPR shards "(${count} + 9) / 10")
  if(shards LESS 1)
    set(shards 1)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    set(test_name "${name}/${i}")
    add_test(NAME ${test_name} COMMAND ${exe} --gtest_brief=1)
    set_tests_properties(${test_name} PROPERTIES TIMEOUT 600 LABELS "${name}"
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()
