# One QML module per view folder: a static library holding the folder's QML files and the C++ state
# objects beside them. The URI is Tillora.<Folder>; `app` links every module whole.
define_property(GLOBAL PROPERTY TILLORA_QML_MODULES
  BRIEF_DOCS "QML module targets" FULL_DOCS "Static QML module targets linked into app")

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
  qt_add_qml_module(${target}
    URI ${uri}
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${_uri_path}
    VERSION 1.0
    QML_FILES ${_qml}
    SOURCES ${_cpp}
    # For the tools (qmllint): base types from QtQuick, shared types from the core and the screen kit.
    DEPENDENCIES QtQuick Tillora.Core ${_kit}
    ${ARGN})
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
  set_property(GLOBAL APPEND PROPERTY TILLORA_QML_MODULES ${target})
endfunction()
