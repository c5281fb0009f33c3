include(${CMAKE_CURRENT_LIST_DIR}/Units.cmake)

# Compile options shared by every target of the project.
function(tare_project_options target)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  # The engine, game and tool libraries compile ten files to a unit
  # (cmake/Units.cmake); tests build file by file.
  if(TARE_UNITS AND NOT target MATCHES "^tare_(tests|e2e|bench)$")
    tare_compile_in_units(${target})
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  if(TARE_SANITIZE)
    # Line tables are all a sanitizer report needs, and cost far less to build than full debug info.
    target_compile_options(${target} PUBLIC -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g1)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()

# Every .cpp under a folder, so adding a file needs no edit here.
function(tare_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${out} ${found} PARENT_SCOPE)
endfunction()
