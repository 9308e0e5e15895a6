# Runs "velqor --selftest" without a display under strace and holds the program to its promise:
# nothing read from disk, nothing written, no network.
# Run as: cmake -DSTRACE=... -DPROGRAM=... -DLOG=... -P selftest_strace.cmake
#
# What a run may open, found from real runs and kept to the minimum:
# - /etc/ld.so.cache and the shared libraries the program is linked with, exactly the paths that
#   ldd resolves for it: the dynamic loader opens them before main. Any other library (a module
#   loaded later with dlopen, a driver, a gconv module) fails the test.
# - /sys/devices/system/cpu/online: the C library reads it to count the processors that the
#   self-test sizes its pool of threads by.
# - /proc/sys/vm/overcommit_memory: the C library's malloc reads it before it gives the memory of
#   a thread's heap back to the system.
# - /proc/filesystems: libselinux, loaded with GLib under librsvg, looks for selinuxfs at load.
# - /usr/share/locale/locale.alias: locale loading in the C library, when GLib first translates.
# - /proc/self/fd/N, only where strace shows that the descriptor opened is a memfd: the embedded
#   DejaVu faces, handed to fontconfig from memory.
# Nothing else: no font, font configuration or font cache, no ICU data file (ICU's data is the
# linked libicudata), and no attempt either, so a failed lookup of a missing file counts too.
# Never: an open for writing or creating, a call that changes the file system, or any socket.
if(NOT EXISTS "${STRACE}")
  message(FATAL_ERROR "strace is not installed; scripts/setup.sh installs it")
endif()
execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE linked RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd cannot list the libraries of ${PROGRAM}")
endif()
set(allowed "/etc/ld.so.cache" "/sys/devices/system/cpu/online" "/proc/sys/vm/overcommit_memory"
            "/proc/filesystems" "/usr/share/locale/locale.alias")
string(REGEX MATCHALL "=> (/[^ ]+)" pairs "${linked}")
foreach(pair IN LISTS pairs)
  string(REGEX REPLACE "^=> " "" path "${pair}")
  list(APPEND allowed "${path}")
endforeach()

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=VELQOR_SELFTEST_VERBOSE
          ${STRACE} -f -qq -y -e trace=%file,%network -o ${LOG} ${PROGRAM} --selftest
  RESULT_VARIABLE status OUTPUT_VARIABLE report)
if(NOT status EQUAL 0 OR NOT report MATCHES "=> PASS\n$")
  message(FATAL_ERROR "the self-test did not pass under strace (status ${status}):\n${report}")
endif()

file(STRINGS ${LOG} calls)
set(found "")
foreach(call IN LISTS calls)
  # strace -f starts each line with the thread id; -y adds the path of each descriptor.
  string(REGEX REPLACE "^[0-9]+ +" "" call "${call}")
  if(call MATCHES "^(socket|socketpair|connect|bind|listen|accept|sendto|sendmsg)")
    string(APPEND found "\n  network: ${call}")
  elseif(call MATCHES "^(mkdir|mkdirat|unlink|unlinkat|rmdir|rename|renameat|renameat2|link|linkat|symlink|symlinkat|truncate|chmod|fchmodat|chown|fchownat|lchown|utime|utimes|utimensat|mknod|mknodat)\\(")
    string(APPEND found "\n  changes the file system: ${call}")
  elseif(call MATCHES "^(open|openat|openat2|creat)\\(")
    if(call MATCHES "O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND|^creat")
      string(APPEND found "\n  opens for writing: ${call}")
    else()
      string(REGEX MATCH "\"([^\"]*)\"" quoted "${call}")
      set(path "${CMAKE_MATCH_1}")
      list(FIND allowed "${path}" at)
      if(path MATCHES "^/proc/self/fd/[0-9]+$" AND call MATCHES "= [0-9]+</memfd:")
        set(at 0)
      endif()
      if(at EQUAL -1)
        string(APPEND found "\n  opens a file: ${call}")
      endif()
    endif()
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "velqor --selftest made system calls that it must not make:${found}")
endif()
