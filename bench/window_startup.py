#!/usr/bin/env python3
"""Start-up of the real window under Xvfb: time from starting the program to its window being
mapped, and resident memory once it has settled. Not a test: it measures this machine.

usage: window_startup.py <velqor> [runs] [extra velqor arguments...]
"""
import ctypes
import os
import statistics
import subprocess
import sys
import tempfile
import time

TITLE = b"VELQOR Corvane"
MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


def xlib():
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x.XPending.argtypes = [ctypes.c_void_p]
    x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XConnectionNumber.argtypes = [ctypes.c_void_p]
    return x


class MapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("override_redirect", ctypes.c_int)]


class Event(ctypes.Union):
    _fields_ = [("xmap", MapEvent), ("pad", ctypes.c_long * 24)]


def start_xvfb():
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as pipe:
        return xvfb, ":" + pipe.readline().strip()


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def one_run(x, dpy, root, program, display, extra):
    import select
    with tempfile.TemporaryDirectory() as home:
        env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "DBUS_"))}
        env.update({"HOME": home, "DISPLAY": display, "LIBGL_ALWAYS_SOFTWARE": "1"})
        fd = x.XConnectionNumber(dpy)
        start = time.monotonic()
        proc = subprocess.Popen([program] + extra, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shown = None
        event = Event()
        while shown is None and time.monotonic() - start < 30:
            if not x.XPending(dpy):
                select.select([fd], [], [], 0.5)
                continue
            x.XNextEvent(dpy, ctypes.byref(event))
            if event.xmap.type != MAP_NOTIFY:
                continue
            name = ctypes.c_char_p()
            if x.XFetchName(dpy, event.xmap.window, ctypes.byref(name)) and name.value == TITLE:
                shown = time.monotonic() - start
        time.sleep(2.0)  # the warm-up thread and the first frames settle
        rss = rss_kib(proc.pid)
        proc.terminate()
        proc.wait()
        return shown, rss


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    extra = sys.argv[3:]
    xvfb, display = start_xvfb()
    try:
        x = xlib()
        dpy = x.XOpenDisplay(display.encode())
        root = x.XDefaultRootWindow(dpy)
        x.XSelectInput(dpy, root, SUBSTRUCTURE_NOTIFY_MASK)
        x.XFlush(dpy)
        times, memory = [], []
        for _ in range(runs):
            shown, rss = one_run(x, dpy, root, program, display, extra)
            if shown is None:
                sys.exit("the window did not show")
            times.append(shown * 1000)
            memory.append(rss / 1024)
        print("window shown after   median %.0f ms  (min %.0f, max %.0f; goal under 250 ms)"
              % (statistics.median(times), min(times), max(times)))
        print("resident after start median %.1f MB (min %.1f, max %.1f; goal under 100 MB)"
              % (statistics.median(memory), min(memory), max(memory)))
    finally:
        xvfb.terminate()
        xvfb.wait()


if __name__ == "__main__":
    main()
