#!/usr/bin/env python3
"""The real program under a virtual X server: its window, a close request and a clean exit, and
an empty home left empty. The window opens at 1320 x 860 on a screen with room for it, and inside
a smaller screen (--screen, 1600x1000 unless given; no window manager, so the screen is all the
room there is). With --without-display: the message and exit status when there is no display,
which end the run command's output and so must say what to do next.

usage: window_xvfb.py <velqor> [--screen WxH] [--screenshot out.png] [--open corvane/<capability>]
       window_xvfb.py <velqor> --without-display
"""
import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

TITLE = "VELQOR Corvane"
WINDOW = (1320, 860)  # the window's written size
LEAST = (760, 520)  # and its least


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def start_xvfb(screen):
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % screen, "-nolisten", "tcp"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    with os.fdopen(read_fd, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        xvfb.kill()
        fail("Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


def clean_env(home, runtime):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "DBUS_", "WAYLAND"))}
    env.update({
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
        "XDG_STATE_HOME": os.path.join(home, ".local", "state"),
        "XDG_RUNTIME_DIR": runtime,
        "LIBGL_ALWAYS_SOFTWARE": "1",
    })
    return env


def find_window(display, proc, timeout=60.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if proc.poll() is not None:
            fail("the program ended before its window showed: %s" % proc.stderr.read().decode(errors="replace"))
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % TITLE],
                             env={**os.environ, "DISPLAY": display}, capture_output=True, text=True)
        ids = out.stdout.split()
        if ids:
            return int(ids[0])
        time.sleep(0.05)
    fail("no window titled %r appeared" % TITLE)


def x_tool(display, *args):
    return subprocess.run(list(args), env={**os.environ, "DISPLAY": display}, capture_output=True,
                          text=True).stdout


def send_close_request(display, window):
    """WM_DELETE_WINDOW as a window manager sends it: the program sees a close request."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                    ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                    ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    dpy = x.XOpenDisplay(display.encode())
    if not dpy:
        fail("cannot open %s" % display)
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    x.XSendEvent(dpy, window, 0, 0, ctypes.byref(event))
    x.XFlush(dpy)
    x.XCloseDisplay(dpy)


def check_geometry(info, screen):
    """The written size where the screen has room for it, otherwise the screen's, each direction
    on its own, never below the least size; and the whole window on the screen."""
    found = {}
    for key, label in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"), ("width", "Width"),
                       ("height", "Height")):
        match = re.search(r"%s:\s+(-?\d+)" % label, info)
        if not match:
            fail("no %s in the window's geometry:\n%s" % (label, info))
        found[key] = int(match.group(1))
    expected = tuple(max(min(written, room), least) for written, room, least in zip(WINDOW, screen, LEAST))
    if (found["width"], found["height"]) != expected:
        fail("on a %d x %d screen the window is %d x %d, not %d x %d:\n%s"
             % (screen + (found["width"], found["height"]) + expected + (info,)))
    if expected[0] <= screen[0] and expected[1] <= screen[1]:
        if (found["x"] < 0 or found["y"] < 0 or found["x"] + found["width"] > screen[0]
                or found["y"] + found["height"] > screen[1]):
            fail("the window is not inside the %d x %d screen:\n%s" % (screen + (info,)))


def run_window(program, display, args, screenshot, screen):
    with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        env = clean_env(home, runtime)
        env["DISPLAY"] = display
        proc = subprocess.Popen([program] + args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            window = find_window(display, proc)
            check_geometry(x_tool(display, "xwininfo", "-id", str(window)), screen)
            props = x_tool(display, "xprop", "-id", str(window), "WM_CLASS", "WM_NORMAL_HINTS")
            if '"velqor-corvane"' not in props:
                fail("application id missing:\n" + props)
            if "minimum size: 760 by 520" not in props:
                fail("minimum size missing:\n" + props)
            icon = x_tool(display, "xprop", "-id", str(window), "-notype", "32c", "_NET_WM_ICON")
            if not re.match(r"_NET_WM_ICON\s*=\s*256, 256,", icon):
                fail("no 256 x 256 icon: " + icon[:200])
            if screenshot:
                time.sleep(1.5)
                subprocess.run(["import", "-window", "root", screenshot], env={**os.environ, "DISPLAY": display},
                               check=False)
            send_close_request(display, window)
            try:
                code = proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                fail("the program did not end after the close request")
            out, err = proc.communicate()
            if code != 0:
                fail("exit code %d after the close request; stderr: %s" % (code, err.decode(errors="replace")))
            if out or err:
                fail("the program printed: %r %r" % (out, err))
            left = [os.path.join(d, f) for d, dirs, files in os.walk(home) for f in dirs + files]
            if left:
                fail("the program wrote into HOME: %s" % left)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()


def run_without_display(program):
    with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as runtime:
        env = clean_env(home, runtime)
        env.pop("DISPLAY", None)
        proc = subprocess.run([program], env=env, capture_output=True, timeout=60)
        err = proc.stderr.decode(errors="replace")
        if proc.returncode != 1:
            fail("exit code %d without a display" % proc.returncode)
        if not re.fullmatch(r"VELQOR could not open its window: \S.*\n(.+\n)+", err):
            fail("unexpected message without a display: %r" % err)
        # The lines after the reason name the way out.
        next_step = " ".join(err.splitlines()[1:])
        for words in ("desktop session", "DISPLAY=", "--selftest needs no display"):
            if words not in next_step:
                fail("the message without a display does not say %r: %r" % (words, err))
        if proc.stdout:
            fail("printed on standard output without a display: %r" % proc.stdout)


def main():
    args = sys.argv[1:]
    if not args:
        fail(__doc__)
    if args[1:] == ["--without-display"]:
        run_without_display(os.path.abspath(args[0]))
        print("PASS")
        return
    missing = [t for t in ("Xvfb", "xdotool", "xprop", "xwininfo") if not shutil.which(t)]
    if missing:
        fail("missing " + ", ".join(missing))
    program = os.path.abspath(args[0])
    screenshot = None
    screen = (1600, 1000)
    extra = []
    i = 1
    while i < len(args):
        if args[i] == "--screenshot":
            screenshot = os.path.abspath(args[i + 1])
            i += 2
        elif args[i] == "--screen":
            screen = tuple(int(n) for n in args[i + 1].split("x"))
            i += 2
        else:
            extra.append(args[i])
            i += 1
    xvfb, display = start_xvfb(screen)
    try:
        run_window(program, display, extra, screenshot, screen)
    finally:
        xvfb.terminate()
        xvfb.wait()
    print("PASS")


if __name__ == "__main__":
    main()
