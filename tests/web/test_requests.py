"""Web requests in the page: the browser's fetch driver behind WebRequest, asked for the remote ads
document by the game itself (--ads-config-url) from a real HTTP server on 127.0.0.1."""
import json
import socket

import browser

DOCUMENT = json.dumps({"success": True, "ads_enabled": True, "win_interval": 3, "loss_interval": 5,
                       "auto_show_interstitial": False, "show_before_scene_change": True})


def closed_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebRequests(browser.BrowserTest):
    def test_the_remote_document_is_fetched_or_its_failure_reported(self):
        base = self.server.url.rstrip("/")
        # URL (without its query): (answer served or None, the request's log line, the interval kept)
        cases = {
            base + "/ads.json": ((200, DOCUMENT), "HTTP 200, %d bytes." % len(DOCUMENT), 3),
            base + "/missing.json": ((404, "{}"), "failed: HTTP 404.", None),
            base + "/huge.json": ((200, " " * (64 * 1024 + 1)), "failed: Response body is larger than 64 KiB.", None),
            "http://127.0.0.1:%d/ads.json" % closed_port(): (None, "failed: Couldn't connect to server.", None),
        }
        for url, (answer, logged, interval) in cases.items():
            with self.subTest(url):
                if answer:
                    self.server.answer(url[len(base):] + "?key=secret", *answer)
                code, out, err = self.run_harness(
                    ["--headless", "--scene", "Level1", "--seconds", "2", "--ads-config-url", url + "?key=secret",
                     "--dump", "out/dump.json"])
                self.assertEqual(code, 0, "\n".join(err))
                lines = out + err
                line = next((l for l in lines if "Web request GET " + url in l), None)
                self.assertIsNotNone(line, "no request logged:\n" + "\n".join(lines))
                self.assertTrue(line.endswith(logged), line)
                self.assertNotIn("secret", "\n".join(lines), "the query string stays out of the log")
                prefs = json.loads(self.out_text("/out/dump.json"))["prefs"]
                self.assertEqual(prefs.get("Cowboy_RemoteConfig_WinInterval"), interval, prefs)
        self.assertEqual(len(self.server.httpd.requests), 3, "each served document asked for once")
