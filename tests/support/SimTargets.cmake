# The simulated devices (support/Sim*) and the stand-in player, without GoogleTest or the
# test main, so tools outside the tests (and the benchmarks, in a tree without tests) can
# put them on the simulated buses and under the windows too.
file(GLOB sim_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/Sim*.cpp ${CMAKE_CURRENT_LIST_DIR}/Sim*.h)
add_library(bl_simtargets STATIC ${sim_sources})
target_include_directories(bl_simtargets PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(bl_simtargets PUBLIC bl_platform)
bl_warnings(bl_simtargets)
add_library(bl_playerstandin STATIC ${CMAKE_CURRENT_LIST_DIR}/PlayerStandIn.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerStandIn.h)
target_include_directories(bl_playerstandin PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(bl_playerstandin PUBLIC bl_editor)
bl_warnings(bl_playerstandin)
