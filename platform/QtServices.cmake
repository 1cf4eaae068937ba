# Window-side services on Qt: the converter between 8-bit store text and QString, the tray icon, the
# single-copy guard, the end of the session, the printer, the save dialog, the clipboard, the window
# messages, the window placement and the window font's conversions.
find_package(Qt6 REQUIRED COMPONENTS PrintSupport)
add_library(zv_platform_qt STATIC
  ${CMAKE_CURRENT_LIST_DIR}/QtText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtTrayIcon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LocalSocketInstance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SignalSessionEnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtPrinter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtSaveDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtClipboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtWindowMessages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtWindowPlacement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QtFont.cpp)
target_include_directories(zv_platform_qt PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(zv_platform_qt PUBLIC zv_platform_core zv_platform_messages zv_platform_registry Qt6::Widgets Qt6::PrintSupport)
set_target_properties(zv_platform_qt PROPERTIES AUTOMOC ON)
