# Precompiled headers for the window code and the test programs, whose files each parse
# Qt Widgets (and GoogleTest) again; the work libraries gain nothing from one. A header
# is reused only where the compile flags match, so an executable that reuses one is
# built without -fPIE (Qt's -fPIC applies to it anyway).

set(BL_PCH_STANDARD
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
  <filesystem> <fstream> <functional> <map> <memory> <mutex> <optional> <sstream> <string>
  <string_view> <thread> <utility> <vector>)
set(BL_PCH_QT_WIDGETS
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDir> <QFile> <QImage>
  <QLabel> <QLineEdit> <QMenu> <QPainter> <QPushButton> <QSlider> <QSpinBox> <QString>
  <QTimer> <QToolBar> <QVBoxLayout> <QWidget>)
set(BL_PCH_TESTING <gtest/gtest.h> <gmock/gmock.h> <QTest>)

# bl_precompile(TARGET SET...): TARGET compiles the named header sets (STANDARD,
# QT_WIDGETS, TESTING) as its precompiled header.
function(bl_precompile target)
  if(NOT BL_PCH)
    return()
  endif()
  set(headers)
  foreach(kind ${ARGN})
    list(APPEND headers ${BL_PCH_${kind}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# bl_reuse_precompiled(TARGET FROM): TARGET uses FROM's precompiled header.
function(bl_reuse_precompiled target from)
  if(NOT BL_PCH)
    return()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${from})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  endif()
endfunction()
