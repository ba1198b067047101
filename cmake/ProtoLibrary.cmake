# zev_add_proto_library(<target> PROTO_DIR <dir> [IMPORT_DIRS <dir>...] [LINK <target>...])
# Compiles every .proto file of PROTO_DIR with protoc for the lite runtime into a static library.
# The generated code lives in the build tree only. A descriptor set of the schema files
# (<target>.desc, imports included) is written beside it for tests that check the schema.
function(zev_add_proto_library target)
  cmake_parse_arguments(ARG "" "PROTO_DIR" "IMPORT_DIRS;LINK" ${ARGN})
  file(GLOB protos CONFIGURE_DEPENDS ${ARG_PROTO_DIR}/*.proto)
  # Generated headers mirror their schema folder below the gen root, so they are included by their
  # full path (e.g. "sources/gameAPI/protocol/proto/common.pb.h").
  file(RELATIVE_PATH rel_dir ${CMAKE_SOURCE_DIR} ${ARG_PROTO_DIR})
  set(out_dir ${CMAKE_BINARY_DIR}/gen/${rel_dir})
  file(MAKE_DIRECTORY ${out_dir})
  set(include_args -I${ARG_PROTO_DIR})
  foreach(dir ${ARG_IMPORT_DIRS})
    list(APPEND include_args -I${dir})
  endforeach()
  set(sources)
  set(headers)
  foreach(proto ${protos})
    get_filename_component(name ${proto} NAME_WE)
    list(APPEND sources ${out_dir}/${name}.pb.cc)
    list(APPEND headers ${out_dir}/${name}.pb.h)
  endforeach()
  set(desc ${CMAKE_CURRENT_BINARY_DIR}/${target}.desc)
  add_custom_command(
    OUTPUT ${sources} ${headers} ${desc}
    COMMAND ${PROTOC_EXECUTABLE} ${include_args} --cpp_out=${out_dir}
            --descriptor_set_out=${desc} --include_imports ${protos}
    DEPENDS ${protos}
    COMMENT "Compiling schema files of ${target}"
    VERBATIM)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/gen)
  target_link_libraries(${target} PUBLIC PkgConfig::PROTOBUF_LITE ${ARG_LINK})
  # The generated code is large and trusted: every build but Release (the benchmarks) compiles it without
  # optimisation or debug information to keep build times short; it stays sanitised.
  target_compile_options(${target} PRIVATE -w "$<$<NOT:$<CONFIG:Release>>:-O0;-g0>")
  set_target_properties(${target} PROPERTIES ZEV_DESCRIPTOR_SET ${desc})
endfunction()
