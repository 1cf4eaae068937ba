# Version blocks made by the build. zv_embed_version_info(<target> [DESCRIPTION <file>]) generates the
# block of the description (by default packaging/zivevide.version, the program's own) and links it into
# <target>'s version section. Call it in the folder that defines <target>.
add_executable(zv_make_version_block ${CMAKE_CURRENT_LIST_DIR}/MakeVersionBlock.cpp)
target_link_libraries(zv_make_version_block PRIVATE zv_version_writer)

function(zv_embed_version_info target)
  cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
  if(NOT ARG_DESCRIPTION)
    set(ARG_DESCRIPTION ${PROJECT_SOURCE_DIR}/packaging/zivevide.version)
  endif()
  get_filename_component(description "${ARG_DESCRIPTION}" ABSOLUTE)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_block.cpp)
  add_custom_command(
    OUTPUT ${source}
    COMMAND zv_make_version_block ${description} ${source}
    DEPENDS zv_make_version_block ${description}
    COMMENT "Version block of ${target} from ${description}"
    VERBATIM)
  target_sources(${target} PRIVATE ${source})
endfunction()
