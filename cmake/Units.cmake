# The engine, game and tool libraries compile ten files to a unit (CMake's
# batched compilation): their files share most of their headers, so a clean build
# takes about half the time it takes file by file. Inside a unit a file sees
# what the files before it declared, so a constant or helper of a file's
# anonymous namespace needs a name no other file of its library uses, or a
# place in `namespace TARE_UNIT_ID`, which CMake names anew for each file.
# Such a unit could also hide a missing include: `make test` compiles each
# file by itself, syntax only (scripts/syntax_check).
function(tare_compile_in_units target)
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ON
    UNITY_BUILD_MODE BATCH
    UNITY_BUILD_BATCH_SIZE 10
    UNITY_BUILD_UNIQUE_ID TARE_UNIT_ID)
  # Inside a unit a .cpp is no longer the main file, so g++ would flag its
  # own classes that hold types of its anonymous namespace.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
