"""The game's own page (sundown.html) in a real browser window, played through chromedriver: its key
and touch events are the browser's trusted ones, reaching the game the way a player's do. Each run
is ended from the page (window.sundownRun.stop(), as SIGTERM ends a desktop run) and read back from
its state dump."""
import json
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.keys import Keys

import browser

# The jump button's centre in a 1280x720 frame (the on-screen buttons sit in the bottom corners).
JUMP_BUTTON = (1170, 610)


class GamePage(browser.BrowserTest):
    def start_game(self):
        self.open("sundown.html", ["--scene", "Level1", "--dump", "out/dump.json"])
        self.wait_for(
            "return window.sundownRun && window.sundownRun.output.some((l) => l.includes('Window open'))",
            what="the game's window",
        )
        # A few frames so the rider stands on the ground before anything is pressed.
        frame = self.frame()
        self.wait_for("return window.sundownRun.module.sundownFrames > %d" % (frame + 10), what="the first frames")

    def frame(self):
        return self.driver.execute_script("return window.sundownRun.module.sundownFrames || 0")

    def stop_and_read_rider(self):
        self.driver.execute_script("window.sundownRun.stop()")
        self.assertEqual(self.wait_for_exit(), 0, self.output())
        dump = json.loads(self.out_text("/out/dump.json"))
        for o in dump["objects"]:
            if o["path"] == "Rider":
                motor = next(c for c in o["components"] if c["type"] == "AnimalMotor")
                return o["position"][0], o["position"][1], motor["fields"]["IsGrounded"]
        self.fail("no Rider in the dump")

    def canvas_point(self, x, y):
        """A point of the 1280x720 frame in the page's CSS pixels."""
        w, h = self.driver.execute_script(
            "const r = document.getElementById('canvas').getBoundingClientRect(); return [r.width, r.height]"
        )
        return int(x * w / 1280), int(y * h / 720)

    def test_the_page_fills_the_window_at_the_device_pixel_ratio(self):
        # A phone-like screen: twice as many device pixels as CSS pixels.
        main, self.driver = self.driver, browser.start_chromium(960, 540, ratio=2)
        try:
            self.start_game()
            css, backing, inner = self.driver.execute_script(
                """const c = document.getElementById('canvas'), r = c.getBoundingClientRect();
                   return [[r.width, r.height], [c.width, c.height], [innerWidth, innerHeight]]"""
            )
            self.assertEqual(css, inner)
            self.assertEqual(backing, [1920, 1080])
            self.assertIn("Window open: 1920x1080 pixels", self.output())
            self.stop_and_read_rider()
        finally:
            browser.stop_chromium(self.driver)
            self.driver = main

    def test_holding_right_moves_the_rider(self):
        self.start_game()
        start_x, _, _ = self.stop_and_read_rider()
        self.start_game()
        ActionChains(self.driver).key_down(Keys.ARROW_RIGHT).pause(2.0).key_up(Keys.ARROW_RIGHT).perform()
        x, _, grounded = self.stop_and_read_rider()
        # Walking speed is 2.5 m/s: two seconds held take it well past one metre.
        self.assertGreater(x - start_x, 1.0)
        self.assertTrue(grounded)

    def test_a_touch_on_the_jump_button_jumps(self):
        self.start_game()
        _, ground_y, grounded = self.stop_and_read_rider()
        self.assertTrue(grounded)
        self.start_game()
        x, y = self.canvas_point(*JUMP_BUTTON)
        finger = PointerInput(interaction.POINTER_TOUCH, "finger")
        touch = ActionBuilder(self.driver, mouse=finger)
        touch.pointer_action.move_to_location(x, y).pointer_down().pause(0.1).pointer_up()
        touch.perform()
        time.sleep(0.2)  # in the air for most of a second after the jump
        _, y_after, grounded = self.stop_and_read_rider()
        self.assertFalse(grounded)
        self.assertGreater(y_after - ground_y, 0.3)

    def test_a_reload_keeps_the_saved_progress(self):
        # The game's own progress (LevelProgress in the preference store, on the page's data
        # directory in IndexedDB): a win on Level1 saves Level2, and after a reload the game boots
        # into it. A copy of the content whose Level2 is Level1 again, the finish line a few steps ahead.
        files = browser.content_files("c")
        build = json.loads(files["c/build.json"])
        if "Level2" not in build["scenes"]:
            build["scenes"].append("Level2")
        files["c/build.json"] = json.dumps(build)
        level = json.loads(files["c/scenes/Level1.json"])
        finish = next(o for o in level["objects"] if o.get("tag") == "finishline")
        rider = next(o for o in level["objects"] if o.get("name") == "Rider")
        finish["transform"]["position"] = [rider["transform"]["position"][0] + 2, rider["transform"]["position"][1]]
        files["c/scenes/Level1.json"] = json.dumps(level)
        files["c/scenes/Level2.json"] = files["c/scenes/Level1.json"]
        files["in/ride.txt"] = "0.2 key down Right\n"

        status, _, err = self.run_harness(
            ["--headless", "--content", "c", "--scene", "Level1", "--seconds", "3", "--input", "in/ride.txt",
             "--dump", "out/dump.json"], files, persistent=True)
        self.assertEqual(status, 0, "\n".join(err))
        won = json.loads(self.out_text("/out/dump.json"))
        self.assertEqual(won["prefs"].get("LastUnlockedLevel"), 2, "the win saved the next level")
        self.wait_for("return window.sundownRun.module.sundownDataKept > 0", what="the copy into IndexedDB")

        self.driver.refresh()
        status, _, err = self.run_harness(
            ["--headless", "--content", "c", "--seconds", "5", "--dump", "out/dump.json"], files, persistent=True)
        self.assertEqual(status, 0, "\n".join(err))
        relaunched = json.loads(self.out_text("/out/dump.json"))
        self.assertEqual(relaunched["scene"]["name"], "Level2", "after the splash, the saved level")
