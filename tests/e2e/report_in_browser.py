#!/usr/bin/python3
"""The web pages of duplora-build and duplora-export, opened from disk in a real browser:
Debian's chromium (through chromedriver and python3-selenium) or firefox-esr (through its own
Marionette protocol), the same tests in each.

    report_in_browser.py [--browser chromium|firefox] BUILD_PROGRAM EXPORT_PROGRAM SOURCE_DIR [TEST...]

Exits 77 (skipped) with the reason when the browser, or what drives it, is missing.
"""
import collections
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from urllib.parse import quote

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browsers  # noqa: E402
from browsers import ARROW_UP, BACKSPACE, ENTER, TAB, wait_until  # noqa: E402

SKIPPED = 77

arguments = sys.argv[1:]
BROWSER = "chromium"
if arguments and arguments[0].startswith("--browser="):
    BROWSER = arguments.pop(0).split("=", 1)[1]
elif arguments[:1] == ["--browser"] and len(arguments) > 1:
    BROWSER = arguments[1]
    del arguments[:2]
BUILD, EXPORT, SOURCE = (arguments[:3] + [None, None, None])[:3]
TESTS = arguments[3:]


def run(*arguments, cwd):
    done = subprocess.run(list(arguments), cwd=cwd, capture_output=True)
    if done.returncode != 0:
        raise AssertionError("%s failed: %s" % (arguments, done.stderr.decode("utf-8", "replace")))
    return done


def file_url(path):
    return "file://" + quote(os.path.abspath(path))


def write_fasta(path, name, bases):
    with open(path, "w") as fasta:
        fasta.write(">%s\n" % name)
        for at in range(0, len(bases), 60):
            fasta.write(bases[at:at + 60] + "\n")


def thresholds_symbol(coverage, percent):
    """The symbol a call gets by default: closed at 50 %, open at 20 %, none below coverage 5."""
    if coverage < 5:
        return None
    if percent >= 50:
        return "C"
    if percent >= 20:
        return "c"
    return None


def dna_places(residues, pairs, forward):
    """{(position, strand): (chain, number)} of a duplex's bases: the forward chain's base at
    its own number, a paired base of the other chain at its partner's, and an unpaired one of
    the other chain one column on from the base beside it (the chains run opposite ways)."""
    dna = [(chain, number) for chain, number, kind, _, _ in residues if kind == "dna"]
    partner = {}
    for p, q in pairs:
        partner[p], partner[q] = q, p
    other = collections.Counter(q[0] for p, q in partner.items()
                                if p[0] == forward).most_common(1)[0][0]
    reverse = [key for key in dna if key[0] == other]
    places = {}
    for chain, number in dna:
        if chain == forward:
            places[(int(number), "forward")] = (chain, number)
    paired = [at for at, key in enumerate(reverse) if key in partner]
    for at, key in enumerate(reverse):
        if key in partner:
            position = int(partner[key][1])
        else:
            beside = min(paired, key=lambda other: abs(other - at))
            position = int(partner[reverse[beside]][1]) - (at - beside)
        places[(position, "reverse")] = key
    return places


class Page:
    """What the page shows, read through the browser."""

    def __init__(self, browser):
        self.browser = browser

    def marks(self):
        found = []
        for node in self.browser.find("#figure [data-mark]"):
            found.append({
                "node": node,
                "rank": int(node.attribute("data-mark")),
                "position": int(node.attribute("data-position")),
                "strand": node.attribute("data-strand"),
                "symbol": node.attribute("data-symbol"),
            })
        return sorted(found, key=lambda mark: mark["rank"])

    def pop(self):
        """The pop-up: its own rows, and each origin's heading and rows."""
        pops = self.browser.find("#pop")
        if not pops or not pops[0].displayed():
            return None
        pop = pops[0]
        pairs = lambda table: [(row.find("th")[0].text(), row.find("td")[0].text())
                               for row in table.find("tr")]
        told = {"mark": dict(pairs(pop.find("table.mark")[0])), "origins": []}
        for section in pop.find("section.origin"):
            rows = pairs(section.find("table")[0])
            told["origins"].append({
                "heading": section.find("h3")[0].text(),
                "notes": dict(rows),
                "rows": rows,
            })
        return told

    def hover(self, mark):
        # The pointer goes to the mark's centre as a reader's would, from where it was.
        self.browser.hover(mark["node"])
        shown = "{:,}".format(mark["position"])
        told = wait_until(lambda: (lambda pop: pop if pop and pop["mark"].get("position")
                                   == shown else None)(self.pop()))
        if told is None:
            raise AssertionError("no pop-up for the mark at %s" % shown)
        return told


class ReportTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="duplora-report-")
        cls.browser = browsers.start(BROWSER, os.path.join(cls.folder, "profile"))
        cls.page = Page(cls.browser)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def open(self, path, fragment=""):
        self.browser.open(file_url(path) + fragment)
        self.assertTrue(wait_until(
            lambda: self.browser.script("return document.readyState") == "complete", 60))

    def find(self, selector):
        return self.browser.find(selector)

    def one(self, selector):
        found = self.browser.find(selector)
        self.assertEqual(1, len(found), selector)
        return found[0]

    def work(self, name):
        folder = os.path.join(self.folder, name)
        os.makedirs(folder, exist_ok=True)
        return folder

    # A window of bedMethyl calls on both strands, some below the thresholds, some outside.
    def bedmethyl_view(self):
        folder = self.work("bedmethyl")
        rng = random.Random(7)
        bases = "".join(rng.choice("ACGT") for _ in range(200))
        bases = "".join("CG" if at % 9 == 3 else bases[at:at + 2] for at in range(0, 200, 2))
        write_fasta(os.path.join(folder, "g.fa"), "chr7", bases)
        lines = []
        for at in range(len(bases) - 1):
            if bases[at:at + 2] != "CG":
                continue
            for start, strand in ((at, "+"), (at + 1, "-")):
                coverage = rng.randint(2, 40)
                modified = rng.randint(0, coverage)
                other = rng.randint(0, 3)
                lines.append("\t".join(str(value) for value in (
                    "chr7", start, start + 1, "m", coverage, strand, start, start + 1, "255,0,0",
                    coverage, "%.2f" % (100.0 * modified / coverage), modified,
                    coverage - modified, 0, other, rng.randint(0, 2), 0, rng.randint(0, 4))))
        with open(os.path.join(folder, "calls.bed"), "w") as calls:
            calls.write("#chrom\tstart\tend\tcode\n" + "\n".join(lines) + "\n")
        run(BUILD, "g.fa", "--start", "11", "--marks", "calls.bed", "-o", "v.dpl",
            "--figure", "v.html", cwd=folder)
        return folder

    def test_every_bedmethyl_mark_tells_its_line(self):
        folder = self.bedmethyl_view()
        # The test's own reading of the calls: a + line marks the forward base, a - line the
        # reverse strand's base at that position; the window is bases 11 to 90.
        calls = {}
        with open(os.path.join(folder, "calls.bed")) as text:
            for number, line in enumerate(text, start=1):
                if line.startswith("#"):
                    continue
                columns = line.rstrip("\n").split("\t")
                position = int(columns[1]) + 1
                strand = "forward" if columns[5] == "+" else "reverse"
                symbol = thresholds_symbol(int(columns[9]), float(columns[10]))
                if 11 <= position <= 90 and symbol:
                    calls[(position, strand)] = (number, columns, symbol)
        self.open(os.path.join(folder, "v.html"))
        marks = self.page.marks()
        self.assertEqual({key: call[2] for key, call in calls.items()},
                         {(mark["position"], mark["strand"]): mark["symbol"] for mark in marks})
        for mark in marks:
            number, columns, symbol = calls[(mark["position"], mark["strand"])]
            told = self.page.hover(mark)
            self.assertEqual(str(mark["position"]), told["mark"]["position"])
            self.assertEqual(mark["strand"], told["mark"]["strand"])
            self.assertIn("(%s)" % symbol, told["mark"]["symbol"])
            self.assertEqual(1, len(told["origins"]), told)
            origin = told["origins"][0]
            self.assertEqual("bedMethyl: calls.bed, line %d" % number, origin["heading"])
            expected = {"record": columns[0], "code": columns[3], "strand": columns[5],
                        "coverage": columns[9], "percent modified": columns[10],
                        "modified": columns[11], "canonical": columns[12],
                        "other modified": columns[13], "deleted": columns[14],
                        "failed": columns[15], "differing": columns[16], "no call": columns[17]}
            self.assertEqual(expected, {label: origin["notes"].get(label) for label in expected})
            # The SVG's own title tells the same, for a reader without the script.
            title = mark["node"].find("title")[0].text_content()
            self.assertIn("line %d" % number, title)
            self.assertIn("coverage %s" % columns[9], title)

    def test_tab_goes_through_the_marks_in_the_references_order(self):
        folder = self.bedmethyl_view()
        self.open(os.path.join(folder, "v.html"))
        marks = self.page.marks()
        self.assertGreater(len(marks), 5)
        self.browser.script("document.activeElement.blur()")
        reached = []
        for _ in marks:
            self.browser.keys(TAB)
            active = self.browser.active()
            reached.append((int(active.attribute("data-position")),
                            active.attribute("data-strand")))
            told = self.page.pop()
            self.assertIsNotNone(told, "no pop-up on focus")
            self.assertEqual(str(reached[-1][0]), told["mark"]["position"])
        expected = sorted(((mark["position"], mark["strand"]) for mark in marks),
                          key=lambda key: (key[0], key[1] != "forward"))
        self.assertEqual(expected, reached)

    def test_every_mark_of_reads_tells_its_counts(self):
        folder = self.work("reads")
        run("/usr/bin/python3", os.path.join(SOURCE, "tests/reads/synthetic_modbam.py"), folder,
            cwd=folder)
        run(BUILD, "ref.fa", "--start", "41", "--min-coverage", "5", "--reads", "reads.bam",
            "-o", "v.dpl", "--figure", "v.html", cwd=folder)
        truth = {}
        with open(os.path.join(folder, "truth.tsv")) as text:
            for line in text:
                start, strand, modified, canonical = line.split()
                truth[(int(start) + 1, "forward" if strand == "+" else "reverse")] = (
                    int(modified), int(canonical))
        expected = {}
        for (position, strand), (modified, canonical) in truth.items():
            symbol = thresholds_symbol(modified + canonical,
                                       100.0 * modified / max(1, modified + canonical))
            if 41 <= position <= 120 and symbol:
                expected[(position, strand)] = symbol
        self.open(os.path.join(folder, "v.html"))
        marks = self.page.marks()
        self.assertTrue(expected)
        self.assertEqual(expected, {(mark["position"], mark["strand"]): mark["symbol"]
                                    for mark in marks})
        for mark in marks:
            told = self.page.hover(mark)
            self.assertEqual(1, len(told["origins"]), told)
            origin = told["origins"][0]
            self.assertTrue(origin["heading"].startswith("reads: reads.bam"), origin["heading"])
            modified, canonical = truth[(mark["position"], mark["strand"])]
            notes = origin["notes"]
            self.assertEqual((str(modified), str(canonical)), (notes["modified"], notes["canonical"]))
            for label in ("reads used", "reads passed by", "calls counted", "threshold"):
                self.assertIn(label, notes)
            self.assertGreater(int(notes["reads used"]), 0)

    def test_every_mark_of_an_enzyme_tells_its_site(self):
        folder = self.work("enzymes")
        rng = random.Random(3)
        bases = "".join(rng.choice("ACT") for _ in range(100))
        bases = bases[:12] + "GAATTC" + bases[18:40] + "GGATCC" + bases[46:70] + "GAATTC" + bases[76:]
        write_fasta(os.path.join(folder, "g.fa"), "chrE", bases)
        run(BUILD, "g.fa", "--enzyme", "EcoRI,BamHI", "-o", "v.dpl", "--figure", "v.html",
            cwd=folder)
        # The test's own search: each site's bases on both strands, each read from its start.
        sites = {}
        for enzyme, site in (("EcoRI", "GAATTC"), ("BamHI", "GGATCC")):
            for match in re.finditer(site, bases[:80]):
                sites[(match.start() + 1, match.end())] = (enzyme, site)
        self.open(os.path.join(folder, "v.html"))
        marks = self.page.marks()
        site_marks = {(mark["position"], mark["strand"]) for mark in marks if mark["symbol"] == "t"}
        self.assertEqual({(position, strand) for first, last in sites
                          for position in range(first, last + 1)
                          for strand in ("forward", "reverse")}, site_marks)
        for mark in marks:
            told = self.page.hover(mark)
            self.assertEqual(1, len(told["origins"]), told)
            origin = told["origins"][0]
            first, last = (int(value) for value in origin["notes"]["bases"].split("-"))
            enzyme, site = sites[(first, last)]
            self.assertTrue(origin["heading"].startswith("site: " + enzyme), origin["heading"])
            self.assertEqual(site, origin["notes"]["site"])
            self.assertIn("cut", origin["notes"])
            if mark["symbol"] == "t":
                self.assertTrue(first <= mark["position"] <= last)
            else:
                self.assertEqual("^", mark["symbol"])
                self.assertTrue(first - 1 <= mark["position"] <= last + 1)

    def test_every_contact_of_a_structure_tells_its_atoms(self):
        sys.path.insert(0, os.path.join(SOURCE, "tests", "structures"))
        import contacts_oracle
        structures = [("/usr/share/BALL-1.5/structures/1A1F.pdb", [], 0),
                      ("/usr/share/doc/python-biopython-doc/Tests/PDB/1LCD.pdb.gz",
                       ["--models-min", "2"], 2)]
        if not all(os.path.exists(path) for path, _, _ in structures):
            self.skipTest("install libball1.5-data and python-biopython-doc")
        folder = self.work("structures")
        told_models = False
        for path, options, least in structures:
            residues, pairs, contacts = contacts_oracle.computed(path, least=least)
            run(BUILD, "--structure", path, "--forward", "B", *options, "-o", "v.dpl",
                "--figure", "v.html", cwd=folder)
            place = dna_places(residues, pairs, "B")
            residue_names = {(chain, number): name for chain, number, _, name, _ in residues}
            self.open(os.path.join(folder, "v.html"))
            marks = self.page.marks()
            self.assertTrue(marks)
            shown = set()
            for mark in marks:
                told = self.page.hover(mark)
                self.assertEqual(1, len(told["origins"]), told)
                origin = told["origins"][0]
                self.assertEqual("contact: " + path, origin["heading"])
                self.assertIn((mark["position"], mark["strand"]), place)
                dna = place[(mark["position"], mark["strand"])]
                if origin["rows"] == [("base", "pairs with none")]:
                    self.assertEqual("^", mark["symbol"])
                    self.assertFalse(any(dna in pair for pair in pairs), dna)
                    continue
                for label, text in origin["rows"]:
                    self.assertEqual("contact", label)
                    found = re.fullmatch(r"(\S+) (\S+) (\S+) (\S+) to (\S+), (\d+\.\d\d) \u00c5"
                                         r"(, hydrogen bond)?(?:, in (\d+) models)?", text)
                    self.assertTrue(found, text)
                    chain, residue, number, atom, dna_atom, distance, bond, models = found.groups()
                    key = (chain, number, atom) + dna + (dna_atom,)
                    self.assertIn(key, contacts, "%s at %s" % (text, mark))
                    near, hydrogen_bond, in_models = contacts[key]
                    self.assertEqual(residue_names[(chain, number)], residue)
                    self.assertLessEqual(abs(near - float(distance)), 0.0051, text)
                    if abs(near - 3.5) > 1e-3:
                        self.assertEqual(hydrogen_bond, bool(bond), text)
                    self.assertEqual(in_models, int(models or 1), text)
                    told_models = told_models or in_models > 1
                    shown.add(key)
            # Every contact is told by some mark, but those at the very limit, where single
            # precision may put it on either side.
            self.assertEqual(set(), {key for key, (near, _, _) in contacts.items()
                                     if key not in shown and abs(near - 3.9) > 1e-3})
        self.assertTrue(told_models)

    def regions_report(self):
        folder = self.work("regions")
        rng = random.Random(11)
        bases = "".join(rng.choice("ACGT") for _ in range(600))
        write_fasta(os.path.join(folder, "g.fa"), "chr3", bases)
        with open(os.path.join(folder, "w.bed"), "w") as windows:
            windows.write("chr3\t0\t80\talpha\nchr3\t200\t280\tbeta\nchr3\t400\t480\tgamma\n")
        os.makedirs(os.path.join(folder, "views"), exist_ok=True)
        run(BUILD, "g.fa", "--regions", "w.bed", "--sites", "cpg", "-o", "views/",
            "--figure", "report.html", cwd=folder)
        return folder

    def numbered_report(self, name, record, count, seed):
        """NAME.html: a report of COUNT windows of 80 bases, one every 100 of a random record,
        named w0, w1, ... with as many digits as the last needs; in the folder NAME."""
        folder = self.work(name)
        rng = random.Random(seed)
        bases = "".join(rng.choice("ACGT") for _ in range(count * 100 + 100))
        write_fasta(os.path.join(folder, "g.fa"), record, bases)
        digits = len(str(count - 1))
        with open(os.path.join(folder, "w.bed"), "w") as windows:
            for number in range(count):
                windows.write("%s\t%d\t%d\tw%0*d\n" % (record, number * 100, number * 100 + 80,
                                                      digits, number))
        os.makedirs(os.path.join(folder, "views"), exist_ok=True)
        run(BUILD, "g.fa", "--regions", "w.bed", "--sites", "cpg", "-o", "views/",
            "--figure", name + ".html", cwd=folder)
        return folder

    def current(self):
        return self.one("#current").text()

    def assertShows(self, name):
        """The window NAME is shown (its figure is drawn as soon as its group is read)."""
        self.assertTrue(wait_until(lambda: self.current().startswith(name)), self.current())

    def test_the_address_names_a_window_and_the_table_finds_one(self):
        folder = self.regions_report()
        self.open(os.path.join(folder, "report.html"), "#beta")
        self.assertShows("beta")
        positions = [mark["position"] for mark in self.page.marks()]
        self.assertTrue(positions and all(201 <= position <= 280 for position in positions))

        search = self.one("#filter")
        search.type("gam")
        rows = self.find("table.windows tbody tr")
        self.assertEqual(["gamma"], [row.find("td")[0].text() for row in rows])
        search.type(ENTER)
        self.assertShows("gamma")
        self.assertEqual("#gamma", self.browser.script("return location.hash"))
        search.clear()
        search.type(" ")
        search.type(BACKSPACE)
        search.type(ARROW_UP)
        self.assertShows("beta")
        # A reader clicks a row's name (Firefox's driver will not click a <tr> itself).
        self.find("table.windows tbody tr td")[0].click()
        self.assertShows("alpha")
        # Sorting by name, twice, puts the last name first.
        heading = self.find("table.windows thead th")[0]
        heading.click()
        heading.click()
        first = self.find("table.windows tbody tr td")[0]
        self.assertEqual("gamma", first.text())
        # An address naming no window leaves the one shown.
        self.browser.script("location.hash = '#nowhere'")
        time.sleep(0.2)
        self.assertShows("alpha")

    def test_the_window_asked_for_last_is_the_one_shown(self):
        # Windows are read a group at a time: asking for one whose group is still to be read,
        # then at once for one whose group is read, leaves the second shown. Both are asked
        # through the filter and Enter in one script, quicker than any typing, so that the
        # first group is still being read when the second window is asked for.
        folder = self.numbered_report("last", "chrL", 150, 13)
        self.open(os.path.join(folder, "last.html"))
        self.assertShows("w000")
        for far, near in (("w140", "w001"), ("w070", "w141")):
            self.browser.script("""
                var filter = document.getElementById('filter');
                for (var at = 0; at < arguments.length; ++at) {
                  filter.value = arguments[at];
                  filter.dispatchEvent(new Event('input'));
                  filter.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}));
                }""", far, near)
            self.assertShows(near)
            time.sleep(0.5)
            self.assertShows(near)
            self.assertEqual("#" + near, self.browser.script("return location.hash"))
            first = int(near[1:]) * 100 + 1
            positions = [mark["position"] for mark in self.page.marks()]
            self.assertTrue(positions and all(first <= position < first + 80
                                              for position in positions), positions)

    def test_nothing_but_the_file_is_requested(self):
        folder = self.regions_report()
        # Even a view whose marks file named a page to fetch fetches nothing.
        with open(os.path.join(folder, "fetch.bed"), "w") as marks:
            marks.write('chr3\t5\t6\t<img src="http://127.0.0.1:9/x.png">\t0\t+\n')
        run(BUILD, "g.fa", "--symbol", "S", "--place", "major", "--marks", "fetch.bed",
            "-o", "fetch.dpl", "--figure", "fetch.html", cwd=folder)
        pages = [(os.path.join(folder, "report.html"), "#gamma"),
                 (os.path.join(folder, "fetch.html"), "")]
        resources = "return performance.getEntriesByType('resource').map(e => e.name)"
        for path, fragment in pages:
            self.open(path, fragment)
            self.assertEqual([], self.browser.script(resources))
            for mark in self.page.marks():
                self.page.hover(mark)
            if fragment:
                self.one("#filter").type("al" + ENTER)
                self.assertShows("alpha")
            self.assertEqual([], self.browser.script(resources))
        ours = [file_url(path) for path, _ in pages]
        self.assertEqual([], self.browser.requests_beyond(ours))
        if self.browser.name == "chromium":
            # The driver's log saw the pages themselves.
            self.assertLessEqual(set(ours), self.browser.requested())
        # The log would tell a request to the network: a page's own address on it is there.
        probe = "http://duplora.invalid/probe.html"
        try:
            self.browser.open(probe)
        except Exception:
            pass  # An address that cannot be reached may be an error to the driver.
        self.assertTrue(wait_until(lambda: any(probe in request for request in
                                               self.browser.requests_beyond(ours))),
                        self.browser.requests_beyond(ours))

    def test_the_figure_in_the_page_matches_the_png_export(self):
        folder = self.bedmethyl_view()
        run(EXPORT, "v.dpl", "v.png", "--dpi", "96", "--first-base", "11", cwd=folder)
        run(EXPORT, "v.dpl", "e.html", "--first-base", "11", cwd=folder)
        self.open(os.path.join(folder, "e.html"))
        svg = self.one("#figure svg")
        svg.screenshot(os.path.join(folder, "shot.png"))
        size = lambda name: [int(value) for value in run(
            "identify", "-format", "%w %h", name, cwd=folder).stdout.split()]
        width, height = (min(pair) for pair in zip(size("shot.png"), size("v.png")))
        for name in ("shot.png", "v.png"):
            run("convert", name, "-alpha", "off", "-crop", "%dx%d+0+0" % (width, height),
                "+repage", "-colorspace", "Gray", "c-" + name, cwd=folder)
        compared = subprocess.run(["compare", "-metric", "AE", "-fuzz", "35%", "c-shot.png",
                                   "c-v.png", "null:"], cwd=folder, capture_output=True)
        differing = float(compared.stderr.split()[0])
        # Text is drawn by two font engines and edges are smoothed apart: a few pixels in a
        # hundred may differ, never the drawing.
        self.assertLess(differing / (width * height), 0.02,
                        "%d of %d pixels differ" % (differing, width * height))

    def test_thirty_thousand_windows_open_and_filter(self):
        folder = self.numbered_report("many", "chrM", 30000, 5)
        self.open(os.path.join(folder, "many.html"))
        shown = self.one("#shown").text()
        self.assertTrue(shown.startswith("30,000 of 30,000 windows"), shown)
        self.one("#filter").type("w29876")
        rows = self.find("table.windows tbody tr")
        self.assertEqual(1, len(rows))
        rows[0].find("td")[0].click()
        self.assertShows("w29876")
        positions = [mark["position"] for mark in self.page.marks()]
        self.assertTrue(all(2987601 <= position <= 2987680 for position in positions))

    def test_hostile_names_and_comments_stand_as_text(self):
        folder = self.work("hostile")
        hostile = b'</svg><script>window.pwned=1</script><img src=x onerror="window.pwned=2">\'"\x80\xff'
        write_fasta(os.path.join(folder, "g.fa"), "chrH", "ACGT" * 30)
        with open(os.path.join(folder, "hostile.bed"), "wb") as marks:
            marks.write(b"chrH\t4\t5\t" + hostile + b"\t0\t+\n")
        comment = '</svg><script>window.pwned=3</script>"\''
        # A view file holds no double quote: the view read back has a single quote for it.
        read_back = comment.replace('"', "'")
        run(BUILD, "g.fa", "--symbol", "S", "--place", "major", "--marks", "hostile.bed",
            "--comment", comment, "-o", "h.dpl", "--figure", "h.html", cwd=folder)
        view_name = '<img src=x onerror="window.pwned=4">\'"'
        shutil.copy(os.path.join(folder, "h.dpl"), os.path.join(folder, view_name + ".dpl"))
        run(EXPORT, "h.dpl", view_name + ".dpl", "many.html", cwd=folder)
        shown_bytes = '</svg><script>window.pwned=1</script><img src=x onerror="window.pwned=2">\'"\\x80\\xFF'
        for page, fragment in (("h.html", ""), ("many.html", "#" + quote(view_name))):
            self.open(os.path.join(folder, page), fragment)
            self.assertIsNone(self.browser.alert_text())
            self.assertIsNone(self.browser.script("return window.pwned"))
            self.assertEqual(self.browser.script("return document.scripts.length"),
                             len(self.find("script")))
            self.assertEqual(0, len(self.find("img")))
            comment_text = self.one("#figure text.comment")
            kept_comment = comment if page == "h.html" else read_back
            self.assertEqual(kept_comment, comment_text.text_content())
            marks = self.page.marks()
            self.assertEqual(1, len(marks))
            told = self.page.hover(marks[0])
            self.assertEqual(kept_comment, told["mark"]["comment"])
            title = marks[0]["node"].find("title")[0]
            if page == "h.html":
                self.assertEqual(shown_bytes, told["origins"][0]["notes"]["name"])
                self.assertIn(shown_bytes, title.text_content())
            else:
                # A view read from its file tells what the view holds, no more.
                self.assertEqual([], told["origins"])
            if page == "many.html":
                names = [row.find("td")[0].text() for row in self.find("table.windows tbody tr")]
                self.assertEqual(["h", view_name], names)
                self.assertShows(view_name)


def main(cases, tools=()):
    """Runs the tests named on the command line (all without names) of the class in the
    browser asked for; skipped (77) with the reason when it or one of the tools is missing."""
    reason = browsers.missing_reason(BROWSER)
    for tool in tools:
        if not reason and shutil.which(tool) is None:
            reason = tool + " is not installed"
    if reason:
        print("skipped: " + reason)
        sys.exit(SKIPPED)
    suite = (unittest.TestSuite(cases(name) for name in TESTS) if TESTS
             else unittest.defaultTestLoader.loadTestsFromTestCase(cases))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main(ReportTest)
