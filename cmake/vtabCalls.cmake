# Writes qvVtabCalls.h from the table entry lists: one macro per built entry,
# so that code written like an extension calls "Name(...)" and reaches
# entry n of the table through the module's own table pointer.
# Inputs: DEF_DIR (the vtab/*.def folder), OUT (the header to write), TABLES
# (the table names, separated by commas).
string(REPLACE "," ";" TABLES "${TABLES}")
set(text "/* Generated from the table entry lists at build time; do not edit. */\n")
string(APPEND text "#ifndef QV_VTAB_CALLS_H\n#define QV_VTAB_CALLS_H\n#include \"qvVtab.h\"\n")
foreach(table IN LISTS TABLES)
  file(STRINGS "${DEF_DIR}/${table}.def" lines REGEX "^QV_(FN|VAR)\\(")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^QV_(FN|VAR)\\(([0-9]+), ([A-Za-z_0-9]+)\\).*" "\\3" name "${line}")
    string(APPEND text "#define ${name} (*${table}Ptr->V_${name})\n")
  endforeach()
endforeach()
string(APPEND text "#endif\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
