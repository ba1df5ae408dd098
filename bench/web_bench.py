"""The browser build's figures, one `name value unit` line each (scripts/bench-web): sizes of the
game's files, the time from page load to the first drawn frame, and the median frame of Level1
ridden in headless Chromium (WebGL on SwiftShader)."""
import gzip
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402


def report(name, value, unit):
    print("%s %s %s" % (name, value, unit), flush=True)


def main():
    for name in ("wasm", "data"):
        path = os.path.join(browser.WEB_DIR, "sundown." + name)
        with open(path, "rb") as f:
            data = f.read()
        report("web_%s_bytes" % name, len(data), "bytes")
        report("web_%s_gzip_bytes" % name, len(gzip.compress(data, 9)), "bytes")

    server = browser.Server()
    driver = browser.start_chromium()
    try:
        first = []
        for _ in range(3):
            driver.get(server.url + "sundown.html?arg=--scene&arg=Level1")
            deadline = time.monotonic() + browser.RUN_TIMEOUT
            while time.monotonic() < deadline:
                at = driver.execute_script("const m = window.sundownRun && window.sundownRun.module; return m && m.sundownFirstFrameAt")
                if at:
                    first.append(at)
                    break
                time.sleep(0.02)
        report("web_first_frame_ms", round(statistics.median(first), 1), "ms")

        # Level1 ridden: Right held for six seconds, the frames of the last five measured.
        ActionChains(driver).key_down(Keys.ARROW_RIGHT).pause(1.0).perform()
        driver.execute_script("const m = window.sundownRun.module; m.sundownFrameMs.length = m.sundownFrameGapMs.length = 0")
        ActionChains(driver).pause(5.0).key_up(Keys.ARROW_RIGHT).perform()
        frames, gaps = driver.execute_script("const m = window.sundownRun.module; return [m.sundownFrameMs, m.sundownFrameGapMs]")
        # The game's work in a frame, and the time from one frame to the next (what the browser's
        # animation frames and SwiftShader's drawing allow).
        report("web_frame_ms", round(statistics.median(frames), 2), "ms")
        report("web_frame_interval_ms", round(statistics.median(gaps), 2), "ms")
    finally:
        browser.stop_chromium(driver)
        server.close()


if __name__ == "__main__":
    main()
