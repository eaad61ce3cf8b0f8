"""A small client of Firefox's built-in remote protocol, Marionette, for the browser tests.

Debian packages firefox-esr but no geckodriver, so selenium cannot drive it here; Firefox
itself answers the WebDriver commands over Marionette: packets of "LENGTH:JSON" on a local
TCP port, a command being [0, id, name, parameters] and its answer [1, id, error, result].
This module starts a headless Firefox on a fresh profile, waits for the port it chose (the
profile's MarionetteActivePort), and offers the few commands the tests use.
"""
import base64
import json
import os
import socket
import subprocess
import time

SETPRIV = "/usr/bin/setpriv"

# The key of a web element reference in the WebDriver protocol.
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


class MarionetteError(Exception):
    def __init__(self, command, error):
        self.code = error.get("error", "") if isinstance(error, dict) else str(error)
        message = error.get("message", "") if isinstance(error, dict) else ""
        super().__init__("%s: %s: %s" % (command, self.code, message))


def _pref_line(name, value):
    return "user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value))


class Firefox:
    """A headless Firefox on its own profile, driven over Marionette."""

    def __init__(self, program, profile, prefs=None, width=1400, height=1100, start_timeout=90):
        os.makedirs(profile, exist_ok=True)
        with open(os.path.join(profile, "user.js"), "w") as user:
            # Port 0: Firefox takes a free port and writes it to MarionetteActivePort.
            user.write(_pref_line("marionette.port", 0))
            for name, value in (prefs or {}).items():
                user.write(_pref_line(name, value))
        port_file = os.path.join(profile, "MarionetteActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)
        self._log = open(os.path.join(profile, "firefox.log"), "wb")
        environment = dict(os.environ, MOZ_HEADLESS="1", MOZ_CRASHREPORTER_DISABLE="1",
                           MOZ_REMOTE_SETTINGS_DEVTOOLS="1")
        command = [program, "--marionette", "--headless", "--no-remote", "--new-instance",
                   "--profile", profile, "about:blank"]
        # Firefox is ended with the test that started it, even when a timeout kills the test
        # before it could ask Firefox to quit.
        if os.access(SETPRIV, os.X_OK):
            command = [SETPRIV, "--pdeathsig", "TERM"] + command
        self.process = subprocess.Popen(command, stdout=self._log, stderr=subprocess.STDOUT,
                                        env=environment)
        self._socket = None
        self._buffer = b""
        self._next_id = 0
        try:
            self._log_path = os.path.join(profile, "firefox.log")
            port = self._wait_for_port(port_file, start_timeout)
            self._socket = socket.create_connection(("127.0.0.1", port), timeout=start_timeout)
            hello = self._read_packet()
            if hello.get("marionetteProtocol") != 3:
                raise RuntimeError("Firefox speaks Marionette protocol %r, not 3"
                                   % hello.get("marionetteProtocol"))
            self.command("WebDriver:NewSession", {
                "strictFileInteractability": False,
                "unhandledPromptBehavior": "ignore",
                "pageLoadStrategy": "normal"})
            # Headless Firefox opens its window at 1366x768 whatever --window-size says.
            self.command("WebDriver:SetWindowRect", {"width": width, "height": height})
            self.command("WebDriver:SetTimeouts", {"script": 60000, "pageLoad": 60000,
                                                   "implicit": 0})
        except BaseException:
            self.quit()
            raise

    def _wait_for_port(self, port_file, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError("Firefox ended (status %d) before it listened; see %s"
                                   % (self.process.returncode, self._log_path))
            try:
                with open(port_file) as text:
                    written = text.read().strip()
                if written:
                    return int(written)
            except (FileNotFoundError, ValueError):
                pass
            time.sleep(0.05)
        raise RuntimeError("Firefox did not open its Marionette port in %d s; see %s"
                           % (timeout, self._log_path))

    def _read_packet(self):
        while b":" not in self._buffer:
            self._receive()
        length, _, rest = self._buffer.partition(b":")
        size = int(length)
        self._buffer = rest
        while len(self._buffer) < size:
            self._receive()
        packet, self._buffer = self._buffer[:size], self._buffer[size:]
        return json.loads(packet.decode("utf-8"))

    def _receive(self):
        chunk = self._socket.recv(1 << 16)
        if not chunk:
            raise ConnectionError("Firefox closed the Marionette connection")
        self._buffer += chunk

    def command(self, name, parameters=None):
        self._next_id += 1
        message = json.dumps([0, self._next_id, name, parameters or {}]).encode("utf-8")
        self._socket.sendall(str(len(message)).encode("ascii") + b":" + message)
        while True:
            kind, number, error, result = self._read_packet()
            if kind == 1 and number == self._next_id:
                break
        if error:
            raise MarionetteError(name, error)
        # Most commands wrap their answer as {"value": ...}; a few answer a list or null.
        if isinstance(result, dict) and set(result) == {"value"}:
            return result["value"]
        return result

    # The commands the tests use, in WebDriver's terms.
    def navigate(self, url):
        self.command("WebDriver:Navigate", {"url": url})

    def execute(self, script, *args):
        """Runs SCRIPT (a function body reading `arguments`) in the page itself."""
        return self._unwrap(self.command("WebDriver:ExecuteScript", {
            "script": script, "args": [self._wrap(arg) for arg in args],
            "sandbox": None, "newSandbox": False}))

    def execute_async(self, script, *args):
        """Runs SCRIPT in the page and answers what it passes to its last argument, a
        function that the script calls when it is done."""
        return self._unwrap(self.command("WebDriver:ExecuteAsyncScript", {
            "script": script, "args": [self._wrap(arg) for arg in args],
            "sandbox": None, "newSandbox": False}))

    def find(self, selector, within=None):
        parameters = {"using": "css selector", "value": selector}
        if within is not None:
            parameters["element"] = within.id
        return [Element(self, found[ELEMENT])
                for found in self.command("WebDriver:FindElements", parameters)]

    def active_element(self):
        return Element(self, self.command("WebDriver:GetActiveElement")[ELEMENT])

    def alert_text(self):
        """The text of an open alert, or None when none is open."""
        try:
            return self.command("WebDriver:GetAlertText")
        except MarionetteError as error:
            if error.code == "no such alert":
                return None
            raise

    def perform(self, actions):
        self.command("WebDriver:PerformActions", {"actions": actions})
        self.command("WebDriver:ReleaseActions")

    def quit(self):
        """Asks Firefox to quit, and ends it if it does not (or never spoke)."""
        asked = False
        if self._socket is not None:
            try:
                self.command("Marionette:Quit", {"flags": ["eForceQuit"]})
                asked = True
            except (OSError, MarionetteError, ValueError):
                pass
            self._socket.close()
            self._socket = None
        if self.process.poll() is None:
            if not asked:
                self.process.terminate()
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._log.close()

    def _wrap(self, value):
        if isinstance(value, Element):
            return {ELEMENT: value.id}
        return value

    def _unwrap(self, value):
        if isinstance(value, dict):
            if ELEMENT in value and len(value) == 1:
                return Element(self, value[ELEMENT])
            return {key: self._unwrap(item) for key, item in value.items()}
        if isinstance(value, list):
            return [self._unwrap(item) for item in value]
        return value


class Element:
    def __init__(self, firefox, reference):
        self.firefox = firefox
        self.id = reference

    def _ask(self, command, **parameters):
        return self.firefox.command(command, dict(parameters, id=self.id))

    def attribute(self, name):
        return self._ask("WebDriver:GetElementAttribute", name=name)

    def property(self, name):
        return self._ask("WebDriver:GetElementProperty", name=name)

    def text(self):
        return self._ask("WebDriver:GetElementText")

    def displayed(self):
        return self._ask("WebDriver:IsElementDisplayed")

    def click(self):
        self._ask("WebDriver:ElementClick")

    def send_keys(self, text):
        self._ask("WebDriver:ElementSendKeys", text=text)

    def clear(self):
        self._ask("WebDriver:ElementClear")

    def screenshot_png(self):
        return base64.b64decode(self._ask("WebDriver:TakeScreenshot", full=False, hash=False,
                                          scroll=True))
