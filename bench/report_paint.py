#!/usr/bin/python3
"""Opens a report page in headless chromium (or firefox-esr) RUNS times, a fresh profile
each, and prints the median time to first paint, to the page loaded, to filter the table to
one name and to open that window's figure, in milliseconds, for bench/report.sh.

    report_paint.py PAGE NAME RUNS [chromium|firefox]

Firefox is driven through the tests' Marionette client (tests/e2e/marionette.py), with every
request sent to a logging proxy as in the tests.
"""
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))


class Chromium:
    def __init__(self, profile):
        self.driver = chromium(profile)
        self.driver.set_script_timeout(120)

    def open(self, url):
        self.driver.get(url)

    def script(self, body, *args):
        return self.driver.execute_script(body, *args)

    def script_async(self, body, *args):
        return self.driver.execute_async_script(body, *args)

    def quit(self):
        self.driver.quit()


class Firefox:
    def __init__(self, profile):
        import browsers
        self.browser = browsers.Firefox(profile)

    def open(self, url):
        self.browser.open(url)

    def script(self, body, *args):
        return self.browser.firefox.execute(body, *args)

    def script_async(self, body, *args):
        return self.browser.firefox.execute_async(body, *args)

    def quit(self):
        requests = self.browser.requests_beyond([])
        self.browser.quit()
        if requests:
            raise SystemExit("the page asked the network for %s" % requests)


def chromium(profile):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--user-data-dir=" + profile, "--window-size=1400,1000"):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


# Types the name into the filter and waits for the frame after the table is redrawn; then
# opens the first row and waits for the frame after its figure is drawn (the window's name
# shown above it). Both in the page's own clock.
MEASURE = """
var name = arguments[0], done = arguments[arguments.length - 1];
var filter = document.getElementById('filter');
var start = performance.now();
filter.value = name;
filter.dispatchEvent(new Event('input'));
requestAnimationFrame(function () { setTimeout(function () {
  var filtered = performance.now() - start;
  var rows = document.querySelectorAll('table.windows tbody tr').length;
  var current = document.getElementById('current');
  var opening = performance.now();
  // The figure is drawn once its group is read, which may be after the click returns.
  var drawn = new MutationObserver(function () {
    if (current.textContent.indexOf(name) !== 0) return;
    drawn.disconnect();
    requestAnimationFrame(function () { setTimeout(function () {
      done([filtered, performance.now() - opening, rows,
            document.querySelectorAll('#figure [data-mark]').length]);
    }, 0); });
  });
  drawn.observe(current, {childList: true, characterData: true, subtree: true});
  document.querySelector('table.windows tbody tr').click();
}, 0); });
"""


def main(page, name, runs, kind):
    paint, loaded, filtered, opened = [], [], [], []
    for _ in range(runs):
        with tempfile.TemporaryDirectory() as profile:
            driver = (Firefox if kind == "firefox" else Chromium)(profile)
            try:
                driver.open("file://" + os.path.abspath(page))
                deadline = time.monotonic() + 300
                while driver.script("return document.readyState") != "complete":
                    if time.monotonic() > deadline:
                        raise SystemExit("the page did not load in 300 s")
                    time.sleep(0.01)
                timing = driver.script(
                    "var p = performance.getEntriesByType('paint').filter(e => "
                    "e.name === 'first-contentful-paint')[0];"
                    "var n = performance.getEntriesByType('navigation')[0];"
                    "return [p ? p.startTime : -1, n.loadEventEnd];")
                paint.append(timing[0])
                loaded.append(timing[1])
                result = driver.script_async(MEASURE, name)
                if result[2] != 1:
                    raise SystemExit("filtering to %s left %d rows" % (name, result[2]))
                filtered.append(result[0])
                opened.append(result[1])
            finally:
                driver.quit()
    print("%.1f %.1f %.1f %.1f" % tuple(statistics.median(values)
                                        for values in (paint, loaded, filtered, opened)))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4] if len(sys.argv) > 4 else "chromium")
