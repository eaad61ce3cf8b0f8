#!/usr/bin/python3
"""A window printed from its web page, in Debian's chromium or firefox-esr, beside the PDF that
duplora-export draws of the same view: one page, of the figure's size, with the same words and
the same drawing.

    report_print.py [--browser=chromium|firefox] BUILD_PROGRAM EXPORT_PROGRAM SOURCE_DIR [TEST...]

Exits 77 (skipped) with the reason when the browser, what drives it, or poppler is missing.
"""
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browsers  # noqa: E402
from browsers import wait_until  # noqa: E402
from report_in_browser import BROWSER, BUILD, EXPORT, file_url, main, run, write_fasta  # noqa: E402,E501
DPI = 96


def pdf_pages(path):
    """The pages of a PDF: their sizes in points, from pdfinfo."""
    told = run("pdfinfo", "-f", "1", "-l", "1000", path, cwd=os.path.dirname(path)).stdout.decode()
    return [(float(width), float(height)) for width, height in
            re.findall(r"^Page +\d+ size: +([\d.]+) x ([\d.]+) pts", told, re.M)]


def pdf_words(path):
    told = run("pdftotext", "-layout", path, "-", cwd=os.path.dirname(path)).stdout.decode()
    return sorted(told.split())


def grey_picture(path, name):
    """The first page drawn at DPI in grey, as NAME.png beside the PDF."""
    folder = os.path.dirname(path)
    run("pdftoppm", "-r", str(DPI), "-gray", "-png", "-singlefile", "-f", "1", "-l", "1", path,
        os.path.join(folder, name), cwd=folder)
    return os.path.join(folder, name + ".png")


class PrintTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="duplora-print-")
        cls.browser = browsers.start(BROWSER, os.path.join(cls.folder, "profile"))

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def printed(self, page, fragment, into):
        """The page opened from disk and printed as a reader would, on the paper its own
        style asks for."""
        self.browser.open(file_url(page) + fragment)
        self.assertTrue(wait_until(
            lambda: self.browser.script("return document.readyState") == "complete", 60))
        self.assertTrue(wait_until(
            lambda: self.browser.script("return document.querySelector('#figure svg') !== null"),
            10))
        with open(into, "wb") as out:
            out.write(self.browser.print_pdf())
        return into

    def assertSameFigure(self, printed, exported):
        """One page each, of one size (to a point), with the same words, and drawings that
        differ in a few pixels in a hundred at most: text is drawn by two font engines."""
        printed_pages, exported_pages = pdf_pages(printed), pdf_pages(exported)
        self.assertEqual(1, len(printed_pages), printed_pages)
        self.assertEqual(1, len(exported_pages), exported_pages)
        for mine, theirs in zip(printed_pages[0], exported_pages[0]):
            self.assertAlmostEqual(mine, theirs, delta=1.0,
                                   msg="%s against %s" % (printed_pages, exported_pages))
        self.assertEqual(pdf_words(exported), pdf_words(printed))

        first, second = grey_picture(printed, "printed"), grey_picture(exported, "exported")
        folder = os.path.dirname(printed)
        size = lambda name: [int(value) for value in run(
            "identify", "-format", "%w %h", name, cwd=folder).stdout.split()]
        width, height = (min(pair) for pair in zip(size(first), size(second)))
        for name in (first, second):
            run("convert", name, "-alpha", "off", "-crop", "%dx%d+0+0" % (width, height),
                "+repage", name, cwd=folder)
        compared = subprocess.run(["compare", "-metric", "AE", "-fuzz", "35%", first, second,
                                   "null:"], cwd=folder, capture_output=True)
        differing = float(compared.stderr.split()[0])
        self.assertLess(differing / (width * height), 0.02,
                        "%d of %d pixels differ" % (differing, width * height))

    def test_a_views_page_prints_as_its_pdf(self):
        folder = os.path.join(self.folder, "view")
        os.makedirs(folder)
        rng = random.Random(5)
        bases = "".join(rng.choice("ACGT") for _ in range(240))
        write_fasta(os.path.join(folder, "g.fa"), "chr2", bases)
        with open(os.path.join(folder, "marks.bed"), "w") as marks:
            places = ("beside:C", "major:S", "minor:s", "backbone:^")
            for number, at in enumerate(range(3, 80, 7)):
                marks.write("chr2\t%d\t%d\t%s\t0\t%s\n" % (
                    100 + at, 101 + at, places[number % len(places)], "+-"[number % 2]))
        run(BUILD, "g.fa", "--start", "101", "--marks", "marks.bed", "--sites", "cpg",
            "-o", "v.dpl", cwd=folder)
        for options in ([], ["--width", "120mm", "--palette", "--tie", "label", "--label", "lac operator"]):
            run(EXPORT, "v.dpl", "v.html", *options, cwd=folder)
            run(EXPORT, "v.dpl", "v.pdf", *options, cwd=folder)
            self.assertSameFigure(self.printed(os.path.join(folder, "v.html"), "",
                                               os.path.join(folder, "printed.pdf")),
                                  os.path.join(folder, "v.pdf"))

    def test_a_reports_window_prints_alone(self):
        folder = os.path.join(self.folder, "report")
        os.makedirs(os.path.join(folder, "views"))
        rng = random.Random(9)
        bases = "".join(rng.choice("ACGT") for _ in range(600))
        write_fasta(os.path.join(folder, "g.fa"), "chr3", bases)
        with open(os.path.join(folder, "w.bed"), "w") as windows:
            windows.write("chr3\t0\t80\talpha\nchr3\t200\t280\tbeta\nchr3\t400\t480\tgamma\n")
        run(BUILD, "g.fa", "--regions", "w.bed", "--sites", "cpg", "-o", "views/",
            "--figure", "report.html", cwd=folder)
        # The window alone, as the book draws its page: the BED name is its title.
        run(BUILD, "g.fa", "--regions", "w.bed", "--sites", "cpg", "-o", "views/",
            "--figure", "book.pdf", cwd=folder)
        run("pdfseparate", "-f", "2", "-l", "2", "book.pdf", "beta.pdf", cwd=folder)
        printed = self.printed(os.path.join(folder, "report.html"), "#beta",
                               os.path.join(folder, "printed.pdf"))
        # Neither the table nor the filter is on paper: only the window's figure.
        self.assertNotIn("alpha", pdf_words(printed))
        self.assertSameFigure(printed, os.path.join(folder, "beta.pdf"))


if __name__ == "__main__":
    main(PrintTest, tools=("pdfinfo", "pdftotext", "pdftoppm", "pdfseparate", "compare"))
