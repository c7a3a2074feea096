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
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "man-page.cmake: ${PROGRAM} --help failed (${status}): ${errors}")
endif()

# Text as roff reads it: backslashes kept, a leading dot or quote not taken
# for a request, ASCII minus signs (options) not hyphens.
function(roff_text text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(READ ${SUMMARY_FILE} summary)
string(STRIP "${summary}" summary)
string(FIND "${summary}" "\n" end)
string(SUBSTRING "${summary}" 0 ${end} name_line)
math(EXPR end "${end} + 1")
string(SUBSTRING "${summary}" ${end} -1 description)
roff_text("${name_line}" name_line)
roff_text("${description}" description)
# An empty line starts a new paragraph.
string(REGEX REPLACE "\n\n+" "\n.PP\n" description "${description}")

string(TOUPPER ${NAME} title)
string(REGEX REPLACE "\n+$" "" help "${help}")
# Qt's parser names the program by the path it was started from.
string(REPLACE "${PROGRAM}" "${NAME}" help "${help}")
roff_text("${help}" help)
roff_text("${NAME}" roff_name)
set(see_also)
foreach(other qelvan qelvan-cli qelvan-terminal-sim)
  if(NOT other STREQUAL NAME)
    roff_text("${other}" other)
    list(APPEND see_also ".BR ${other} (1)")
  endif()
endforeach()
list(JOIN see_also ",\n" see_also)
file(WRITE ${OUT} ".TH ${title} 1 \"\" \"Qelvan ${VERSION}\" \"User Commands\"
.nh
.SH NAME
${roff_name} \\- ${name_line}
.SH DESCRIPTION
${description}
.SH USAGE
.nf
${help}
.fi
.SH SEE ALSO
${see_also}
")
