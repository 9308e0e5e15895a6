# Runs the figure tests under strace: drawing must read no font, font configuration or font
# cache of the system, follow no reference of a document, write no file and open no socket.
# Run as: cmake -DSTRACE=... -DPROGRAM=... -DFILTER=... -DLOG=... -P figures_strace.cmake
# The leak checker of a sanitizer build needs ptrace itself, which strace already holds.
if(DEFINED ENV{ASAN_OPTIONS})
  set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:detect_leaks=0")
else()
  set(ENV{ASAN_OPTIONS} "detect_leaks=0")
endif()
if(NOT EXISTS "${STRACE}")
  message(FATAL_ERROR "strace is not installed; scripts/setup.sh installs it")
endif()
execute_process(
  COMMAND ${STRACE} -f -qq -e trace=%file,%network -o ${LOG} ${PROGRAM} --gtest_filter=${FILTER}
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the tests failed under strace (status ${status})")
endif()
file(STRINGS ${LOG} calls)
set(found "")
foreach(call IN LISTS calls)
  if(call MATCHES "/etc/fonts|/usr/share/fonts|/usr/local/share/fonts|\\.fonts|fontconfig/|fonts\\.conf|velqor-probe|/etc/passwd"
     OR call MATCHES "(socket|connect|bind)\\("
     OR call MATCHES "O_WRONLY|O_RDWR|O_CREAT")
    string(APPEND found "\n  ${call}")
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "system calls that drawing figures must not make:${found}")
endif()
