# The show's one list of content, data/content.list, read for the CMake folders that make, pack or
# embed it, and turned into the header content/ContentList.hpp (target tovnik_content_list) for the
# show and the tools.
#
# tovnik_content_list() sets, in the caller's scope:
#   TOVNIK_SCENES             scene names in data-image order
#   TOVNIK_SCENES_BY_LOAD     scene names in the order the show loads them
#   TOVNIK_TEXTURES           texture names in data-image order
set(TOVNIK_CONTENT_LIST ${PROJECT_SOURCE_DIR}/data/content.list)

function(tovnik_content_list)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TOVNIK_CONTENT_LIST})
  file(STRINGS ${TOVNIK_CONTENT_LIST} lines REGEX "^[^#]")
  set(scenes)
  set(textures)
  set(scene_rows)
  set(texture_rows)
  set(load_orders)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(GET fields 0 kind)
    list(LENGTH fields count)
    if(kind STREQUAL "scene" AND count EQUAL 3)
      list(GET fields 1 name)
      list(GET fields 2 load)
      list(APPEND scenes ${name})
      list(APPEND load_orders ${load})
      string(APPEND scene_rows "    {\"${name}.qiv\", ${load}},\n")
    elseif(kind STREQUAL "texture" AND count EQUAL 4)
      list(GET fields 1 name)
      list(GET fields 2 width)
      list(GET fields 3 height)
      list(APPEND textures ${name})
      string(APPEND texture_rows "    {\"${name}.tga\", ${width}, ${height}},\n")
    else()
      message(FATAL_ERROR "${TOVNIK_CONTENT_LIST}: not a content line: ${line}")
    endif()
  endforeach()

  # The load order: every place from 1 to the number of scenes held by exactly one scene.
  set(by_load)
  list(LENGTH scenes scene_count)
  foreach(place RANGE 1 ${scene_count})
    list(FIND load_orders ${place} index)
    if(index EQUAL -1)
      message(FATAL_ERROR "${TOVNIK_CONTENT_LIST}: no scene loads in place ${place}")
    endif()
    list(GET scenes ${index} name)
    list(APPEND by_load ${name})
  endforeach()

  if(NOT TARGET tovnik_content_list)
    set(header_dir ${PROJECT_BINARY_DIR}/generated)
    file(CONFIGURE OUTPUT ${header_dir}/content/ContentList.hpp @ONLY CONTENT "#pragma once
// Generated from data/content.list at configure time; edit the list, not this file.
// The entries of the data image in the image's order: the scene files with their place in the
// start-up load order (1 first), the textures with their size in pixels.
namespace tovnik::content {

struct SceneEntry {
    const char* file;
    int loadOrder;
};

struct TextureEntry {
    const char* file;
    int width;
    int height;
};

inline constexpr SceneEntry kScenes[] = {
${scene_rows}};

inline constexpr TextureEntry kTextures[] = {
${texture_rows}};

} // namespace tovnik::content
")
    add_library(tovnik_content_list INTERFACE)
    target_include_directories(tovnik_content_list INTERFACE ${header_dir})
  endif()

  set(TOVNIK_SCENES ${scenes} PARENT_SCOPE)
  set(TOVNIK_SCENES_BY_LOAD ${by_load} PARENT_SCOPE)
  set(TOVNIK_TEXTURES ${textures} PARENT_SCOPE)
endfunction()
