#!/usr/bin/env python3
"""Checks a download page as a browser shows it: headless Chromium driven
through chromedriver's WebDriver interface (plain HTTP and JSON).

    check_page.py PAGE.html EXPECTED.json SCREENSHOT.png

EXPECTED.json holds what the page must show:
    {"recent_days": N,
     "recent": [[name, recent, total], ...],   # in rank order; [] for none
     "hot": [[name, total], ...],
     "months": [["YYYY-MM", n], ...]}           # oldest first
with the names as UTF-8 text, as the page must show them.

Checked at a desktop window (1280x900) and a phone window (360x740): the rows
of the tables #recent and #hot cell by cell (or, for an empty list, the
sentence in its place), the bars of the chart #months with their data and
rendered heights in proportion to their counts, that the page loaded nothing,
and that at phone width the page does not scroll sideways. The phone view of
the whole page is saved as SCREENSHOT.png and the desktop view beside it as
SCREENSHOT-wide.png; both must decode as PNG.

Exit status: 0 when every check passed; 1 when one failed (each difference is
printed) or the browser could not be driven; 77 when chromium or chromedriver
is not installed (a skipped test), unless QUIBO_REQUIRE_BROWSER=1 is set,
which makes that 1 too. The whole check gives up after 120 seconds.
"""

import base64
import json
import os
import pathlib
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request
import zlib

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
OVERALL_SECONDS = 120
SKIP = 77
DESKTOP = (1280, 900)
PHONE = (360, 740)
# A rendered bar may differ from its exact share by rounding to device pixels.
HEIGHT_TOLERANCE_PX = 1.5

# Collects what the page shows, in one round trip.
COLLECT_JS = r"""
const rows = (id) => {
  const table = document.getElementById(id);
  if (!table) return null;
  return {
    head: Array.from(table.tHead ? table.tHead.rows[0].cells : [], (c) => c.textContent),
    body: Array.from(table.tBodies.length ? table.tBodies[0].rows : [],
                     (r) => Array.from(r.cells, (c) => c.textContent)),
  };
};
const bars = Array.from(document.querySelectorAll("svg#months rect.bar"), (r) => {
  const box = r.getBoundingClientRect();
  const title = r.querySelector("title");
  return {month: r.getAttribute("data-month"), downloads: r.getAttribute("data-downloads"),
          left: box.left, bottom: box.bottom, height: box.height,
          title: title ? title.textContent : null};
});
return {
  recent: rows("recent"),
  hot: rows("hot"),
  bars: bars,
  chart: !!document.querySelector("svg#months"),
  text: document.body.innerText,
  resources: performance.getEntriesByType("resource").map((e) => e.name),
  loaders: document.querySelectorAll("script, link, img, iframe, object, embed").length,
  // Resource Timing leaves out files read through file: URLs, so what could
  // load anything is looked for as well: attributes naming a resource, styles
  // with url(...), imported style sheets and web fonts.
  links: Array.from(document.querySelectorAll("*")).flatMap((e) => {
    const found = [];
    for (const a of e.attributes) {
      if (/^(src|srcset|href|xlink:href|poster|data|action|background)$/i.test(a.name)) {
        found.push(`${e.tagName} ${a.name}=${a.value}`);
      }
    }
    const style = getComputedStyle(e);
    for (const p of ["background-image", "border-image-source", "list-style-image",
                     "mask-image", "cursor", "content"]) {
      const v = style.getPropertyValue(p);
      if (v.includes("url(")) found.push(`${e.tagName} ${p}: ${v}`);
    }
    return found;
  }).concat(Array.from(document.styleSheets).flatMap((sheet) => Array.from(sheet.cssRules)
      .filter((r) => r instanceof CSSImportRule || r instanceof CSSFontFaceRule)
      .map((r) => r.cssText))),
  scrollWidth: document.documentElement.scrollWidth,
  scrollHeight: document.documentElement.scrollHeight,
  innerWidth: window.innerWidth,
  innerHeight: window.innerHeight,
  outerHeight: window.outerHeight,
  pixelRatio: window.devicePixelRatio,
};
"""


class OutOfTime(Exception):
    pass


class WebDriverFailure(Exception):
    pass


def on_alarm(_signal, _frame):
    raise OutOfTime(f"the check took longer than {OVERALL_SECONDS} s")


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Driver:
    """A chromedriver process and the one session it runs."""

    def __init__(self, log_path):
        self.port = free_port()
        self.base = f"http://127.0.0.1:{self.port}"
        self.log = open(log_path, "wb")
        # Its own process group, so that the browsers it starts can be
        # stopped with it.
        self.process = subprocess.Popen(
            [CHROMEDRIVER, f"--port={self.port}"],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT,
            start_new_session=True)
        self.session = None

    def call(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(
            self.base + path, data=data, method=method,
            headers={"Content-Type": "application/json; charset=utf-8"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return json.loads(response.read().decode("utf-8")).get("value")
        except urllib.error.HTTPError as error:
            text = error.read().decode("utf-8", "replace")
            try:
                value = json.loads(text).get("value", {})
                text = f'{value.get("error")}: {value.get("message", "")}'.strip()
            except (ValueError, AttributeError):
                pass
            raise WebDriverFailure(f"{method} {path}: HTTP {error.code}: {text[:2000]}") from None

    def wait_ready(self, seconds=30):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise WebDriverFailure(f"chromedriver ended at once (exit {self.process.returncode})")
            try:
                status = self.call("GET", "/status", timeout=2)
                if status and status.get("ready"):
                    return
            except (urllib.error.URLError, ConnectionError, socket.timeout, WebDriverFailure):
                pass
            time.sleep(0.2)
        raise WebDriverFailure(f"chromedriver did not answer within {seconds} s")

    def start_session(self, profile):
        args = ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                f"--user-data-dir={profile}", f"--window-size={DESKTOP[0]},{DESKTOP[1]}",
                "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                "--disable-background-networking", "--hide-scrollbars"]
        value = self.call("POST", "/session", {"capabilities": {"alwaysMatch": {
            "browserName": "chrome",
            "goog:chromeOptions": {"binary": CHROMIUM, "args": args}}}})
        self.session = value["sessionId"]

    def session_call(self, method, path, body=None):
        return self.call(method, f"/session/{self.session}{path}", body)

    def stop(self):
        if self.session is not None:
            try:
                self.call("DELETE", f"/session/{self.session}", timeout=15)
            except Exception:  # the driver is stopped below either way
                pass
            self.session = None
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(timeout=5)
        # Whatever the driver started and left behind, in its group.
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass
        self.log.close()


def days_text(days):
    return f"last {days} day" if days == 1 else f"last {days} days"


def check_png(data, name, problems):
    """The PNG decodes: signature, chunk CRCs, IHDR, and image data of the
    right size. Answers (width, height) or None."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        problems.append(f"{name}: not a PNG")
        return None
    at = 8
    header = None
    idat = b""
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc = data[at + 8 + length:at + 12 + length]
        if len(body) != length or len(crc) != 4 or \
                struct.unpack(">I", crc)[0] != zlib.crc32(kind + body):
            problems.append(f"{name}: damaged chunk {kind!r}")
            return None
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        at += 12 + length
    if header is None:
        problems.append(f"{name}: no IHDR")
        return None
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        problems.append(f"{name}: unexpected PNG form (depth {depth}, colour {colour})")
        return None
    try:
        pixels = zlib.decompress(idat)
    except zlib.error as error:
        problems.append(f"{name}: image data does not inflate: {error}")
        return None
    if len(pixels) != height * (1 + width * channels):
        problems.append(f"{name}: {len(pixels)} bytes of image data for {width}x{height}")
        return None
    return width, height


def compare_table(view, table_id, got, expected_rows, days, problems):
    if not expected_rows:
        if got is not None:
            problems.append(f"{view}: #{table_id} is shown for an empty list")
        return
    if got is None:
        problems.append(f"{view}: no table #{table_id}")
        return
    if len(got["body"]) != len(expected_rows):
        problems.append(f"{view}: #{table_id} has {len(got['body'])} rows, "
                        f"expected {len(expected_rows)}")
    for rank, (row, want) in enumerate(zip(got["body"], expected_rows), start=1):
        want_cells = [str(rank), want[0]] + [str(n) for n in want[1:]]
        if row != want_cells:
            problems.append(f"{view}: #{table_id} row {rank} shows {row!r}, expected {want_cells!r}")
    if days is not None and not any(days_text(days) in cell.lower() for cell in got["head"]):
        problems.append(f"{view}: the head of #{table_id} {got['head']!r} does not name "
                        f"the '{days_text(days)}'")


def compare_page(view, seen, expected, problems):
    days = expected["recent_days"]
    compare_table(view, "recent", seen["recent"], expected["recent"], days, problems)
    compare_table(view, "hot", seen["hot"], expected["hot"], None, problems)
    if not expected["recent"]:
        sentence = f"No file was downloaded in the {days_text(days)}"
        if sentence not in seen["text"]:
            problems.append(f"{view}: the empty recent list is not shown as '{sentence}'")

    bars = seen["bars"]
    months = expected["months"]
    if not seen["chart"]:
        problems.append(f"{view}: no svg#months")
    if len(bars) != len(months):
        problems.append(f"{view}: {len(bars)} bars, expected {len(months)}")
    for bar, (month, n) in zip(bars, months):
        if bar["month"] != month or bar["downloads"] != str(n):
            problems.append(f"{view}: a bar is {bar['month']}={bar['downloads']}, "
                            f"expected {month}={n}")
        if not bar["title"] or not bar["title"].startswith(f"{month}: {n} download"):
            problems.append(f"{view}: bar {month} has the title {bar['title']!r}")
    for before, after in zip(bars, bars[1:]):
        if not after["left"] > before["left"]:
            problems.append(f"{view}: bar {after['month']} is not right of {before['month']}")
    if bars and max(b["bottom"] for b in bars) - min(b["bottom"] for b in bars) > 1:
        problems.append(f"{view}: the bars do not stand on one line")
    most = max((n for _, n in months), default=0)
    if bars and len(bars) == len(months):
        tallest = next((b["height"] for b, (_, n) in zip(bars, months) if n == most), 0)
        if most > 0 and tallest < 20:
            problems.append(f"{view}: the largest month's bar is only {tallest:.1f} px high")
        for bar, (month, n) in zip(bars, months):
            want = tallest * n / most if most else 0.0
            if abs(bar["height"] - want) > HEIGHT_TOLERANCE_PX:
                problems.append(f"{view}: bar {month} ({n}) is {bar['height']:.2f} px high, "
                                f"expected {want:.2f}")

    if seen["resources"]:
        problems.append(f"{view}: the page loaded {seen['resources']!r}")
    if seen["links"]:
        problems.append(f"{view}: the page refers to resources: {seen['links']!r}")
    if seen["loaders"]:
        problems.append(f"{view}: the page has {seen['loaders']} script, link or embedded elements")


def screenshot(driver, view, width, seen, path, problems):
    """Makes the window as tall as the page and saves a picture of it."""
    frame = max(seen["outerHeight"] - seen["innerHeight"], 0)
    height = min(max(seen["scrollHeight"], 200), 8000) + frame
    driver.session_call("POST", "/window/rect", {"width": width, "height": height})
    data = base64.b64decode(driver.session_call("GET", "/screenshot"))
    path.write_bytes(data)
    size = check_png(data, path.name, problems)
    if size is not None:
        expected_width = round(seen["innerWidth"] * seen["pixelRatio"])
        if abs(size[0] - expected_width) > 2 or size[1] < 200:
            problems.append(f"{view}: the screenshot is {size[0]}x{size[1]}, "
                            f"expected {expected_width} wide")


def run_checks(driver, page, expected, shot, profile, problems):
    driver.start_session(profile)
    driver.session_call("POST", "/window/rect", {"width": DESKTOP[0], "height": DESKTOP[1]})
    driver.session_call("POST", "/url", {"url": page.as_uri()})
    collect = {"script": COLLECT_JS, "args": []}

    seen = driver.session_call("POST", "/execute/sync", collect)
    compare_page("desktop", seen, expected, problems)
    screenshot(driver, "desktop", DESKTOP[0], seen, shot.with_name(shot.stem + "-wide.png"),
               problems)

    driver.session_call("POST", "/window/rect", {"width": PHONE[0], "height": PHONE[1]})
    seen = driver.session_call("POST", "/execute/sync", collect)
    if seen["innerWidth"] > PHONE[0] + 40:
        problems.append(f"phone: the window is {seen['innerWidth']} px wide inside, "
                        f"not about {PHONE[0]}")
    if seen["scrollWidth"] > seen["innerWidth"]:
        problems.append(f"phone: the page is {seen['scrollWidth']} px wide in a window of "
                        f"{seen['innerWidth']} px: it scrolls sideways")
    compare_page("phone", seen, expected, problems)
    screenshot(driver, "phone", PHONE[0], seen, shot, problems)


def main(argv):
    if len(argv) != 4:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 1
    page = pathlib.Path(argv[1]).resolve()
    shot = pathlib.Path(argv[3]).resolve()
    with open(argv[2], encoding="utf-8") as f:
        expected = json.load(f)

    missing = [p for p in (CHROMIUM, CHROMEDRIVER) if not os.access(p, os.X_OK)]
    if missing:
        print(f"check_page: not installed: {', '.join(missing)}")
        return 1 if os.environ.get("QUIBO_REQUIRE_BROWSER") == "1" else SKIP

    signal.signal(signal.SIGALRM, on_alarm)
    signal.alarm(OVERALL_SECONDS)
    problems = []
    with tempfile.TemporaryDirectory(prefix="check-page-", ignore_cleanup_errors=True) as work:
        driver = None
        try:
            driver = Driver(pathlib.Path(work) / "chromedriver.log")
            driver.wait_ready()
            run_checks(driver, page, expected, shot, pathlib.Path(work) / "profile", problems)
        except (OutOfTime, WebDriverFailure, OSError, KeyError, TypeError, ValueError) as error:
            problems.append(f"the browser could not be driven: {error}")
            if driver is not None:
                driver.log.flush()
                log = (pathlib.Path(work) / "chromedriver.log").read_bytes()[-3000:]
                problems.append("chromedriver's last output:\n" + log.decode("utf-8", "replace"))
        finally:
            signal.alarm(0)
            if driver is not None:
                driver.stop()
    for problem in problems:
        print(f"check_page: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
