#!/usr/bin/python3
"""Opens a report page in headless chromium RUNS times, a fresh profile each, and prints the
median time to first paint, to the page loaded, to filter the table to one name and to open
that window's figure, in milliseconds, for bench/report.sh.

    report_paint.py PAGE NAME RUNS
"""
import os
import statistics
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait


def browser(profile):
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


def main(page, name, runs):
    paint, loaded, filtered, opened = [], [], [], []
    for _ in range(runs):
        with tempfile.TemporaryDirectory() as profile:
            driver = browser(profile)
            try:
                driver.set_script_timeout(120)
                driver.get("file://" + os.path.abspath(page))
                WebDriverWait(driver, 300).until(
                    lambda d: d.execute_script("return document.readyState") == "complete")
                timing = driver.execute_script(
                    "var p = performance.getEntriesByType('paint').filter(e => "
                    "e.name === 'first-contentful-paint')[0];"
                    "var n = performance.getEntriesByType('navigation')[0];"
                    "return [p ? p.startTime : -1, n.loadEventEnd];")
                paint.append(timing[0])
                loaded.append(timing[1])
                result = driver.execute_async_script(MEASURE, name)
                if result[2] != 1:
                    raise SystemExit("filtering to %s left %d rows" % (name, result[2]))
                filtered.append(result[0])
                opened.append(result[1])
            finally:
                driver.quit()
    print("%.1f %.1f %.1f %.1f" % tuple(statistics.median(values)
                                        for values in (paint, loaded, filtered, opened)))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
