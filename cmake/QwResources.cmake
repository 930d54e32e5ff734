# qw_add_resources(target rcfile): compile the resources of `rcfile` into `target`.
# Windows: windres compiles the .rc as one of the target's sources.
# Linux: tools/rc turns it into C++ data that registers itself with the platform layer.
if(WIN32)
  enable_language(RC)
endif()

function(qw_add_resources target rcfile)
  get_filename_component(rc_abs ${rcfile} ABSOLUTE)
  if(WIN32)
    target_sources(${target} PRIVATE ${rc_abs})
    # Our .rc files are UTF-8 like every other source.
    set_source_files_properties(${rc_abs} PROPERTIES COMPILE_OPTIONS "--codepage=65001")
    return()
  endif()
  get_filename_component(rc_name ${rcfile} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${rc_name}_rc.cpp)
  get_filename_component(rc_dir ${rc_abs} DIRECTORY)
  add_custom_command(
    OUTPUT ${out}
    COMMAND qw_rc ${rc_abs} -o ${out} -I ${rc_dir} --depfile ${out}.d
    DEPENDS qw_rc ${rc_abs}
    DEPFILE ${out}.d
    COMMENT "Compiling resources ${rcfile}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_link_libraries(${target} PRIVATE qw_core)
endfunction()
