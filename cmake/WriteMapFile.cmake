# The routine map of a program, "<program>.map", which the debug server reads to put routine
# names into crash dumps.
#
#   include(cmake/WriteMapFile.cmake)
#   quill_write_map(Quill)        # after linking, writes $<TARGET_FILE:Quill>.map
#
# The map lists the code symbols of `nm -n` in ascending order, after a heading line with
# "Publics by Value" and a blank line, one per line (CR LF):
#   " 0001:<8 hex digits> <name>"
# Addresses are those of the linked file (relative to the image for a position-independent
# program); the server moves them all by the distance between the map address of
# "_base_registration" and where the program reports that routine to be. The program's routine
# is the C function `base_registration` (nm shows no leading underscore on this platform), so it
# is written under the name "_base_registration". Names are demangled; their blanks become "_"
# (", " and " >" lose the blank) so that every name is one word. A last entry "_end_of_text"
# closes the range of the last routine.
#
# Script mode: cmake -DNM=<nm> -DINPUT=<program> -DOUTPUT=<map> -P WriteMapFile.cmake

if(CMAKE_SCRIPT_MODE_FILE AND NOT DEFINED QUILL_WRITE_MAP_INCLUDED)
  if(NOT NM OR NOT INPUT OR NOT OUTPUT)
    message(FATAL_ERROR "WriteMapFile: NM, INPUT and OUTPUT are required")
  endif()
  execute_process(COMMAND "${NM}" -n -S -C "${INPUT}"
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "WriteMapFile: ${NM} failed on ${INPUT}: ${errors}")
  endif()
  string(ASCII 13 CR)
  set(EOL "${CR}\n")
  # Square brackets and semicolons would disturb the list split: carry them as placeholders.
  string(REPLACE "[" "<QUILL_LSQB>" symbols "${symbols}")
  string(REPLACE "]" "<QUILL_RSQB>" symbols "${symbols}")
  string(REPLACE ";" "<QUILL_SEMI>" symbols "${symbols}")
  string(REPLACE "\n" ";" lines "${symbols}")
  get_filename_component(program "${INPUT}" NAME)
  set(text " ${program}${EOL}${EOL}  Address         Publics by Value${EOL}${EOL}")
  # Weak symbols may be data: one is kept once a later code symbol (T/t) shows it lies among the
  # routines, or when it lies below the end of the last routine.
  set(pending "")
  set(end_value 0)
  foreach(line IN LISTS lines)
    # "<address> [<size>] <type> <name>"; code symbols only.
    if(line MATCHES "^([0-9a-f]+) ([0-9a-f]+ )?([TtWw]) (.+)$")
      set(address "${CMAKE_MATCH_1}")
      set(size "${CMAKE_MATCH_2}")
      set(type "${CMAKE_MATCH_3}")
      set(name "${CMAKE_MATCH_4}")
      string(LENGTH "${address}" n)
      if(n GREATER 8)
        math(EXPR skip "${n} - 8")
        string(SUBSTRING "${address}" ${skip} 8 address)
      endif()
      if(name STREQUAL "base_registration")
        set(name "_base_registration")
      endif()
      string(REPLACE "<QUILL_LSQB>" "[" name "${name}")
      string(REPLACE "<QUILL_RSQB>" "]" name "${name}")
      string(REPLACE "<QUILL_SEMI>" "," name "${name}")
      string(REPLACE ", " "," name "${name}")
      string(REPLACE " >" ">" name "${name}")
      string(REPLACE " " "_" name "${name}")
      set(entry " 0001:${address}       ${name}${EOL}")
      if(type STREQUAL "T" OR type STREQUAL "t")
        foreach(p IN LISTS pending)
          string(SUBSTRING "${p}" 9 -1 p)
          string(APPEND text "${p}")
        endforeach()
        set(pending "")
        string(APPEND text "${entry}")
        if(size)
          string(STRIP "${size}" size)
          math(EXPR symbol_end "0x${address} + 0x${size}")
        else()
          math(EXPR symbol_end "0x${address} + 1")
        endif()
        if(symbol_end GREATER end_value)
          set(end_value ${symbol_end})
        endif()
      else()
        string(REPLACE ";" "," entry "${entry}")
        list(APPEND pending "${address}:${entry}")
      endif()
    endif()
  endforeach()
  foreach(p IN LISTS pending)
    string(SUBSTRING "${p}" 0 8 address)
    math(EXPR value "0x${address}")
    if(value LESS end_value)
      string(SUBSTRING "${p}" 9 -1 p)
      string(APPEND text "${p}")
    endif()
  endforeach()
  if(end_value GREATER 0)
    math(EXPR end "${end_value}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${end}" 2 -1 end)
    string(LENGTH "${end}" n)
    while(n LESS 8)
      set(end "0${end}")
      math(EXPR n "${n} + 1")
    endwhile()
    string(APPEND text " 0001:${end}       _end_of_text${EOL}")
  endif()
  # Replace the old map only once the new one is complete.
  file(WRITE "${OUTPUT}.tmp" "${text}")
  file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
  return()
endif()

set(QUILL_WRITE_MAP_INCLUDED TRUE)
set(QUILL_WRITE_MAP_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

# quill_write_map(<target>): after each link of <target>, writes "<program>.map" beside it.
function(quill_write_map target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DINPUT=$<TARGET_FILE:${target}>
            -DOUTPUT=$<TARGET_FILE:${target}>.map -P ${QUILL_WRITE_MAP_SCRIPT}
    COMMENT "Writing the routine map of ${target}"
    VERBATIM)
endfunction()
