# zev_glob_sources(<var> <dir>): every C/C++ source below <dir>, re-globbed when files come and go.
function(zev_glob_sources var dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  set(${var} ${found} PARENT_SCOPE)
endfunction()
