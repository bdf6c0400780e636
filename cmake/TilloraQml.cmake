# One QML module per view folder: a static library holding the folder's QML files and the C++ state
# objects beside them. The URI is Tillora.<Folder>; `app` links every module whole.
define_property(GLOBAL PROPERTY TILLORA_QML_MODULES
  BRIEF_DOCS "QML module targets" FULL_DOCS "Static QML module targets linked into app")

# `app` links every module whole, so each module's generated type registration object is always in and
# registers the module lazily, on the engine's first import of it (as Tillora.Core does). Qt's static
# plugin per module (a plugin class, its moc and an initializer object, imported by qml_imports.cpp)
# only keeps that object from being dropped: two targets, two moc runs and three compiles per module.
option(TILLORA_QML_PLUGINS "Give every view module Qt's static plugin and import it in the application" OFF)
# Qt's generated object libraries of a module (its qmldir and raw QML resources, the compiled QML
# loader) hold no Q_OBJECT, yet with AUTOMOC on each gets a moc run and an empty moc unit to compile.
option(TILLORA_QML_GENERATED_AUTOMOC "Run AUTOMOC on Qt's generated QML resource and cache targets" OFF)

# The compiled-QML loader of a module (a table of its compiled files, hooked into the engine) is one
# more translation unit that parses Qt's QML headers; a unity batch of the module has them parsed.
option(TILLORA_QML_LOADER_UNITY "Compile a module's compiled-QML loader in one of its unity batches (with TILLORA_UNITY_BUILD)" ON)

# Moves the compiled-QML loader qt_add_qml_module made for `target` into the target's unity batches.
function(tillora_qml_loader_unity target)
  if(NOT TILLORA_QML_LOADER_UNITY OR NOT TILLORA_UNITY_BUILD OR NOT TARGET ${target}_qmlcache)
    return()
  endif()
  get_target_property(_bin ${target} BINARY_DIR)
  set(_loader ${_bin}/.rcc/qmlcache/${target}_qmlcache_loader.cpp)
  get_target_property(_cache_sources ${target}_qmlcache SOURCES)
  if(NOT _loader IN_LIST _cache_sources)
    message(FATAL_ERROR "${target}: Qt's compiled-QML loader is not ${_loader}; set TILLORA_QML_LOADER_UNITY OFF")
  endif()
  # Header-only in this folder: the object library compiles nothing, the target has it generated first.
  set_source_files_properties(${_loader} PROPERTIES HEADER_FILE_ONLY ON)
  set(_wrapper ${_bin}/${target}_unity_qmlcache_loader.cpp)
  file(CONFIGURE OUTPUT ${_wrapper} CONTENT "// Generated: ${target}'s compiled-QML loader, in a unity batch.\n#include \"${_loader}\"\n")
  target_sources(${target} PRIVATE ${_loader} ${_wrapper})
  set_source_files_properties(${_wrapper} PROPERTIES SKIP_AUTOGEN ON)
endfunction()

# Turns AUTOMOC off on the object libraries qt_add_qml_module made for `target` in this folder.
function(tillora_qml_generated_no_automoc target)
  if(TILLORA_QML_GENERATED_AUTOMOC)
    return()
  endif()
  get_property(_targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_t IN LISTS _targets)
    if(_t MATCHES "^${target}_(resources_[0-9]+|qmlcache)$")
      set_target_properties(${_t} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    endif()
  endforeach()
endfunction()

function(tillora_qml_module target uri)
  # Every module sees the screen kit's types (LoadStatus, AppShell, DialogState) in C++, QML and tools.
  set(_kit Tillora.Ui)
  if(target STREQUAL "tillora_ui")
    set(_kit "")
  endif()
  file(GLOB _qml CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.qml)
  file(GLOB _cpp CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  qt_add_library(${target} STATIC)
  string(REPLACE "." "/" _uri_path "${uri}")
  set(_no_plugin NO_PLUGIN)
  if(TILLORA_QML_PLUGINS)
    set(_no_plugin "")
  endif()
  qt_add_qml_module(${target}
    URI ${uri}
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${_uri_path}
    VERSION 1.0
    ${_no_plugin}
    QML_FILES ${_qml}
    SOURCES ${_cpp}
    # For the tools (qmllint): base types from QtQuick, shared types from the core and the screen kit.
    DEPENDENCIES QtQuick Tillora.Core ${_kit}
    ${ARGN})
  tillora_qml_generated_no_automoc(${target})
  tillora_qml_loader_unity(${target})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC tillora_deps)
  if(_kit)
    # The kit's type descriptions only: `app` links every module, the kit included, once and whole.
    target_link_libraries(${target} PRIVATE tillora_ui_types)
    add_dependencies(${target} tillora_ui)
  else()
    get_target_property(_types ${target} INTERFACE_QT_META_TYPES_BUILD_FILE)
    add_library(tillora_ui_types INTERFACE)
    target_sources(tillora_ui_types INTERFACE ${_types})
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${TILLORA_UNITY_BUILD}
                        UNITY_BUILD_BATCH_SIZE ${TILLORA_UNITY_BATCH_SIZE})
  tillora_unity_mocs(${target})
  tillora_use_pch(${target})
  set_property(GLOBAL APPEND PROPERTY TILLORA_QML_MODULES ${target})
endfunction()
