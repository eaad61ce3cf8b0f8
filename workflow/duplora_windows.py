"""The BED of windows as duplora-build reads it, for the Snakefile and its split step.

duplora-build skips blank lines, "#" comments and "track" or "browser" lines, and takes the
columns of a line apart at tabs, or at runs of spaces when the line holds no tab. The chunks
keep each window's line as the user wrote it (its name included), at its own line number:
the lines of other chunks become blank lines, which duplora-build skips, so that a failing
window is named with the line number and the text of the user's BED.
"""
import os
import sys


def is_comment_line(line):
    text = line.lstrip(" \t\r\n")
    if not text:
        return True
    for word in ("track", "browser"):
        if text.startswith(word) and (len(text) == len(word) or text[len(word)] in " \t\r\n"):
            return True
    return text.startswith("#")


def window_line_numbers(path):
    """The line numbers (from 1) of the BED's windows."""
    with open(path, "rb") as bed:
        return [
            number
            for number, line in enumerate(bed, start=1)
            if not is_comment_line(line.decode("utf-8", "surrogateescape"))
        ]


def chunk_ranges(count, chunk_size):
    """The first and last index (from 0) of each chunk's windows; one empty chunk for none."""
    if count == 0:
        return [(0, -1)]
    return [(first, min(first + chunk_size, count) - 1) for first in range(0, count, chunk_size)]


def split(path, chunk_size, chunk_paths):
    """Writes the chunks' BED files, each window's line at its own line number."""
    with open(path, "rb") as bed:
        lines = bed.read().split(b"\n")
    numbers = window_line_numbers(path)
    ranges = chunk_ranges(len(numbers), chunk_size)
    if len(ranges) != len(chunk_paths):
        sys.exit("the BED of windows changed while the workflow read it: run snakemake again")
    for (first, last), chunk_path in zip(ranges, chunk_paths):
        os.makedirs(os.path.dirname(chunk_path) or ".", exist_ok=True)
        with open(chunk_path, "wb") as chunk:
            written = 0
            for number in numbers[first : last + 1]:
                chunk.write(b"\n" * (number - 1 - written))
                chunk.write(lines[number - 1].rstrip(b"\r") + b"\n")
                written = number
    return len(numbers), len(ranges)


if __name__ == "__main__":
    windows, chunks = split(sys.argv[1], int(sys.argv[2]), sys.argv[3:])
    print(f"{windows} windows in {chunks} chunks")
