# gcc 12 at -O2/-O3 reports overlaps and overflows inside libstdc++'s own inlines that cannot
# happen (gcc bugs 105329 and 105651 for std::string's insert and operator+, 107852 and 106199
# for std::vector's insert of an initializer list). Each entry silences one such warning in the
# one file where it shows, for gcc 12 only; everywhere else it stays an error.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR NOT CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   OR NOT CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  return()
endif()

function(qw_gcc12_false_positive target file)
  if(NOT TARGET ${target})
    return()
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
  set(options)
  foreach(w ${ARGN})
    list(APPEND options -Wno-${w})
  endforeach()
  set_property(SOURCE ${dir}/${file} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS ${options})
endfunction()

# std::string operator+ and insert (105651).
qw_gcc12_false_positive(qw_rc qw_rc.cpp restrict)
qw_gcc12_false_positive(assetgen_core desc.cpp restrict)
qw_gcc12_false_positive(platform_kernel_tests paths_test.cpp restrict)
qw_gcc12_false_positive(scene_tests scene_test.cpp restrict)
qw_gcc12_false_positive(shell_tests dialog_test.cpp restrict)
qw_gcc12_false_positive(authoring_core qs_compiler.cpp restrict)
# std::vector insert of a braced list or of a range after a sized construction (107852, 106199).
qw_gcc12_false_positive(assetgen_core sound.cpp stringop-overflow)
qw_gcc12_false_positive(converter_e2e converter_e2e_test.cpp restrict array-bounds stringop-overflow stringop-overread)
qw_gcc12_false_positive(media_tests image_test.cpp array-bounds stringop-overread)
qw_gcc12_false_positive(media_tests card_test.cpp array-bounds stringop-overread)
