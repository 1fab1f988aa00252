# Fails when a source file under SOURCE_DIR includes a header of a folder
# that its own folder may not use.
#
#   cmake -DSOURCE_DIR=<src> "-DRULES=base: console:base ... main.cc:run,base" \
#         -DHOST=host,terminal -P <this file>
#
# Each rule is "<folder>:<folders it may use, comma separated>"; a file at
# the top of SOURCE_DIR is ruled by its own name. A folder always uses
# itself, and a test file (name_test.cc) may use the test support headers
# (support/...) too. A file or folder without a rule is an error as well.
#
# Only the folders of HOST (comma separated) may include an
# operating-system header: a system
# header named like a C header (<unistd.h>) or inside a folder
# (<sys/stat.h>); the C++ library's own headers (<string>, <cerrno>) are no
# such header. A test file may include any header: it may test by means of
# the host that it runs on.
cmake_minimum_required(VERSION 3.25)

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "no source folder ${SOURCE_DIR}")
endif()
separate_arguments(rules UNIX_COMMAND "${RULES}")
string(REPLACE "," ";" hosts "${HOST}")
string(REPLACE "," ", " hostWords "${HOST}")
set(known)
foreach(rule ${rules})
  string(REPLACE ":" ";" parts "${rule}")
  list(GET parts 0 owner)
  list(LENGTH parts count)
  set(uses "")
  if(count GREATER 1)
    list(GET parts 1 uses)
    string(REPLACE "," ";" uses "${uses}")
  endif()
  set("allowed_${owner}" "${uses}")
  list(APPEND known "${owner}")
endforeach()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.cc" "${SOURCE_DIR}/*.h"
     "${SOURCE_DIR}/*.c" "${SOURCE_DIR}/*.in")
list(SORT files)
set(problems 0)
foreach(file ${files})
  string(FIND "${file}" "/" slash)
  if(slash EQUAL -1)
    set(owner "${file}")
  else()
    string(SUBSTRING "${file}" 0 ${slash} owner)
  endif()
  if(NOT owner IN_LIST known)
    message(NOTICE "${file}: no rule says what ${owner} may use")
    math(EXPR problems "${problems} + 1")
    continue()
  endif()
  set(may "${allowed_${owner}}")
  if(NOT slash EQUAL -1)
    list(APPEND may "${owner}")
  endif()
  if(file MATCHES "_test\\.cc$")
    list(APPEND may support)
  endif()
  if(NOT owner IN_LIST hosts AND NOT file MATCHES "_test\\.cc$")
    file(STRINGS "${SOURCE_DIR}/${file}" systemIncludes
         REGEX "^[ \t]*#[ \t]*include[ \t]*<[^>]*(\\.h|/)[^>]*>")
    foreach(line ${systemIncludes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*(<[^>]*>).*$" "\\1" header "${line}")
      message(NOTICE "${file} includes ${header}; only ${hostWords} may include an "
                     "operating-system header")
      math(EXPR problems "${problems} + 1")
    endforeach()
  endif()
  file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
    string(FIND "${header}" "/" headerSlash)
    if(headerSlash EQUAL -1)
      set(folder "(no folder)")
    else()
      string(SUBSTRING "${header}" 0 ${headerSlash} folder)
    endif()
    if(NOT folder IN_LIST may)
      set(list "${allowed_${owner}}")
      if(list STREQUAL "")
        set(list "nothing")
      endif()
      string(REPLACE ";" ", " list "${list}")
      message(NOTICE "${file} includes ${header}; ${owner} may use only ${list}")
      math(EXPR problems "${problems} + 1")
    endif()
  endforeach()
endforeach()

list(LENGTH files checked)
if(checked EQUAL 0)
  message(FATAL_ERROR "no source files under ${SOURCE_DIR}")
endif()
if(problems GREATER 0)
  message(FATAL_ERROR "${problems} include(s) cross a forbidden edge")
endif()
message(STATUS "${checked} files: every include stays on an allowed edge")
