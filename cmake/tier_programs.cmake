# dostext_tiers_here(VARIABLE): the tiers of tiers/tier_list.inc that are
# built for this processor (CMAKE_SYSTEM_PROCESSOR), in the list's order.
# Every tier but scalar has its primitives in tiers/NAME.h.
set(DOSTEXT_TIER_LIST ${CMAKE_CURRENT_LIST_DIR}/../tiers/tier_list.inc)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DOSTEXT_TIER_LIST})
function(dostext_tiers_here variable)
  set(processor ${CMAKE_SYSTEM_PROCESSOR})
  if(processor MATCHES "^(AMD64|amd64)$")
    set(processor x86_64)
  elseif(processor MATCHES "^(arm64|ARM64)$")
    set(processor aarch64)
  endif()
  file(STRINGS ${DOSTEXT_TIER_LIST} lines REGEX "^TIERS_TIER\\(")
  set(tiers)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^TIERS_TIER\\(([a-z0-9_]+), *([a-z0-9_]+),")
      message(FATAL_ERROR "tiers/tier_list.inc: not a tier's line: ${line}")
    endif()
    if(NOT CMAKE_MATCH_1 STREQUAL "scalar" AND NOT EXISTS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tiers/${CMAKE_MATCH_1}.h)
      message(FATAL_ERROR "tiers/tier_list.inc: the tier ${CMAKE_MATCH_1} has no primitives, tiers/${CMAKE_MATCH_1}.h")
    endif()
    if(CMAKE_MATCH_2 STREQUAL "any" OR CMAKE_MATCH_2 STREQUAL processor)
      list(APPEND tiers ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${variable} ${tiers} PARENT_SCOPE)
endfunction()

# dostext_tier_programs(PROGRAM CORE core HEADER header MAIN source SOURCES source...
#                       [LIBRARIES library...] [INCLUDES folder...] [DEPENDS target...])
# For bench/ only, not built by default (target PROGRAM_bench_programs): the
# program once per instruction-set tier, its core (the library CORE, of
# SOURCES, whose namespace is CORE too) compiled with DOSTEXT_FIXED_TIER
# naming the tier, as BUILD/bench/PROGRAM_TIER; and BUILD/bench/PROGRAM_tiers
# (bench/tiers.cpp), which prints the tier the core chooses on this
# processor and the tiers it has, as HEADER declares them. LIBRARIES are the
# core's own, INCLUDES and DEPENDS the program's. A program is made for every
# tier of this processor: one whose core has no kernel of that tier runs the
# widest it has instead, and PROGRAM_tiers does not list it, so the bench
# leaves it out.
function(dostext_tier_programs program)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "CORE;HEADER;MAIN" "SOURCES;LIBRARIES;INCLUDES;DEPENDS")
  dostext_tiers_here(tiers)
  add_custom_target(${program}_bench_programs)
  foreach(tier IN LISTS tiers)
    set(core ${arg_CORE}_${tier})
    add_library(${core} STATIC EXCLUDE_FROM_ALL ${arg_SOURCES})
    target_include_directories(${core} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${core} PUBLIC ${arg_LIBRARIES})
    target_compile_definitions(${core} PRIVATE DOSTEXT_FIXED_TIER=${tier})
    add_executable(${program}_${tier} EXCLUDE_FROM_ALL ${arg_MAIN})
    target_include_directories(${program}_${tier} PRIVATE ${arg_INCLUDES})
    target_link_libraries(${program}_${tier} PRIVATE ${core} platform)
    if(arg_DEPENDS)
      add_dependencies(${program}_${tier} ${arg_DEPENDS})
    endif()
    set_target_properties(${program}_${tier} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
    add_dependencies(${program}_bench_programs ${program}_${tier})
  endforeach()
  add_executable(${program}_tiers EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/tiers.cpp)
  target_compile_definitions(${program}_tiers PRIVATE TIERS_CORE=${arg_CORE} TIERS_HEADER="${arg_HEADER}")
  target_link_libraries(${program}_tiers PRIVATE ${arg_CORE})
  set_target_properties(${program}_tiers PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
  add_dependencies(${program}_bench_programs ${program}_tiers)
endfunction()
