#!/usr/bin/env python3
"""The real program under Xvfb, driven with xdotool as a person would, read back from the screen.

Usage: pages_e2e.py <velqor> [<screenshot folder>]

Every step waits for what it expects on the screen (OCR of a screenshot, or the colour of a
known region), polling with a generous overall limit, so a slow or loaded machine only makes
it slower. A needed program that is missing fails the test.
"""
import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

TIMEOUT = 120.0  # seconds per expected screen state
WIDTH, HEIGHT = 1320, 860  # the window as it opens
SCREEN = (1600, 1000)  # room for the window made wider
TOOLS = ["Xvfb", "xdotool", "import", "convert", "tesseract", "xclip"]

# Tesseract's own threads make it minutes slow on a loaded machine; one thread takes a second or two.
OCR_ENV = dict(os.environ, OMP_THREAD_LIMIT="1")

LIGHT_BACKGROUND = (0xF5, 0xF4, 0xF8)
DARK_BACKGROUND = (0x12, 0x11, 0x17)


class Failure(Exception):
    pass


class Screen:
    def __init__(self, program, shots):
        self.program = program
        self.shots = shots
        self.tmp = tempfile.mkdtemp(prefix="velqor-e2e-")
        self.home = os.path.join(self.tmp, "home")
        os.mkdir(self.home)
        self.xvfb = None
        self.app = None
        self.display = None
        self.count = 0

    # ---- the X server ----

    def start_x(self):
        for n in range(91, 160):
            if os.path.exists(f"/tmp/.X{n}-lock") or os.path.exists(f"/tmp/.X11-unix/X{n}"):
                continue
            proc = subprocess.Popen(
                ["Xvfb", f":{n}", "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp", "-noreset"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline and proc.poll() is None:
                if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                    self.xvfb, self.display = proc, f":{n}"
                    return
                time.sleep(0.1)
            proc.kill()
            proc.wait()
        raise Failure("no free display for Xvfb")

    def env(self):
        env = {k: v for k, v in os.environ.items() if not k.startswith(("XDG_", "DBUS_", "WAYLAND"))}
        env.update(DISPLAY=self.display, HOME=self.home, LIBGL_ALWAYS_SOFTWARE="1", LC_ALL="C.UTF-8")
        return env

    def launch(self, *args):
        self.stop_app()
        log = open(os.path.join(self.tmp, "velqor.log"), "ab")
        self.app = subprocess.Popen([self.program, *args], env=self.env(), stdout=log, stderr=log)
        self.window = self.wait(self.find_window, "the window opens", every=0.1)
        # The window manager-less server gives the window no focus: give it ourselves.
        self.xdo("windowactivate", "--sync", self.window, check=False)
        self.xdo("windowfocus", "--sync", self.window, check=False)

    def find_window(self):
        self.alive()
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "VELQOR"], env=self.env(),
                           capture_output=True, text=True)
        ids = r.stdout.split()
        return ids[0] if ids else None

    def stop_app(self):
        if self.app and self.app.poll() is None:
            self.app.terminate()
            try:
                self.app.wait(10)
            except subprocess.TimeoutExpired:
                self.app.kill()
                self.app.wait()
        self.app = None

    def close(self, keep):
        self.stop_app()
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()
        if keep:
            print("screenshots and the program's output are kept in", self.tmp)
        else:
            shutil.rmtree(self.tmp, ignore_errors=True)

    def alive(self):
        if self.app.poll() is not None:
            with open(os.path.join(self.tmp, "velqor.log"), "rb") as f:
                log = f.read().decode("utf-8", "replace")[-2000:]
            raise Failure(f"the program ended with exit code {self.app.returncode}:\n{log}")

    # ---- input ----

    def xdo(self, *args, check=True):
        r = subprocess.run(["xdotool", *args], env=self.env(), capture_output=True, text=True)
        if check and r.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)}: {r.stderr.strip()}")

    def click(self, x, y):
        self.alive()
        self.xdo("mousemove", "--sync", str(int(x)), str(int(y)))
        time.sleep(0.1)
        self.xdo("click", "1")

    def key(self, *keys):
        """Keys as xdotool presses them by default: each press and release about 12 ms apart."""
        self.alive()
        self.xdo("key", "--clearmodifiers", *keys)

    def type(self, text, delay=15):
        self.alive()
        self.xdo("type", "--clearmodifiers", "--delay", str(delay), text)

    # ---- reading the screen ----

    def shot(self, name="screen"):
        self.alive()
        self.count += 1
        path = os.path.join(self.tmp, f"{self.count:03d}-{name}.png")
        subprocess.run(["import", "-window", "root", path], env=self.env(), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if self.shots:
            shutil.copy(path, self.shots)
        return path

    def words(self, path, box=None):
        """OCR words with their centres in screen coordinates: [(text, x, y)]."""
        x0, y0 = (box[0], box[1]) if box else (0, 0)
        big = path + ".ocr.png"
        crop = ["-crop", f"{box[2] - box[0]}x{box[3] - box[1]}+{box[0]}+{box[1]}", "+repage"] if box else []
        subprocess.run(["convert", path, *crop, "-colorspace", "Gray", "-resize", "200%", big], check=True)
        r = subprocess.run(["tesseract", big, "-", "--psm", "11", "tsv"], capture_output=True, text=True, env=OCR_ENV)
        out = []
        for line in r.stdout.splitlines()[1:]:
            cells = line.split("\t")
            if len(cells) == 12 and cells[11].strip() and float(cells[10]) > 0:
                left, top, w, h = (int(c) for c in cells[6:10])
                out.append((cells[11].strip(), x0 + (left + w / 2) / 2, y0 + (top + h / 2) / 2))
        return out

    def text(self, path, box=None):
        x0, y0, x1, y1 = box or (0, 0, WIDTH, HEIGHT)
        big = path + ".txt.png"
        subprocess.run(["convert", path, "-crop", f"{x1 - x0}x{y1 - y0}+{x0}+{y0}", "+repage", "-colorspace",
                        "Gray", "-resize", "200%", big], check=True)
        r = subprocess.run(["tesseract", big, "-", "--psm", "3"], capture_output=True, text=True, env=OCR_ENV)
        return r.stdout

    def count_colour(self, path, box, colour, tolerance=8):
        """How many pixels of the box have the colour."""
        x0, y0, x1, y1 = box
        r = subprocess.run(["convert", path, "-crop", f"{x1 - x0}x{y1 - y0}+{x0}+{y0}", "+repage", "txt:-"],
                           capture_output=True, text=True, check=True)
        found = 0
        for line in r.stdout.splitlines()[1:]:
            m = re.search(r"\((\d+),(\d+),(\d+)", line)
            if m and near(tuple(int(v) for v in m.groups()), colour, tolerance):
                found += 1
        return found

    def resize(self, width, height):
        self.xdo("windowsize", "--sync", self.window, str(width), str(height))

    def clipboard(self):
        r = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env(), capture_output=True,
                           timeout=60)
        return r.stdout.decode("utf-8", "replace") if r.returncode == 0 else None

    def set_clipboard(self, text):
        # xclip stays behind to own the selection until another program takes it.
        p = subprocess.Popen(["xclip", "-i", "-selection", "clipboard"], env=self.env(), stdin=subprocess.PIPE,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        p.communicate(text.encode(), timeout=60)

    def keyboard_with(self, keysyms):
        """Gives keys of the virtual keyboard to these keysyms, as a layout that has them does.

        Without it xdotool maps a keysym the keyboard lacks to a spare key for the few
        milliseconds of its press and maps it back at once: a program that reads the press after
        that (any program, when the machine is busy) finds no symbol on the key.
        """
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
        x.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
        x.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
        x.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                             ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
        x.XStringToKeysym.restype = ctypes.c_ulong
        x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        d = x.XOpenDisplay(self.display.encode())
        if not d:
            raise Failure("cannot open the display to change its keyboard map")
        low, high = ctypes.c_int(), ctypes.c_int()
        x.XDisplayKeycodes(d, ctypes.byref(low), ctypes.byref(high))
        per = ctypes.c_int()
        count = high.value - low.value + 1
        syms = x.XGetKeyboardMapping(d, low.value, count, ctypes.byref(per))
        spare = [low.value + i for i in range(count) if not any(syms[i * per.value + j] for j in range(per.value))]
        x.XFree(syms)
        # The first spare key stays xdotool's for whatever else it types.
        if len(spare) < len(keysyms) + 1:
            raise Failure("the virtual keyboard has too few spare keys")
        for keycode, name in zip(spare[1:], keysyms):
            sym = x.XStringToKeysym(name.encode())
            if not sym:
                raise Failure(f"unknown keysym {name}")
            x.XChangeKeyboardMapping(d, keycode, 2, (ctypes.c_ulong * 2)(sym, sym), 1)
        x.XSync(d, 0)
        x.XCloseDisplay(d)

    def scroll_down(self, x, y, clicks):
        self.alive()
        self.xdo("mousemove", "--sync", str(x), str(y))
        self.xdo("click", "--repeat", str(clicks), "5")

    def pixel(self, path, x, y):
        r = subprocess.run(["convert", path, "-format", f"%[fx:int(255*p{{{x},{y}}}.r)],"
                            f"%[fx:int(255*p{{{x},{y}}}.g)],%[fx:int(255*p{{{x},{y}}}.b)]", "info:"],
                           capture_output=True, text=True, check=True)
        return tuple(int(round(float(v))) for v in r.stdout.split(","))

    def wait(self, probe, what, timeout=TIMEOUT, every=0.5):
        deadline = time.monotonic() + timeout
        last = None
        while time.monotonic() < deadline:
            last = probe()
            if last:
                return last
            time.sleep(every)
        path = self.shot("failed") if self.app and self.app.poll() is None else None
        raise Failure(f"timed out waiting until {what}" + (f" (last screen: {path})" if path else ""))

    def wait_text(self, pattern, what, box=None, timeout=TIMEOUT):
        def probe():
            text = self.text(self.shot(), box)
            return re.search(pattern, text, re.S) and text
        return self.wait(probe, what, timeout)

    def find_word(self, pattern, what, box=None, pick=0, timeout=TIMEOUT):
        """Screen position of the first OCR word matching `pattern` (within the box)."""
        def probe():
            hits = [(x, y) for (t, x, y) in self.words(self.shot(), box) if re.fullmatch(pattern, t)]
            return hits[pick] if len(hits) > pick else None
        return self.wait(probe, what, timeout)


def near(colour, expected, tolerance=6):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


TOP_BAR = (0, 0, WIDTH, 50)
# Right of the central column's scroll bar, which the page gains a frame after a long answer.
BACKGROUND_PROBE = (WIDTH - 12, HEIGHT - 20)
SIDE = (0, 50, 340, HEIGHT)
CENTRE = (340, 50, WIDTH, HEIGHT)


def run(s):
    s.start_x()

    # 1. A question on the command line: read, computed, shown with its answer.
    s.launch("--ask", "Solve |2x + 3| < 7.", "--theme", "light")
    text = s.wait_text(r"Read as.*Answer", "the asked question's answer shows", CENTRE)
    if not re.search(r"lower\s*=\s*-5", text) or not re.search(r"upper\s*=\s*2\b", text):
        raise Failure(f"the answer of |2x + 3| < 7 (-5 < x < 2) is not shown:\n{text}")
    s.wait(lambda: near(s.pixel(s.shot("light"), *BACKGROUND_PROBE), LIGHT_BACKGROUND),
           "the light theme's background shows")

    # 2. A question typed into the ask box, then Enter.
    ask_x, ask_y = 300, 22
    s.click(ask_x, ask_y)
    s.key("ctrl+a")
    s.type("What percent of 80 is 12?")
    s.key("Return")
    s.wait_text(r"Read as.*What percent.*Answer.*15", "the typed question's answer (15 %) shows", CENTRE)

    # 3. Editing a form field and computing again: part 12 becomes 20 of 80, so 25 %.
    # The field "part" holds the read value as the question wrote it, 12 (the question card writes
    # "12," with a comma and the question "12?"), and the form says where its values came from.
    fx, fy = s.find_word(r"12", "the form's field 'part' shows 12", CENTRE)
    text = s.text(s.shot("read-values"), CENTRE)
    if not re.search(r"prefilled\s+from\s+your\s+question", text):
        raise Failure(f"the form filled from the question does not say so:\n{text}")
    s.click(fx, fy)
    s.key("ctrl+a")
    s.type("20")
    s.key("Return")
    s.wait_text(r"Answer.*\b25\b", "the edited form's answer (25 %) shows", CENTRE)

    # 4. Bad input keeps the page: letters in a number field, then an empty field.
    s.click(fx, fy)
    s.key("ctrl+a")
    s.type("abc")
    s.key("Return")
    s.wait_text(r"(An input cannot be used|Not computed|Not understood)", "letters in a number field are refused",
                CENTRE)
    s.click(fx, fy)
    s.key("ctrl+a", "BackSpace")
    s.key("Return")
    s.wait_text(r"(A value is missing|An input cannot be used|Not computed)", "an empty field is refused", CENTRE)
    s.wait_text(r"What percent", "the page stays open after refused inputs", CENTRE)

    # 5. A very long question: a notice, and the page that was open stays.
    s.click(ask_x, ask_y)
    s.key("ctrl+a")
    s.type("x" * 5000, delay=1)
    s.key("Return")
    text = s.wait_text(r"Not read", "the long question's notice shows", CENTRE)
    if "What percent" not in text:
        raise Failure(f"the open page went away after an unreadable question:\n{text}")

    # 6. The search: Ctrl+K, a query, Enter opens the first hit; a click opens another.
    s.key("ctrl+k")
    s.type("Heron")
    s.wait_text(r"Heron", "the search finds Heron's formula", SIDE)
    s.key("Return")
    s.wait_text(r"three sides.*Answer", "the first hit's page shows its worked example's answer", CENTRE)
    s.key("ctrl+k")
    s.key("ctrl+a")
    s.type("law of sines")
    hx, hy = s.find_word(r"sines", "the law of sines hits show", SIDE)
    s.click(hx, hy)
    s.wait_text(r"Law of sines.*Answer", "the clicked hit's page shows its answer", CENTRE)

    # 7. The theme switch changes the background.
    s.click(*s.find_word(r"Dark", "the theme switch shows", TOP_BAR))
    s.xdo("mousemove", "--sync", "800", "600")  # the hovered switch's outline hides its text from OCR
    s.wait(lambda: near(s.pixel(s.shot("dark"), *BACKGROUND_PROBE), DARK_BACKGROUND),
           "the dark background shows")
    s.wait_text(r"Light", "the switch now offers the light theme", TOP_BAR)

    # 8. About shows the version.
    s.click(*s.find_word(r"About", "the About button shows", TOP_BAR))
    s.wait_text(r"Version 1\.2\.0", "the About window shows the version")

    # 9. Control characters and invalid UTF-8 in a question: a notice, the window answers.
    s.launch("--ask", b"Solve \x01\x7f\xff\xfe |2x + 3| \x1b< 7.", "--theme", "dark")
    s.wait_text(r"(Not read|Answer|Read as)", "the odd question gives a reading or a notice", CENTRE)
    s.key("ctrl+k")
    s.type("percent")
    s.wait_text(r"[Pp]ercent", "the window still answers after the odd question", SIDE)


# ---- the faults a person meets within minutes, each driven as a person meets it ----

ASK_BOX = (110, 6, 1045, 38)
SEARCH_BOX = (12, 56, 318, 86)
LIGHT_PANEL = (0xEE, 0xEC, 0xF3)
# The accent at 0.10 over the light panel: the selected search result's fill.
LIGHT_SELECTED = (237, 217, 230)
LIGHT_SCROLL_GRAB = (0xE6, 0xE6, 0xE6)
CURSOR = {"light": (0x00, 0x53, 0x7D), "dark": (0xC0, 0xDE, 0xFF)}


def ask(s, question):
    s.click(300, 22)
    s.key("ctrl+a")
    s.type(question)
    s.key("Return")


def quick_key_presses(s):
    """Ctrl+A and Ctrl+K pressed as quickly as xdotool presses them, time after time."""
    s.launch("--theme", "light")
    questions = [("Solve |2x + 3| < 7.", r"Solve"), ("What percent of 80 is 12?", r"percent")]
    for i in range(6):
        text, own = questions[i % 2]
        other = questions[(i + 1) % 2][1]
        s.click(300, 22)
        s.key("ctrl+a")
        s.type(text)
        box = s.wait_text(own, f"the ask box shows the new question (press {i + 1})", ASK_BOX)
        if re.search(other, box):
            raise Failure(f"Ctrl+A was lost: the new question joined the old one (press {i + 1}):\n{box}")
    for i in range(4):
        s.click(1130, 22)  # bare top bar: the keyboard leaves the ask box
        s.key("ctrl+k")
        s.type("heron")
        s.wait_text(r"heron", f"Ctrl+K gave the search box the keyboard (press {i + 1})", SEARCH_BOX)
        s.key("Escape")
        s.wait_text(r"Search this model", "Escape emptied the search box", SEARCH_BOX)


def numbers_whole_in_a_narrow_window(s):
    for key, numbers in [("compound_interest", [r"0\.05/1"]), ("scientific_notation", [r"7\.98e\+04"])]:
        s.launch("--theme", "light", "--open", "corvane/" + key)
        s.resize(760, 860)
        s.wait_text(r"Compute", "the narrow page shows", (340, 50, 760, 860))
        s.scroll_down(540, 500, 6)
        text = s.wait_text(r"What this means", "the explanation shows", (340, 50, 760, 860))
        for number in numbers:
            if not re.search(number, text):
                raise Failure(f"{key}: the number {number} is broken across lines at 760 px:\n{text}")


def pages_shown_laid_out(s):
    """Pages opened in a row: the first frame shown already has its scroll bar, and stays so."""
    s.launch("--theme", "light")
    for query in ["Heron", "law of sines", "percent", "quadratic", "logarithm", "compound interest", "slope",
                  "cubic"]:
        s.key("ctrl+k")
        s.key("ctrl+a")
        s.type(query)
        s.wait_text(r"\w", f"the search for {query} lists something", (12, 90, 318, 200))
        s.key("Return")
        s.wait_text(r"Answer", f"the page for {query} shows its answer", CENTRE)
        path = s.shot("laid-out")
        if s.count_colour(path, (1290, 100, 1298, 140), LIGHT_SCROLL_GRAB, 4) < 100:
            raise Failure(f"the page for {query} shows without its scroll bar (screen: {path})")


def form_boxes_in_line(s):
    s.launch("--theme", "light", "--open", "corvane/trig_equation_interval")
    s.resize(1600, 1000)
    box = (340, 250, 1600, 800)

    def boxes():
        # One screen, laid out in three columns (the third field's label far right).
        words = s.words(s.shot("wide-form"), box)
        sin = [(x, y) for (t, x, y) in words if t == "sin"]
        half = [(x, y) for (t, x, y) in words if t == "0.5"]
        wide = [x for (t, x, y) in words if t == "multiple" and x > 1100]
        return sin and half and wide and (sin[0], half[0])
    sin, half = s.wait(boxes, "the form shows its three columns at 1600 px")
    if abs(sin[1] - half[1]) > 4:
        raise Failure(f"the boxes of one form row are not in line: sin at y {sin[1]}, 0.5 at y {half[1]}")


def resized_window_filled(s):
    """Resized right after it opens, while its answer is computed, then left alone: a whole frame shows.

    With VELQOR_E2E_FILLED_WITHIN=6 the whole frame must show 6 s after the resize; unset, the
    step waits as the others do, since a time limit on a shared machine measures the machine.
    """
    s.launch("--theme", "light", "--open", "corvane/trig_equation_interval")
    s.resize(*SCREEN)
    resized = time.monotonic()
    w, h = SCREEN

    # No input from here on: the screen is only looked at.
    def filled(path):
        corners = [(s.pixel(path, 5, 5), LIGHT_PANEL), (s.pixel(path, w - 5, 5), LIGHT_PANEL),
                   (s.pixel(path, 5, h - 5), LIGHT_PANEL), (s.pixel(path, w - 12, h - 20), LIGHT_BACKGROUND)]
        if not all(near(colour, expected, 8) for colour, expected in corners):
            return None
        words = s.words(path)
        return words if any(t == "About" and x > w - 150 and y < 45 for (t, x, y) in words) else None

    within = os.environ.get("VELQOR_E2E_FILLED_WITHIN")
    if within:
        time.sleep(max(0.0, resized + float(within) - time.monotonic()))
        path = s.shot("resized")
        if not filled(path):
            raise Failure(f"{within} s after the window was resized to {w} x {h}, with no input, no frame fills it "
                          f"(screen: {path})")

    def answered():
        words = filled(s.shot("resized"))
        return words and any(t == "Answer" for (t, x, y) in words)
    s.wait(answered, f"the window resized to {w} x {h} shows its answer in a frame that fills it")


def typed_characters(s):
    """Characters beyond ASCII typed quickly into the ask box all arrive, in order."""
    s.launch("--theme", "light")
    s.keyboard_with(["twosuperior", "degree", "Greek_pi", "U2212", "eacute"])
    text = "x² - 5x = 3° π − é"
    for delay in (15, 1):
        s.set_clipboard("-")
        s.click(300, 22)
        s.key("ctrl+a")
        s.type(text, delay=delay)
        s.key("ctrl+a", "ctrl+c")  # the ask box's text, exactly, through the clipboard
        got = s.wait(lambda: (lambda c: c if c and c != "-" else None)(s.clipboard()),
                     "the ask box's text reaches the clipboard")
        if got != text:
            raise Failure(f"typed {text!r} with {delay} ms between keys, the ask box holds {got!r}")


def leftover_state(s):
    s.launch("--theme", "light")
    # A question read as the wrong capability, with empty fields, then one not read at all.
    ask(s, "A 3 kg object moves at 4 m/s. What is its kinetic energy?")
    s.wait_text(r"Read as", "the question is read", CENTRE)
    ask(s, "blorp zyx qqq")
    text = s.wait_text(r"Not read", "the unread question's notice shows", CENTRE)
    if "Fill in the inputs" in text:
        raise Failure(f"the wrongly read page stays under the notice:\n{text}")
    # An empty question: the notice still quotes its own question.
    s.click(300, 22)
    s.key("ctrl+a", "BackSpace", "Return")
    s.wait_text(r"Ask in words", "the ask box is empty", ASK_BOX)
    text = s.text(s.shot("empty-question"), CENTRE)
    if "blorp" not in text:
        raise Failure(f"after an empty question the notice no longer quotes its question:\n{text}")
    # A search result stays highlighted only while the keyboard chooses among the results.
    s.key("ctrl+k")
    s.type("percent")
    s.wait(lambda: near(s.pixel(s.shot("chosen"), 310, 100), LIGHT_SELECTED, 8),
           "the search box's first result is highlighted")
    ask(s, "Solve |2x + 3| < 7.")
    s.wait_text(r"Answer", "the asked question's answer shows", CENTRE)
    colour = s.pixel(s.shot("unrelated"), 310, 100)
    if not near(colour, LIGHT_PANEL, 6):
        raise Failure(f"an unrelated search result stays highlighted (colour {colour})")
    # Home through the brand button starts at its top.
    s.scroll_down(800, 500, 12)
    s.click(57, 22)
    s.wait_text(r"Corvane", "Home shows its header at the top", (340, 50, WIDTH, 220))


def purpose_symbols(s):
    s.launch("--theme", "light", "--open", "corvane/heron_area")
    text = s.wait_text(r"Heron's formula", "the purpose line shows", (340, 50, WIDTH, 300))
    if "`" in text or not re.search(r"sides a, b and c", text):
        raise Failure(f"the purpose line shows its symbols' marks:\n{text}")


def ask_hint_is_answered(s):
    s.launch("--theme", "light")
    hint = s.wait_text(r"e\.g\.", "the ask box shows its hint", ASK_BOX)
    if not re.search(r"price rises from 40 to 50", hint):
        raise Failure(f"the hint's example is not the question the model answers: {hint}")
    s.click(300, 22)
    s.type("A price rises from 40 to 50. What is the percent increase?")
    s.key("Return")
    s.wait_text(r"Read as.*Percent.*Answer.*\b25\b", "the hint's example is answered (25 %)", CENTRE)


def text_cursor(s):
    for theme in ("light", "dark"):
        s.launch("--theme", theme)
        s.click(300, 22)
        s.type("12")
        s.wait(lambda: s.count_colour(s.shot("cursor"), ASK_BOX, CURSOR[theme], 6) >= 24,
               f"the {theme} theme's text cursor, 2 points wide, blinks on")
        s.wait(lambda: s.count_colour(s.shot("cursor"), ASK_BOX, CURSOR[theme], 6) == 0,
               f"the {theme} theme's text cursor blinks off")


def notice_stays_with_its_question(s):
    """The notice of an unread question shows over the page it was asked on, and over no page opened after."""
    s.launch("--theme", "light")
    for way in ("search", "brand"):
        ask(s, "hello there how are you")
        s.wait_text(r"Not read", f"the unread question's notice shows (before the {way})", CENTRE)
        if way == "search":
            s.key("ctrl+k")
            s.type("quartic")
            s.wait_text(r"[Qq]uartic", "the search finds the quartic", SIDE)
            s.key("Return")
            text = s.wait_text(r"[Qq]uartic.*Answer", "the quartic's page shows its answer", CENTRE)
        else:
            s.click(57, 22)
            text = s.wait_text(r"capabilities in", "Home shows", CENTRE)
        if "Not read" in text:
            raise Failure(f"the page opened from the {way} shows the old question's notice:\n{text}")


def search_box_keys(s):
    """Ctrl+K selects the query, so that a new one replaces it; Escape sent with it empties the box."""
    s.launch("--theme", "light")
    s.xdo("mousemove", "--sync", "1130", "22")  # no tooltip over the search box
    s.wait_text(r"capabilities", "Home shows", CENTRE)
    s.key("ctrl+k")
    s.type("heron")
    s.wait_text(r"heron", "the search box holds the first query", SEARCH_BOX)
    for i, (query, found) in enumerate([("matrix inverse", r"[Ii]nverse"), ("quartic", r"[Qq]uartic")]):
        if i:
            s.click(1130, 22)  # the keyboard elsewhere first
        s.key("ctrl+k")
        s.type(query)
        box = s.wait_text(query.split()[0], f"the search box shows {query}", SEARCH_BOX)
        if re.search(r"heron|matrix inverse" if i else r"heron", box.replace(query, "")):
            raise Failure(f"the new query joined the old one: {box}")
        s.wait_text(found, f"the search for {query} finds it", SIDE)
    for i in range(4):
        s.click(1130, 22)
        s.key("ctrl+k", "Escape")  # as xdotool sends them: about 12 ms apart
        s.wait_text(r"Search this model", f"Escape right after Ctrl+K emptied the search box ({i + 1})", SEARCH_BOX)
        s.key("ctrl+k")
        s.type("heron")
        s.wait_text(r"heron", f"the search box takes a query again ({i + 1})", SEARCH_BOX)


ITEMS = [quick_key_presses, numbers_whole_in_a_narrow_window, pages_shown_laid_out, form_boxes_in_line,
         resized_window_filled, typed_characters, leftover_state, purpose_symbols, ask_hint_is_answered,
         text_cursor, notice_stays_with_its_question, search_box_keys]


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    missing = [t for t in TOOLS if not shutil.which(t)]
    if missing:
        # CI installs them all: a missing one is a broken setup, not a reason to pass.
        print("FAIL: missing " + ", ".join(missing))
        return 1
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    if shots:
        os.makedirs(shots, exist_ok=True)
    s = Screen(os.path.abspath(sys.argv[1]), shots)
    failed = True
    only = os.environ.get("VELQOR_E2E_ONLY")
    try:
        if not only:
            run(s)
        else:
            s.start_x()
        errors = []
        for item in ITEMS:
            if only and item.__name__ not in only.split(","):
                continue
            try:
                item(s)
                print("ok:", item.__name__)
            except Failure as e:
                errors.append(f"{item.__name__}: {e}")
                print("FAIL:", item.__name__, e)
        if errors:
            return 1
        failed = False
    except Failure as e:
        print("FAIL:", e)
        return 1
    finally:
        s.close(keep=failed)
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
