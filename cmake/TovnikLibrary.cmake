# tovnik_library(NAME [FOLDERS dir...] [LINKS target...]): one static library from the sources of a
# subsystem folder (and its sub-folders named in FOLDERS), linking only the libraries it stands on.
# Where a folder does a thing differently per operating system, its posix/ or windows/ sub-folder
# holds the one implementation this build compiles (TOVNIK_PLATFORM). The web build is posix but
# for a posix/ file that has a namesake in the folder's web/ sub-folder: that one replaces it.
if(WIN32)
  set(TOVNIK_PLATFORM windows)
else()
  set(TOVNIK_PLATFORM posix)
endif()

# The sources of one folder: its own and those of its sub-folder for this platform.
function(tovnik_folder_sources out folder)
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  file(GLOB platform_sources CONFIGURE_DEPENDS ${folder}/${TOVNIK_PLATFORM}/*.cpp)
  foreach(source IN LISTS platform_sources)
    get_filename_component(name ${source} NAME)
    if(EMSCRIPTEN AND EXISTS ${folder}/web/${name})
      set(source ${folder}/web/${name})
    endif()
    list(APPEND sources ${source})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

function(tovnik_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS;LINKS")
  set(sources)
  foreach(folder IN ITEMS "." ${arg_FOLDERS})
    tovnik_folder_sources(folder_sources ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
    list(APPEND sources ${folder_sources})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${arg_LINKS})
endfunction()
