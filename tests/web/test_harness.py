"""The same game in both builds: each case runs `sundown` natively and in the browser's harness page
with the same arguments and files, and the two must agree: exit status, every output line, the
state dump byte for byte (determinism across compilers), a screenshot within a small tolerance.

These are also the binary's end-to-end cases (tests/e2e) for the browser, where no process can be
started: what the native tests check of the desktop binary holds in the page because it does
the same."""
import json

import browser

RIDE = "0.5 key down Right\n3.5 key up Right\n3.6 key down Space\n3.7 key up Space\n4.5 key down X\n4.6 key up X\n"
BUTTONS = "0.5 touch down 0 280 110\n2.0 touch up 0 280 110\n2.5 touch down 1 1170 110\n2.6 touch up 1 1170 110\n"
BROKEN = {
    "c/build.json": '{"scenes": ["Boot", "Level1"]}',
    "c/scenes/Boot.json": '{"objects": [{"name": "A", "tag": "Nope"}]}',
    "c/scenes/Level1.json": '{"objects": [\n  {"name": "B" "layer": 3}\n]}',
}
LEVEL1 = ["--headless", "--scene", "Level1"]

# name: (arguments, files, screenshot under out/ or None)
CASES = {
    "help": (["--help"], {}, None),
    "version": (["--version"], {}, None),
    "validate": (["--validate"], {}, None),
    "validate_broken": (["--validate", "--content", "c"], BROKEN, None),
    "bad_option": (["--bogus"], {}, None),
    "bad_scene": (["--headless", "--scene", "Nowhere", "--frames", "1"], {}, None),
    "bad_input": (["--headless", "--input", "in/bad.txt"], {"in/bad.txt": "0.0 key down Right\n1.0 jump\n"}, None),
    "missing_input": (["--headless", "--input", "in/none.txt"], {}, None),
    "screenshot_too_late": (["--headless", "--seconds", "0.5", "--screenshot", "out/late.png", "--screenshot-at", "1"], {}, None),
    "boot_with_touch": (
        ["--headless", "--seconds", "0.75", "--seed", "7", "--input", "in/input.txt", "--dump", "out/dump.json"],
        {"in/input.txt": "0.0 key down Right\n0.5 key up Right\n0.2 touch down 0 640 360\n0.4 touch up 0 700 360\n"},
        None,
    ),
    "level1_buttons": (
        LEVEL1 + ["--seconds", "3", "--input", "in/buttons.txt", "--dump", "out/dump.json"],
        {"in/buttons.txt": BUTTONS},
        None,
    ),
}

# At most this share of a screenshot's pixels may differ by more than 2 levels in a channel: the
# two builds rasterise the same triangles with different compilers' float rounding.
PIXEL_SHARE = 0.002


# Level1 ridden through the gap, a jump and a shot: the ragdoll, the camera and the particles make
# it the run where a difference between the builds shows first.
LEVEL1_RIDDEN = (
    LEVEL1 + ["--seconds", "6", "--input", "in/ride.txt", "--dump", "out/dump.json",
              "--screenshot", "out/shot.png", "--screenshot-at", "3"],
    {"in/ride.txt": RIDE},
    "out/shot.png",
)


class SameGameBothBuilds(browser.BrowserTest):
    def test_level1_ridden_agrees_with_the_desktop_build(self):
        self.agree(*LEVEL1_RIDDEN)

    def test_every_other_case_agrees_with_the_desktop_build(self):
        for name, case in CASES.items():
            with self.subTest(name):
                self.agree(*case)

    def agree(self, args, files, shot):
        native_status, native_out, native_err, work = browser.run_native(args, files)
        status, out, err = self.run_harness(args, files)
        self.assertEqual(status, native_status, "%s: exit status\n%s" % (args, "\n".join(err)))
        self.assertEqual(out, native_out, "%s: stdout" % args)
        self.assertEqual(err, native_err, "%s: stderr" % args)
        if "out/dump.json" in args:
            with open(work + "/out/dump.json") as f:
                native_dump = f.read()
            dump = self.out_text("/out/dump.json")
            self.assertIsNotNone(dump, "no dump in the browser")
            if dump != native_dump:
                self.fail("%s: the dumps differ first at %s" % (args, first_difference(json.loads(dump), json.loads(native_dump))))
        if shot:
            with open(work + "/" + shot, "rb") as f:
                share, largest, size, native_size = self.compare_png(self.out_bytes("/" + shot), f.read())
            self.assertEqual(size, native_size)
            self.assertLessEqual(share, PIXEL_SHARE, "%s: %.4f%% of the pixels differ (by up to %d)" % (args, share * 100, largest))


def first_difference(a, b, path=""):
    if type(a) is not type(b):
        return "%s: %r vs %r" % (path or "/", a, b)
    if isinstance(a, dict):
        for key in sorted(set(a) | set(b)):
            if a.get(key) != b.get(key):
                return first_difference(a.get(key), b.get(key), path + "/" + key)
    elif isinstance(a, list):
        if len(a) != len(b):
            return "%s: %d vs %d items" % (path, len(a), len(b))
        for i, (x, y) in enumerate(zip(a, b)):
            if x != y:
                label = x.get("path", str(i)) if isinstance(x, dict) else str(i)
                return first_difference(x, y, path + "/" + label)
    return "%s: %r (browser) vs %r (desktop)" % (path or "/", a, b)
