# How a Perl extension module of this system is built: a MODULE library named
# after the module's last word, placed where Perl's DynaLoader looks for it,
# exporting its boot function and nothing else, linked against no other
# deliverable (Perl itself resolves the Perl symbols at load time).

set(QV_GENERATED_INCLUDE ${CMAKE_BINARY_DIR}/include)
# The table names come from the one list of tables, QV_VTABS in qvVtab.h.
file(STRINGS ${CMAKE_SOURCE_DIR}/include/qvVtab.h QV_VTAB_LIST REGEX "X\\([A-Za-z]+Vtab, [0-9]+")
string(REGEX MATCHALL "X\\([A-Za-z]+Vtab," QV_VTAB_TABLES "${QV_VTAB_LIST}")
string(REGEX REPLACE "X\\(([A-Za-z]+Vtab)," "\\1" QV_VTAB_TABLES "${QV_VTAB_TABLES}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/include/qvVtab.h)
string(REPLACE ";" "," QV_VTAB_TABLE_ARG "${QV_VTAB_TABLES}")
file(GLOB QV_VTAB_DEFS ${CMAKE_SOURCE_DIR}/include/vtab/*.def)
add_custom_command(
  OUTPUT ${QV_GENERATED_INCLUDE}/qvVtabCalls.h
  COMMAND ${CMAKE_COMMAND} -DDEF_DIR=${CMAKE_SOURCE_DIR}/include/vtab
          -DOUT=${QV_GENERATED_INCLUDE}/qvVtabCalls.h -DTABLES=${QV_VTAB_TABLE_ARG}
          -P ${CMAKE_SOURCE_DIR}/cmake/vtabCalls.cmake
  DEPENDS ${QV_VTAB_DEFS} ${CMAKE_SOURCE_DIR}/include/qvVtab.h ${CMAKE_SOURCE_DIR}/cmake/vtabCalls.cmake
  COMMENT "Generating the table call-through macros")
add_custom_target(qv_vtab_calls DEPENDS ${QV_GENERATED_INCLUDE}/qvVtabCalls.h)

# Shared settings of every module and of the core's own units.
add_library(qv_module_base INTERFACE)
target_include_directories(qv_module_base INTERFACE ${CMAKE_SOURCE_DIR}/include ${QV_GENERATED_INCLUDE})
target_compile_definitions(qv_module_base INTERFACE QV_VERSION="${QV_VERSION}")
target_link_libraries(qv_module_base INTERFACE qv_perl)

# qv_perl_module(target PERLNAME Qv::Name DIR <output dir> SOURCES ...)
# The output file is <DIR>/<last word>.so and exports only boot_<Qv__Name>.
function(qv_perl_module target)
  cmake_parse_arguments(M "" "PERLNAME;DIR" "SOURCES" ${ARGN})
  string(REPLACE "::" "__" boot "boot_${M_PERLNAME}")
  string(REGEX REPLACE ".*::" "" leaf "${M_PERLNAME}")
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
  file(WRITE ${script} "{ global: ${boot}; local: *; };\n")
  add_library(${target} MODULE ${M_SOURCES})
  add_dependencies(${target} qv_vtab_calls)
  target_link_libraries(${target} PRIVATE qv_module_base)
  target_link_options(${target} PRIVATE -Wl,--version-script=${script})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${leaf}
                        LIBRARY_OUTPUT_DIRECTORY ${M_DIR} LINK_DEPENDS ${script})
endfunction()

# qv_add_extension(Module [CLASSIC] SOURCES ...): the extension Qv::<Module> from
# ext/<Module>/, built with the shared extension start-up; CLASSIC widgets also
# get their own copy of the classic widget skeleton.
function(qv_add_extension module)
  cmake_parse_arguments(E "CLASSIC" "" "SOURCES" ${ARGN})
  if(E_CLASSIC)
    list(APPEND E_SOURCES ${CMAKE_SOURCE_DIR}/ext/classicWidget.cpp ${CMAKE_SOURCE_DIR}/ext/classicNumbers.cpp)
  endif()
  qv_perl_module(qv_ext_${module} PERLNAME Qv::${module} DIR ${QV_BLIB_ARCH}/${module}
                 SOURCES ${E_SOURCES} ${CMAKE_SOURCE_DIR}/ext/extBoot.cpp
                         ${CMAKE_SOURCE_DIR}/binding/qvModuleBoot.cpp)
  target_include_directories(qv_ext_${module} PRIVATE ${CMAKE_SOURCE_DIR}/binding ${CMAKE_SOURCE_DIR}/ext)
  target_compile_definitions(qv_ext_${module} PRIVATE QV_EXT_MODULE=${module})
endfunction()
