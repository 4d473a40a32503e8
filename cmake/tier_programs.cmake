# dostext_tier_programs(PROGRAM CORE core HEADER header MAIN source SOURCES source...
#                       [LIBRARIES library...] [INCLUDES folder...] [DEPENDS target...]
#                       [WITHOUT tier...])
# For bench/ only, not built by default (target PROGRAM_bench_programs): the
# program once per instruction-set tier, its core (the library CORE, of
# SOURCES, whose namespace is CORE too) compiled with DOSTEXT_FIXED_TIER
# naming the tier, as BUILD/bench/PROGRAM_TIER; and BUILD/bench/PROGRAM_tiers
# (bench/tiers.cpp), which prints the tier the core chooses on this
# processor and the tiers it has, as HEADER declares them. LIBRARIES are the
# core's own, INCLUDES and DEPENDS the program's; WITHOUT names the tiers of
# the processor that the core leaves out of its kernel list.
function(dostext_tier_programs program)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "CORE;HEADER;MAIN" "SOURCES;LIBRARIES;INCLUDES;DEPENDS;WITHOUT")
  set(tiers scalar)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    list(APPEND tiers sse2 avx2 avx512)
  elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
    list(APPEND tiers neon)
  endif()
  if(arg_WITHOUT)
    list(REMOVE_ITEM tiers ${arg_WITHOUT})
  endif()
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
