"""What the browser build's tests share: build/web served on 127.0.0.1, headless Chromium driven
over WebDriver (chromedriver, so input events are the browser's own trusted ones), and the run
started by a page (window.sundownRun, web/sundown-page.js).

Settings (environment): SUNDOWN_WEB_DIR (the built pages, default build/web), SUNDOWN_NATIVE_SUNDOWN
(the desktop binary the browser's runs are compared with), SUNDOWN_CHROMIUM and
SUNDOWN_CHROMEDRIVER (else found on PATH)."""
import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WEB_DIR = os.environ.get("SUNDOWN_WEB_DIR") or os.path.join(ROOT, "build", "web")
NATIVE_SUNDOWN = os.environ.get("SUNDOWN_NATIVE_SUNDOWN") or os.path.join(ROOT, "build", "test", "sundown")
# Generous bounds for a slow, shared machine; a run that needs them is broken, not slow.
RUN_TIMEOUT = float(os.environ.get("SUNDOWN_WEB_RUN_TIMEOUT", "240"))


def _find(setting, *names):
    if os.environ.get(setting):
        return os.environ[setting]
    for name in names:
        path = shutil.which(name)
        if path:
            return path
    raise unittest.SkipTest("no %s found (install chromium and chromium-driver, or set %s)" % (names[0], setting))


class _Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(
        http.server.SimpleHTTPRequestHandler.extensions_map,
        **{".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"},
    )

    def log_message(self, *args):
        pass

    def do_GET(self):
        # A test's own answers first (Server.answers: path -> (status, content type, body)).
        answer = self.server.answers.get(self.path)
        if answer is None:
            return super().do_GET()
        status, kind, body = answer
        self.server.requests.append(self.path)
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def end_headers(self):
        # Every test sees the build as it is now.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


class Server:
    """build/web over HTTP on 127.0.0.1, on a free port, and the answers a test adds (answer())."""

    def __init__(self, directory=WEB_DIR):
        handler = functools.partial(_Handler, directory=directory)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.httpd.answers = {}  # what tests serve besides the build
        self.httpd.requests = []  # the paths of those asked for
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def answer(self, path, status, body, kind="application/json"):
        self.httpd.answers[path] = (status, kind, body.encode() if isinstance(body, str) else body)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def start_chromium(width=1280, height=720, ratio=1):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = _find("SUNDOWN_CHROMIUM", "chromium", "chromium-browser", "google-chrome")
    profile = tempfile.mkdtemp(prefix="sundown-chromium-")
    for flag in (
        "--headless=new",
        # WebGL without a GPU: ANGLE on SwiftShader, which Chromium only allows when asked.
        "--use-angle=swiftshader",
        "--enable-unsafe-swiftshader",
        "--window-size=%d,%d" % (width, height),
        "--user-data-dir=" + profile,
        # Nothing but the pages under test: no background connections to the outside.
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--disable-quic",
        "--disable-default-apps",
        "--disable-features=Translate,MediaRouter,OptimizationHints",
    ):
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to start as root otherwise
    service = Service(executable_path=_find("SUNDOWN_CHROMEDRIVER", "chromedriver"), log_path=os.devnull)
    try:
        driver = webdriver.Chrome(service=service, options=options)
    except Exception:
        shutil.rmtree(profile, ignore_errors=True)
        raise
    driver.sundown_profile = profile
    try:
        driver.set_script_timeout(RUN_TIMEOUT)
        # The window's frame takes some of --window-size; the page gets exactly this many CSS pixels.
        driver.execute_cdp_cmd(
            "Emulation.setDeviceMetricsOverride",
            {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": False},
        )
    except Exception:
        stop_chromium(driver)
        raise
    return driver


def stop_chromium(driver):
    try:
        driver.quit()
    finally:
        shutil.rmtree(driver.sundown_profile, ignore_errors=True)


class BrowserTest(unittest.TestCase):
    """One server and one browser for all cases of a class."""

    @classmethod
    def setUpClass(cls):
        if not os.path.exists(os.path.join(WEB_DIR, "sundown.js")):
            raise unittest.SkipTest("no browser build in %s (run scripts/build-web)" % WEB_DIR)
        cls.server = Server()
        try:
            cls.driver = start_chromium()
        except Exception:
            cls.server.close()
            raise

    @classmethod
    def tearDownClass(cls):
        stop_chromium(cls.driver)
        cls.server.close()

    def open(self, page, args=()):
        query = "&".join("arg=" + _quote(a) for a in args)
        self.driver.get(self.server.url + page + ("?" + query if query else ""))

    def wait_for(self, script, timeout=RUN_TIMEOUT, what="the page"):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = self.driver.execute_script(script)
            if value:
                return value
            time.sleep(0.05)
        self.fail("%s did not get there in %.0f s; its output:\n%s" % (what, timeout, self.output()))

    def output(self):
        lines = self.driver.execute_script("return window.sundownRun ? window.sundownRun.output : []")
        return "\n".join(lines or [])

    def wait_for_exit(self, timeout=RUN_TIMEOUT):
        self.wait_for("return window.sundownRun && window.sundownRun.done", timeout, "the run")
        return self.driver.execute_script("return window.sundownRun.status")

    def run_harness(self, args, files=None, persistent=False):
        """Starts one run of the game in the harness page (a fresh page each time) with `files`
        ({path relative to /: text}) written first; returns (status, stdout lines, stderr lines)
        once it exits. `persistent` keeps the data directory in IndexedDB, as the game's page does;
        else each run starts with an empty one."""
        self.driver.get(self.server.url + "harness.html")
        self.wait_for("return typeof window.sundownHarness === 'function'", 60, "the harness page")
        self.driver.execute_script(
            "window.sundownHarness(arguments[0], arguments[1], {persistent: arguments[2]})",
            list(args), files or {}, persistent)
        status = self.wait_for_exit()
        out, err = self.driver.execute_script("return [window.sundownRun.stdout, window.sundownRun.stderr]")
        return status, out, err

    def out_text(self, path):
        return self.driver.execute_script("return window.sundownRun.text(arguments[0])", path)

    def out_bytes(self, path):
        data = self.driver.execute_script("return window.sundownRun.base64(arguments[0])", path)
        return base64.b64decode(data) if data is not None else None

    def compare_png(self, a, b, tolerance=2):
        """Decodes two PNG files in the page and returns (share of pixels that differ by more than
        `tolerance` in a channel, the largest difference, [width, height] of each)."""
        return self.driver.execute_async_script(
            """
            const [a, b, tolerance, done] = arguments;
            const pixels = async (b64) => {
              const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
              const image = await createImageBitmap(new Blob([bytes], {type: 'image/png'}),
                                                    {premultiplyAlpha: 'none', colorSpaceConversion: 'none'});
              const canvas = new OffscreenCanvas(image.width, image.height);
              const ctx = canvas.getContext('2d');
              ctx.drawImage(image, 0, 0);
              return {w: image.width, h: image.height, data: ctx.getImageData(0, 0, image.width, image.height).data};
            };
            Promise.all([pixels(a), pixels(b)]).then(([p, q]) => {
              if (p.w !== q.w || p.h !== q.h) return done([1, 255, [p.w, p.h], [q.w, q.h]]);
              let differing = 0, largest = 0;
              for (let i = 0; i < p.data.length; i += 4) {
                let d = 0;
                for (let k = 0; k < 4; ++k) d = Math.max(d, Math.abs(p.data[i + k] - q.data[i + k]));
                if (d > tolerance) ++differing;
                if (d > largest) largest = d;
              }
              done([differing / (p.w * p.h), largest, [p.w, p.h], [q.w, q.h]]);
            }, (e) => done([1, 255, String(e), null]));
            """,
            base64.b64encode(a).decode(),
            base64.b64encode(b).decode(),
            tolerance,
        )


def _quote(text):
    from urllib.parse import quote

    return quote(text, safe="")


def run_native(args, files=None):
    """Runs the desktop binary in a fresh directory holding `files` ({relative path: text}), the
    working directory of the run as / is in the page, so relative paths in `args` and in its log
    lines are the same in both. Returns (status, stdout lines, stderr lines, directory)."""
    if not os.path.exists(NATIVE_SUNDOWN):
        raise unittest.SkipTest("no desktop build at %s (set SUNDOWN_NATIVE_SUNDOWN)" % NATIVE_SUNDOWN)
    work = tempfile.mkdtemp(prefix="sundown-native-")
    for path, text in (files or {}).items():
        full = os.path.join(work, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)
    os.makedirs(os.path.join(work, "out"), exist_ok=True)
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null", SUNDOWN_DATA_DIR=os.path.join(work, "data"))
    done = subprocess.run(
        [NATIVE_SUNDOWN] + list(args),
        cwd=work,
        env=env,
        stdin=subprocess.DEVNULL,
        capture_output=True,
        text=True,
        timeout=RUN_TIMEOUT,
    )
    return done.returncode, done.stdout.splitlines(), done.stderr.splitlines(), work


def content_files(prefix):
    """The shipped content as harness files ({prefix/relative path: text}), to change in a test."""
    source = os.path.join(ROOT, "content")
    files = {}
    for base, _, names in os.walk(source):
        for name in names:
            path = os.path.join(base, name)
            with open(path) as f:
                files[prefix + "/" + os.path.relpath(path, source)] = f.read()
    return files
