"""The browsers the web pages are tested in, behind one small interface, so that a test is
written once and run in each: Debian's chromium through chromedriver and python3-selenium,
and Debian's firefox-esr through its own Marionette protocol (marionette.py).

A browser offers: open(url), script(body, *args), find(selector), active(), hover(node),
keys(text), alert_text(), print_pdf(), requests_beyond(files) and quit(); a node offers attribute(name),
text_content(), text(), displayed(), click(), type(text), clear(), screenshot(path) and
find(selector).
"""
import json
import os
import socket
import threading
import time

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
FIREFOX = "/usr/bin/firefox-esr"
WIDTH, HEIGHT = 1400, 1100

# Keys as the WebDriver protocol names them.
TAB, ENTER, BACKSPACE, ARROW_UP, ESCAPE = "\ue004", "\ue007", "\ue003", "\ue013", "\ue00c"


def wait_until(test, timeout=5.0, pause=0.02):
    """The first true answer of TEST within TIMEOUT seconds, or its last answer."""
    deadline = time.monotonic() + timeout
    while True:
        answer = test()
        if answer or time.monotonic() > deadline:
            return answer
        time.sleep(pause)


def missing_reason(name):
    """Why the browser NAME cannot run here, or None."""
    if name == "chromium":
        try:
            import selenium  # noqa: F401
        except ImportError:
            return "python3-selenium is not installed"
        paths = (CHROMIUM, CHROMEDRIVER)
    elif name == "firefox":
        paths = (FIREFOX,)
    else:
        return "no browser called " + name
    for path in paths:
        if not os.access(path, os.X_OK):
            return path + " is not installed"
    return None


def start(name, folder):
    """A fresh browser NAME whose profile and logs live in FOLDER."""
    return Chromium(folder) if name == "chromium" else Firefox(folder)


def chromium_driver(user_data):
    """Selenium's driver of a headless chromium on the fresh profile USER_DATA, logging the
    requests it makes."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--user-data-dir=" + user_data,
                     "--window-size=%d,%d" % (WIDTH, HEIGHT),
                     "--force-device-scale-factor=1", "--hide-scrollbars",
                     "--font-render-hinting=none"):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)


class Chromium:
    name = "chromium"

    def __init__(self, folder):
        self.driver = chromium_driver(os.path.join(folder, "chromium"))
        self._requests = []

    def open(self, url):
        self.driver.get(url)

    def script(self, body, *args):
        return self._node(self.driver.execute_script(body, *(
            arg.element if isinstance(arg, ChromiumNode) else arg for arg in args)))

    def find(self, selector):
        from selenium.webdriver.common.by import By
        return [ChromiumNode(found) for found in
                self.driver.find_elements(By.CSS_SELECTOR, selector)]

    def active(self):
        return ChromiumNode(self.driver.switch_to.active_element)

    def hover(self, node):
        from selenium.webdriver.common.action_chains import ActionChains
        ActionChains(self.driver, duration=50).move_to_element(node.element).perform()

    def keys(self, text):
        from selenium.webdriver.common.action_chains import ActionChains
        ActionChains(self.driver).send_keys(text).perform()

    def alert_text(self):
        from selenium.common.exceptions import NoAlertPresentException
        try:
            return self.driver.switch_to.alert.text
        except NoAlertPresentException:
            return None

    def requests_beyond(self, files):
        """Every address requested for one of FILES' pages, or by any page opened from the
        network, that is not one of FILES (the browser's own pages, such as its new tab,
        aside): read from the driver's performance log."""
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                self._requests.append((message["params"].get("documentURL", "").split("#")[0],
                                       message["params"]["request"]["url"].split("#")[0]))
        ours = set(files)
        return [url for document, url in self._requests
                if (document in ours or document.startswith(("http:", "https:")))
                and url not in ours]

    def print_pdf(self):
        """The page printed as a PDF on the paper its own style asks for, no margins."""
        import base64
        return base64.b64decode(self.driver.execute_cdp_cmd("Page.printToPDF", {
            "preferCSSPageSize": True, "printBackground": True,
            "marginTop": 0, "marginBottom": 0, "marginLeft": 0, "marginRight": 0})["data"])

    def requested(self):
        self.requests_beyond([])
        return {url for _, url in self._requests}

    def quit(self):
        self.driver.quit()

    @staticmethod
    def _node(value):
        from selenium.webdriver.remote.webelement import WebElement
        if isinstance(value, WebElement):
            return ChromiumNode(value)
        if isinstance(value, list):
            return [Chromium._node(item) for item in value]
        return value


class ChromiumNode:
    def __init__(self, element):
        self.element = element

    def attribute(self, name):
        return self.element.get_dom_attribute(name)

    def text_content(self):
        return self.element.get_property("textContent")

    def text(self):
        return self.element.text

    def displayed(self):
        return self.element.is_displayed()

    def click(self):
        self.element.click()

    def type(self, text):
        self.element.send_keys(text)

    def clear(self):
        self.element.clear()

    def screenshot(self, path):
        self.element.screenshot(path)

    def find(self, selector):
        from selenium.webdriver.common.by import By
        return [ChromiumNode(found) for found in
                self.element.find_elements(By.CSS_SELECTOR, selector)]


class Proxy:
    """An HTTP proxy on the loopback that answers every request with 502 and logs its first
    line: Firefox is set to send every http and https request here, so a page that asked the
    network for anything shows in the log."""

    def __init__(self):
        self.log = []
        self._lock = threading.Lock()
        self._server = socket.socket()
        self._server.bind(("127.0.0.1", 0))
        self._server.listen(16)
        self.port = self._server.getsockname()[1]
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                connection, _ = self._server.accept()
            except OSError:
                return
            with connection:
                connection.settimeout(5)
                received = b""
                try:
                    while b"\r\n" not in received and len(received) < 65536:
                        chunk = connection.recv(4096)
                        if not chunk:
                            break
                        received += chunk
                    connection.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n"
                                       b"Connection: close\r\n\r\n")
                except OSError:
                    pass
                with self._lock:
                    self.log.append(received.split(b"\r\n")[0].decode("latin-1"))

    def requests(self):
        with self._lock:
            return list(self.log)

    def close(self):
        self._server.close()


def quiet_firefox_prefs(proxy_port):
    """Prefs that send every http and https request, the loopback's too, to the proxy, and
    stop Firefox's own traffic (telemetry, remote settings, captive portal and connectivity
    checks, safe browsing, updates, studies, push, plugins' downloads, prefetching)."""
    return {
        "network.proxy.type": 1,
        "network.proxy.http": "127.0.0.1", "network.proxy.http_port": proxy_port,
        "network.proxy.ssl": "127.0.0.1", "network.proxy.ssl_port": proxy_port,
        "network.proxy.share_proxy_settings": True,
        "network.proxy.no_proxies_on": "",
        "network.proxy.allow_hijacking_localhost": True,
        "network.proxy.failover_direct": False,
        "network.http.http3.enable": False,
        "network.trr.mode": 5,
        "toolkit.telemetry.enabled": False, "toolkit.telemetry.unified": False,
        "toolkit.telemetry.archive.enabled": False, "toolkit.telemetry.server": "data:,",
        "datareporting.healthreport.uploadEnabled": False,
        "datareporting.policy.dataSubmissionEnabled": False,
        "datareporting.usage.uploadEnabled": False,
        "browser.ping-centre.telemetry": False,
        "services.settings.server": "data:,#remote-settings-dummy/v1",
        "messaging-system.rsexperimentloader.enabled": False,
        "security.remote_settings.crlite_filters.enabled": False,
        "security.remote_settings.intermediates.enabled": False,
        "security.OCSP.enabled": 0,
        "network.captive-portal-service.enabled": False,
        "network.connectivity-service.enabled": False,
        "browser.safebrowsing.malware.enabled": False,
        "browser.safebrowsing.phishing.enabled": False,
        "browser.safebrowsing.downloads.enabled": False,
        "browser.safebrowsing.downloads.remote.enabled": False,
        "browser.safebrowsing.blockedURIs.enabled": False,
        "browser.safebrowsing.provider.google4.updateURL": "",
        "browser.safebrowsing.provider.google.updateURL": "",
        "browser.safebrowsing.provider.mozilla.updateURL": "",
        "app.update.enabled": False, "app.update.auto": False,
        "app.update.disabledForTesting": True,
        "app.normandy.enabled": False, "app.normandy.api_url": "",
        "app.shield.optoutstudies.enabled": False,
        "dom.push.enabled": False, "dom.push.connection.enabled": False,
        "dom.push.serverURL": "",
        "extensions.update.enabled": False, "extensions.blocklist.enabled": False,
        "extensions.getAddons.cache.enabled": False,
        "extensions.systemAddon.update.enabled": False,
        "extensions.getAddons.discovery.api_url": "data:,",
        "browser.discovery.enabled": False,
        "browser.search.update": False, "browser.region.network.url": "",
        "geo.provider.network.url": "",
        "browser.newtabpage.enabled": False, "browser.startup.page": 0,
        "browser.translations.enable": False, "browser.ml.enable": False,
        "identity.fxaccounts.enabled": False, "network.sntp.pools": "",
        "media.gmp-manager.url": "", "media.gmp-manager.chromium-update-url": "",
        "media.gmp-provider.enabled": False, "media.gmp-widevinecdm.enabled": False,
        "media.gmp-gmpopenh264.enabled": False,
        "network.prefetch-next": False, "network.dns.disablePrefetch": True,
        "network.http.speculative-parallel-limit": 0,
        # One CSS pixel to a screen pixel, as the PNG export at 96 dpi has.
        "layout.css.devPixelsPerPx": "1.0",
    }


class Firefox:
    name = "firefox"

    def __init__(self, folder):
        import marionette
        self._marionette = marionette
        self.proxy = Proxy()
        try:
            self.firefox = marionette.Firefox(FIREFOX, os.path.join(folder, "firefox"),
                                              quiet_firefox_prefs(self.proxy.port),
                                              WIDTH, HEIGHT)
        except BaseException:
            self.proxy.close()
            raise

    def open(self, url):
        self.firefox.navigate(url)

    def script(self, body, *args):
        return self._node(self.firefox.execute(body, *(
            arg.element if isinstance(arg, FirefoxNode) else arg for arg in args)))

    def find(self, selector):
        return [FirefoxNode(found) for found in self.firefox.find(selector)]

    def active(self):
        return FirefoxNode(self.firefox.active_element())

    def hover(self, node):
        # The pointer moves to the node's centre in 50 ms, from where it was, as selenium's
        # move_to_element does.
        self.firefox.perform([{
            "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
            "actions": [{"type": "pointerMove", "duration": 50, "x": 0, "y": 0,
                         "origin": {self._marionette.ELEMENT: node.element.id}}]}])

    def keys(self, text):
        strokes = []
        for key in text:
            strokes += [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]
        self.firefox.perform([{"type": "key", "id": "keyboard", "actions": strokes}])

    def alert_text(self):
        return self.firefox.alert_text()

    def print_pdf(self):
        """The page printed as a PDF, no margins; Firefox takes the paper from the page's
        @page rule."""
        import base64
        return base64.b64decode(self.firefox.command("WebDriver:Print", {
            "background": True, "shrinkToFit": False,
            "margin": {"top": 0, "bottom": 0, "left": 0, "right": 0}}))

    def requests_beyond(self, files):
        """Every request that reached the proxy: none of a page opened from disk should."""
        return self.proxy.requests()

    def quit(self):
        try:
            self.firefox.quit()
        finally:
            self.proxy.close()

    def _node(self, value):
        if isinstance(value, self._marionette.Element):
            return FirefoxNode(value)
        if isinstance(value, list):
            return [self._node(item) for item in value]
        return value


class FirefoxNode:
    def __init__(self, element):
        self.element = element

    def attribute(self, name):
        return self.element.attribute(name)

    def text_content(self):
        return self.element.property("textContent")

    def text(self):
        return self.element.text()

    def displayed(self):
        return self.element.displayed()

    def click(self):
        self.element.click()

    def type(self, text):
        self.element.send_keys(text)

    def clear(self):
        self.element.clear()

    def screenshot(self, path):
        with open(path, "wb") as picture:
            picture.write(self.element.screenshot_png())

    def find(self, selector):
        return [FirefoxNode(found) for found in
                self.element.firefox.find(selector, within=self.element)]
