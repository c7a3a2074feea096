# A manual page from a program's own --help: the name line and the
# description from SUMMARY_FILE (its first line is the name line), the help
# text as it prints it.
#   cmake -DPROGRAM=path -DNAME=qelvan-cli -DVERSION=0.1.0 -DSUMMARY_FILE=... -DOUT=qelvan-cli.1 -P man-page.cmake

foreach(var PROGRAM NAME VERSION SUMMARY_FILE OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "man-page.cmake: ${var} is not set")
  endif()
endforeach()

# A window program prints its help without a screen too.
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "man-page.cmake: ${PROGRAM} --help failed (${status})")
endif()

# Text as roff reads it: backslashes kept, a leading dot or quote not taken
# for a request, ASCII minus signs (options) not hyphens.
function(roff_text text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(STRINGS ${SUMMARY_FILE} summary_lines ENCODING UTF-8)
list(POP_FRONT summary_lines name_line)
roff_text("${name_line}" name_line)
set(description "")
foreach(line IN LISTS summary_lines)
  if(line STREQUAL "")
    string(APPEND description ".PP\n")
  else()
    roff_text("${line}" line)
    string(APPEND description "${line}\n")
  endif()
endforeach()

string(TOUPPER ${NAME} title)
string(REGEX REPLACE "\n+$" "" help "${help}")
roff_text("${help}" help)
roff_text("${NAME}" roff_name)
file(WRITE ${OUT} ".TH ${title} 1 \"\" \"Qelvan ${VERSION}\" \"User Commands\"
.SH NAME
${roff_name} \\- ${name_line}
.SH DESCRIPTION
${description}.SH USAGE
.nf
${help}
.fi
.SH SEE ALSO
.BR qelvan (1),
.BR qelvan\\-cli (1),
.BR qelvan\\-terminal\\-sim (1)
")
