"""The unit tests (sundown_tests) built for the browser, run inside headless Chromium."""
import re

from browser import BrowserTest

# The one case that starts a child process and is not a run of the binary (those are left out of
# the browser build of the tests, see tests/CMakeLists.txt): the preference store's
# kill-during-save test.
NEED_A_CHILD_PROCESS = ["PreferencesTest.HardKillDuringSavesLeavesOneWholeGeneration"]


class UnitTests(BrowserTest):
    def test_every_unit_test_passes_in_the_browser(self):
        self.open("tests.html", ["--gtest_filter=*-" + ":".join(NEED_A_CHILD_PROCESS), "--gtest_color=no"])
        status = self.wait_for_exit()
        output = self.output()
        failed = re.findall(r"^\[  FAILED  \] (\S+) \(", output, re.M)
        self.assertEqual(status, 0, "failing in the browser: %s\n%s" % (", ".join(failed), output[-6000:]))
        ran = re.search(r"^\[==========\] (\d+) tests? from", output, re.M)
        self.assertIsNotNone(ran, output[-3000:])
        self.assertGreater(int(ran.group(1)), 0)
