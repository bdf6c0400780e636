# AUTOMOC compiles the moc code of a target's headers in a translation unit of its own
# (<target>_autogen/mocs_compilation.cpp), which parses every header of the target once more. With unity
# builds a small wrapper includes that file in the target's last unity batch instead, where the headers
# are already parsed; the generated file itself is then not compiled on its own.
option(TILLORA_UNITY_MOCS "Compile a target's moc code in one of its unity batches (with TILLORA_UNITY_BUILD)" ON)

function(tillora_unity_mocs target)
  if(NOT TILLORA_UNITY_MOCS OR NOT TILLORA_UNITY_BUILD)
    return()
  endif()
  get_target_property(_autogen_dir ${target} AUTOGEN_BUILD_DIR)
  if(NOT _autogen_dir)
    get_target_property(_bin ${target} BINARY_DIR)
    set(_autogen_dir ${_bin}/${target}_autogen)
  endif()
  set(_mocs ${_autogen_dir}/mocs_compilation.cpp)
  # Set before AUTOMOC adds the file at generate time, which keeps the properties it finds.
  set_source_files_properties(${_mocs} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  get_target_property(_bin ${target} BINARY_DIR)
  set(_wrapper ${_bin}/${target}_unity_mocs.cpp)
  file(CONFIGURE OUTPUT ${_wrapper} CONTENT "// Generated: the moc code of ${target}'s headers, in a unity batch.\n#include \"${_mocs}\"\n")
  target_sources(${target} PRIVATE ${_wrapper})
  set_source_files_properties(${_wrapper} TARGET_DIRECTORY ${target} PROPERTIES SKIP_AUTOGEN ON)
endfunction()
