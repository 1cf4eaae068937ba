# Window-side stand-ins on Qt: the one converter between 8-bit store text and QString.
add_library(zv_platform_qt STATIC ${CMAKE_CURRENT_LIST_DIR}/QtText.cpp)
target_include_directories(zv_platform_qt PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(zv_platform_qt PUBLIC zv_platform_core Qt6::Core)
