# The data folder's fonts come from Debian's font packages (fonts-dejavu-core, fonts-droid-fallback): each is
# linked into data/fonts under the file name the game loads, when the configuration runs.
set(ZEV_DATA_FONTS_DIR ${CMAKE_SOURCE_DIR}/data/fonts)
set(ZEV_DATA_FONTS
  "Arial-Bold.ttf|dejavu/DejaVuSans-Bold.ttf"
  "default.ttf|dejavu/DejaVuSans.ttf"
  "Bender.otf|dejavu/DejaVuSansCondensed-Bold.ttf"
  "japan.ttf|droid/DroidSansFallbackFull.ttf"
  "chinese.ttf|droid/DroidSansFallbackFull.ttf"
  "korean.otf|droid/DroidSansFallbackFull.ttf")

file(MAKE_DIRECTORY ${ZEV_DATA_FONTS_DIR})
foreach(entry IN LISTS ZEV_DATA_FONTS)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 target_name)
  list(GET parts 1 package_file)
  get_filename_component(package_name ${package_file} NAME)
  unset(font_file CACHE)
  find_file(font_file ${package_name} PATHS /usr/share/fonts/truetype PATH_SUFFIXES dejavu droid NO_DEFAULT_PATH)
  if(NOT font_file)
    message(FATAL_ERROR "Font ${package_file} not found: run scripts/install-deps.sh")
  endif()
  file(CREATE_LINK ${font_file} ${ZEV_DATA_FONTS_DIR}/${target_name} SYMBOLIC COPY_ON_ERROR)
endforeach()
unset(font_file CACHE)
