# Checks that the Windows program file's version record (gyrodesk/res/gyrodesk.rc) says what the
# program's own record (VersionInfo.cpp) says: every string, the file and product versions and
# the string block's language. The copyright sign is UTF-8 in the C++ source and Windows-1252
# in the resource script.
file(READ ${CPP} cpp)
file(READ ${RC} rc)

string(REGEX MATCHALL "\\{\"[A-Za-z]+\", \"[^\"]*\"\\}" pairs "${cpp}")
if(NOT pairs)
  message(FATAL_ERROR "no version strings found in ${CPP}")
endif()
foreach(pair IN LISTS pairs)
  string(REGEX REPLACE "\\{\"([A-Za-z]+)\", \"([^\"]*)\"\\}" "\\1" key "${pair}")
  string(REGEX REPLACE "\\{\"([A-Za-z]+)\", \"([^\"]*)\"\\}" "\\2" value "${pair}")
  string(REPLACE "\\xC2\\xA9" "\\251" value "${value}")
  string(FIND "${rc}" "VALUE \"${key}\", \"${value}\\0\"" at)
  if(at EQUAL -1)
    message(SEND_ERROR "gyrodesk.rc lacks VALUE \"${key}\", \"${value}\\0\"")
  endif()
endforeach()

string(REGEX MATCH "kVersion\\{[^}]*\\{([0-9, ]+)\\}, \\{([0-9, ]+)\\}, \"[^\"]*\", \"([0-9A-F]+)\""
  record "${cpp}")
if(NOT record)
  message(FATAL_ERROR "no version record found in ${CPP}")
endif()
string(REPLACE " " "" fileVersion "${CMAKE_MATCH_1}")
string(REPLACE " " "" productVersion "${CMAKE_MATCH_2}")
set(block "${CMAKE_MATCH_3}")
foreach(line "FILEVERSION ${fileVersion}" "PRODUCTVERSION ${productVersion}" "BLOCK \"${block}\"")
  string(FIND "${rc}" "${line}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "gyrodesk.rc lacks ${line}")
  endif()
endforeach()
