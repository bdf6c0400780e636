# qmllint over every QML module, one ctest each (qmllint_<module>, label unit): a warning fails it.
# The modules' own qmldir and type descriptions under <build>/qml resolve our imports, the Qt install's
# QML folder the toolkit's.
find_program(TILLORA_QMLLINT qmllint
  HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" /usr/lib/qt6/bin
  NO_DEFAULT_PATH)
if(NOT TILLORA_QMLLINT)
  message(WARNING "qmllint not found: the QML modules are not linted")
  return()
endif()

get_property(_lint_modules GLOBAL PROPERTY TILLORA_QML_MODULES)
foreach(_lint_module IN LISTS _lint_modules)
  get_target_property(_lint_dir ${_lint_module} SOURCE_DIR)
  file(GLOB _lint_files CONFIGURE_DEPENDS "${_lint_dir}/*.qml")
  if(NOT _lint_files)
    continue()
  endif()
  add_test(NAME qmllint_${_lint_module}
    COMMAND ${TILLORA_QMLLINT} --bare
      -I ${CMAKE_BINARY_DIR}/qml -I "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_QML}"
      ${_lint_files})
  set_tests_properties(qmllint_${_lint_module} PROPERTIES LABELS unit TIMEOUT 120)
endforeach()
