"""The engine layer's unit tests (sundown_tests, tests/platform) built for the browser, run inside
headless Chromium."""
import re

from browser import BrowserTest

# Cases the browser cannot run, each for what it needs: a child process (the preference store's
# kill-during-save test), a second thread (the main-thread hand-over from another thread), OpenAL
# Soft's loopback device (the --audio-wav recordings), or a synthesiser (the browser's music was
# rendered when it was built). The web request tests are left out of
# the browser build (tests/CMakeLists.txt).
CANNOT_RUN_IN_A_PAGE = [
    "PreferencesTest.HardKillDuringSavesLeavesOneWholeGeneration",  # a child process
    "MainThreadHandOver.RunsPostsFromAnyThreadInOrderAtTheDrain",  # a second thread
    "AudioOutput.WaveFileHoldsTheSoundsThatPlayed",  # a loopback device
    "AudioOutput.AnUnwritableWaveFileIsAnError",  # a loopback device
    "ClipLibrary.WithoutASoundFontTheMusicIsSilentWithOneWarning",  # a synthesiser
    "ClipLibrary.ACancelledRenderStopsAndFails",  # a synthesiser
    "ClipLibrary.ARenderStartsNoThreadsOfItsOwn",  # a synthesiser
]


class UnitTests(BrowserTest):
    def test_every_engine_unit_test_passes_in_the_browser(self):
        self.open("tests.html", ["--gtest_filter=*-" + ":".join(CANNOT_RUN_IN_A_PAGE), "--gtest_color=no"])
        status = self.wait_for_exit()
        output = self.output()
        failed = re.findall(r"^\[  FAILED  \] (\S+) \(", output, re.M)
        self.assertEqual(status, 0, "failing in the browser: %s\n%s" % (", ".join(failed), output[-6000:]))
        ran = re.search(r"^\[==========\] (\d+) tests? from", output, re.M)
        self.assertIsNotNone(ran, output[-3000:])
        self.assertGreater(int(ran.group(1)), 0)
