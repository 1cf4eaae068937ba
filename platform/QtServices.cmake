# Window-side services on Qt: the converter between 8-bit store text and QString, the tray icon, the
# single-copy guard, the end of the session, the printer, the save dialog, the clipboard, the window
# messages, the window placement and the window font's conversions.
add_library(zv_platform_qt STATIC
  ${CMAKE_CURRENT_LIST_DIR}/QtText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtTrayIcon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LocalSocketInstance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SignalSessionEnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModulePrinter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtSaveDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtClipboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtWindowMessages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtWindowPlacement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtFont.cpp)
target_include_directories(zv_platform_qt PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(zv_platform_qt PUBLIC zv_platform_core zv_platform_messages zv_platform_registry Qt6::Widgets
                      ${CMAKE_DL_LIBS})
set_target_properties(zv_platform_qt PROPERTIES AUTOMOC ON)

# The printer on Qt PrintSupport. The tests link it; the program loads it as a module at its first print,
# so that a start never loads the printing libraries. The module lies in lib/zivevide beside bin/, in the
# build tree as where it is installed.
find_package(Qt6 REQUIRED COMPONENTS PrintSupport)
add_library(zv_platform_print STATIC ${CMAKE_CURRENT_LIST_DIR}/QtPrinter.cpp)
target_include_directories(zv_platform_print PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(zv_platform_print PUBLIC zv_base Qt6::Widgets Qt6::PrintSupport)
set_target_properties(zv_platform_print PROPERTIES POSITION_INDEPENDENT_CODE ON)
add_library(zivevide-print MODULE ${CMAKE_CURRENT_LIST_DIR}/PrintModule.cpp)
target_link_libraries(zivevide-print PRIVATE zv_platform_print)
set_target_properties(zivevide-print PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/zivevide)
