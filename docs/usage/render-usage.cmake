# cmake -DPROGRAM=<name> -DVERSION=<x.y.z> -DUSAGE_DIR=<dir> -DOUT_DIR=<dir> -P render-usage.cmake
#
# Turns <USAGE_DIR>/<name>.txt and common.txt into what the program and its install carry:
#   <name>_usage.cpp     the --help and --version texts (program_usage of common/program.hpp)
#   <name>.1             the manual page
#   <name>.readme.txt    the description and the settings table as the README must say them
#   dosvga-<name>.desktop.in  its desktop entry, Exec=@dosvga_exec@ filled in by the install
#
# A usage file is a list of entries, "KIND: line" or "KIND NAME: line", each followed by the
# lines indented by two spaces that make up its longer text; "#" starts a comment line.

# CMake splits lists at ";" and keeps "[...]" together; the file's text carries these bytes
# instead until it is split into lines.
string(ASCII 31 semicolon_mark)
string(ASCII 30 open_mark)
string(ASCII 29 close_mark)

# read_usage(<file> <prefix>): sets <prefix>_keys (the entries in file order, "KIND" or
# "KIND_NAME") and for each key K <prefix>_line_K and <prefix>_text_K (lines joined by "\n").
function(read_usage file prefix)
  file(READ "${file}" content)
  string(REPLACE ";" "${semicolon_mark}" content "${content}")
  string(REPLACE "[" "${open_mark}" content "${content}")
  string(REPLACE "]" "${close_mark}" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(keys "")
  set(key "")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    string(REPLACE "${semicolon_mark}" ";" line "${line}")
    string(REPLACE "${open_mark}" "[" line "${line}")
    string(REPLACE "${close_mark}" "]" line "${line}")
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    elseif(line MATCHES "^  ([^ ].*)$")
      if(key STREQUAL "")
        message(FATAL_ERROR "${file}:${number}: indented text before any entry")
      endif()
      if(DEFINED text_${key})
        string(APPEND text_${key} "\n${CMAKE_MATCH_1}")
      else()
        set(text_${key} "${CMAKE_MATCH_1}")
      endif()
    elseif(line MATCHES "^([a-z]+)( ([^ :]+))?:(.*)$")
      set(key "${CMAKE_MATCH_1}")
      if(NOT "${CMAKE_MATCH_3}" STREQUAL "")
        set(key "${key}_${CMAKE_MATCH_3}")
      endif()
      string(STRIP "${CMAKE_MATCH_4}" line_${key})
      list(APPEND keys "${key}")
    else()
      message(FATAL_ERROR "${file}:${number}: not \"KIND: line\", \"KIND NAME: line\" or "
                          "indented text: ${line}")
    endif()
  endforeach()
  set(${prefix}_keys "${keys}" PARENT_SCOPE)
  foreach(key IN LISTS keys)
    set(${prefix}_line_${key} "${line_${key}}" PARENT_SCOPE)
    set(${prefix}_text_${key} "${text_${key}}" PARENT_SCOPE)
  endforeach()
endfunction()

# The names after KIND in the keys of both files, in order (common ones after the program's).
function(names_of kind out)
  set(names "")
  foreach(key IN LISTS program_keys common_keys)
    if(key MATCHES "^${kind}_(.*)$")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# An entry's line and text, from the program's file or the common one.
function(entry key out_line out_text)
  if(DEFINED program_line_${key})
    set(${out_line} "${program_line_${key}}" PARENT_SCOPE)
    set(${out_text} "${program_text_${key}}" PARENT_SCOPE)
  elseif(DEFINED common_line_${key})
    set(${out_line} "${common_line_${key}}" PARENT_SCOPE)
    set(${out_text} "${common_text_${key}}" PARENT_SCOPE)
  else()
    message(FATAL_ERROR "${PROGRAM}: no \"${key}\" entry in ${PROGRAM}.txt or common.txt")
  endif()
endfunction()

# help_rows(<kind> <names> <out>): the --help lines "  NAME  line" of the entries, the lines
# starting in one column.
function(help_rows kind names out)
  set(width 0)
  foreach(name IN LISTS names)
    string(LENGTH "${name}" length)
    if(length GREATER width)
      set(width ${length})
    endif()
  endforeach()
  set(rows "")
  foreach(name IN LISTS names)
    entry(${kind}_${name} line unused)
    string(LENGTH "${name}" length)
    string(APPEND rows "  ${name}  ")
    while(length LESS width)
      string(APPEND rows " ")
      math(EXPR length "${length} + 1")
    endwhile()
    string(APPEND rows "${line}\n")
  endforeach()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

# The text of a usage file in roff: `code` in bold with its hyphens as minus signs, the few
# typographic characters the files use as groff glyphs, no line taken for a request.
function(to_roff text out)
  string(REPLACE "\\" "\\e" text "${text}")
  set(result "")
  while(text MATCHES "^([^`]*)`([^`]*)`(.*)$")
    string(REPLACE "-" "\\-" code "${CMAKE_MATCH_2}")
    string(APPEND result "${CMAKE_MATCH_1}\\fB${code}\\fR")
    set(text "${CMAKE_MATCH_3}")
  endwhile()
  string(APPEND result "${text}")
  string(REPLACE "×" "\\(mu" result "${result}")
  string(REPLACE "−" "\\(mi" result "${result}")
  string(REPLACE "·" "\\[pc]" result "${result}")
  string(REPLACE "–" "\\(en" result "${result}")
  string(REPLACE "—" "\\(em" result "${result}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" result "${result}")
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

read_usage("${USAGE_DIR}/${PROGRAM}.txt" program)
read_usage("${USAGE_DIR}/common.txt" common)
entry(summary summary unused)
entry(description unused description)
names_of(option options)
names_of(setting settings)
names_of(status statuses)
list(SORT statuses COMPARE NATURAL)

# --help and --version.
string(REPLACE "`" "" plain_description "${description}")
help_rows(option "${options}" option_rows)
help_rows(setting "${settings}" setting_rows)
help_rows(status "${statuses}" status_rows)
set(help "Usage: ${PROGRAM} [--help | --version]\n\n${plain_description}\n\n")
string(APPEND help "Options:\n${option_rows}\nEnvironment:\n${setting_rows}\n")
string(APPEND help "Exit status:\n${status_rows}")
string(APPEND help "\nMore in its manual page: man ${PROGRAM}\n")
file(WRITE "${OUT_DIR}/${PROGRAM}_usage.cpp"
  "// Made by docs/usage/render-usage.cmake from docs/usage/${PROGRAM}.txt and common.txt.\n"
  "#include \"common/program.hpp\"\n\n"
  "const ProgramUsage program_usage{\n"
  "    R\"usage(${help})usage\",\n"
  "    \"${PROGRAM} (dosvga) ${VERSION}\\n\",\n"
  "};\n")

# The manual page.
string(TOUPPER "${PROGRAM}" title)
to_roff("${summary}" roff_summary)
to_roff("${description}" roff_description)
set(page ".TH ${title} 1 \"\" \"dosvga ${VERSION}\" \"dosvga\"\n.SH NAME\n")
string(APPEND page "${PROGRAM} \\- ${roff_summary}\n.SH SYNOPSIS\n.B ${PROGRAM}\n")
string(APPEND page "[\\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR]\n")
string(APPEND page ".SH DESCRIPTION\n${roff_description}\n.SH OPTIONS\n")
foreach(option IN LISTS options)
  entry(option_${option} line unused)
  string(REPLACE "-" "\\-" roff_option "${option}")
  to_roff("${line}" roff_line)
  string(APPEND page ".TP\n.B ${roff_option}\n${roff_line}\n")
endforeach()
string(APPEND page ".SH ENVIRONMENT\n")
foreach(setting IN LISTS settings)
  entry(setting_${setting} line text)
  to_roff("${text}" roff_text)
  string(APPEND page ".TP\n.B ${setting}\n${roff_text}\n")
endforeach()
string(APPEND page ".SH \"EXIT STATUS\"\n")
foreach(status IN LISTS statuses)
  entry(status_${status} line unused)
  to_roff("${line}" roff_line)
  string(APPEND page ".TP\n.B ${status}\n${roff_line}\n")
endforeach()
file(GLOB usage_files RELATIVE "${USAGE_DIR}" "${USAGE_DIR}/*.txt")
list(SORT usage_files)
set(see_also "")
foreach(usage_file IN LISTS usage_files)
  string(REGEX REPLACE "\\.txt$" "" other "${usage_file}")
  if(NOT other STREQUAL PROGRAM AND NOT other STREQUAL "common")
    if(NOT see_also STREQUAL "")
      string(APPEND see_also ",\n")
    endif()
    string(APPEND see_also ".BR ${other} (1)")
  endif()
endforeach()
file(WRITE "${OUT_DIR}/${PROGRAM}.1" "${page}.SH \"SEE ALSO\"\n${see_also}\n")

# The README's words: its program section, then its table of settings.
string(REPLACE "\n" " " readme "${description}")
string(APPEND readme "\n")
foreach(setting IN LISTS settings)
  entry(setting_${setting} line text)
  string(REPLACE "\n" " " text "${text}")
  string(APPEND readme "| `${setting}` | ${text} |\n")
endforeach()
file(WRITE "${OUT_DIR}/${PROGRAM}.readme.txt" "${readme}")

# The desktop entry: the summary as its comment, capitalised.
entry(category category unused)
string(SUBSTRING "${summary}" 0 1 first)
string(SUBSTRING "${summary}" 1 -1 rest)
string(TOUPPER "${first}" first)
file(WRITE "${OUT_DIR}/dosvga-${PROGRAM}.desktop.in"
  "[Desktop Entry]\nType=Application\nName=${PROGRAM}\nComment=${first}${rest}\n"
  "Exec=@dosvga_exec@\nIcon=dosvga-${PROGRAM}\nTerminal=false\nCategories=${category};\n"
  "StartupWMClass=${PROGRAM}\n")
