/*
 * Builds HTML pages that show figures as inline SVG and tell the data of a mark when it is pointed
 * at, focused or clicked. tellFigure turns a window into SVG plus JSON, tied together by a mark's
 * rank in reference order, which the embedded script looks up. figureHtml puts one such figure
 * into a page. FigureReport streams a page of many windows: the constructor writes head and table,
 * addWindow collects figures that writeGroup sends out in compressed groups, and finish adds the
 * last group, the index and the script. Group and slot numbers in the index follow that writing
 * order.
 */
#include "figure/FigureHtml.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <new>
#include <numeric>
#include <set>

#include <zlib.h>

#include "core/CodePage437.h"
#include "core/MessageText.h"
#include "core/Symbols.h"
#include "core/ViewInfo.h"
#include "figure/FigureSvg.h"
#include "figure/XmlWriter.h"

namespace duplora {
namespace {

// Windows whose figures are kept together, their shared SVG lines once: more saves more
// bytes, fewer makes a window's first opening quicker.
constexpr std::size_t kGroupWindows = 64;

// The page's script may run inline and its style stand inline; nothing else may load, from
// anywhere, whatever a text of the page held.
constexpr std::string_view kContentPolicy =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
    "img-src data:; base-uri 'none'; form-action 'none'";

// Shared by both kinds of page: the rules under .report apply when pageHead sets that class on the
// body. The pop-up ignores the pointer until it is pinned, so that lying over a mark it does not
// take the pointer from it. The text goes into the style element unescaped and so must not hold a
// closing style tag.
constexpr std::string_view kStyle = R"css(
html { -webkit-text-size-adjust: 100%; }
body { margin: 0; font: 14px/1.4 system-ui, sans-serif; color: #111; background: #fff; }
#figure svg { display: block; }
#figure .symbols circle, #figure .symbols rect, #figure .symbols path {
  pointer-events: all; cursor: pointer; }
#figure [data-mark]:focus { outline: 2px solid #0072B2; outline-offset: 1px; }
#pop { position: fixed; z-index: 10; max-width: 32em; background: #fffff4; color: #111;
  border: 1px solid #555; border-radius: 4px; padding: 6px 8px; font-size: 13px;
  box-shadow: 0 2px 6px rgba(0,0,0,.3); overflow-wrap: anywhere; pointer-events: none; }
#pop.pinned { pointer-events: auto; }
#pop[hidden] { display: none; }
#pop h2 { font-size: 13px; margin: 0 0 4px; }
#pop h3 { font-size: 12px; margin: 6px 0 2px; font-weight: 600; }
#pop table { border-collapse: collapse; }
#pop th { text-align: left; font-weight: normal; color: #444; padding: 0 8px 0 0;
  vertical-align: top; white-space: nowrap; }
#pop td { padding: 0; font-family: ui-monospace, monospace; white-space: pre-wrap; }
.report header { position: sticky; top: 0; background: #fff; padding: 6px 8px;
  border-bottom: 1px solid #ccc; z-index: 5; display: flex; gap: 1em; align-items: center;
  flex-wrap: wrap; }
.report #filter { font: inherit; padding: 2px 4px; min-width: 16em; }
.report #list { max-height: 40vh; overflow: auto; border-bottom: 1px solid #ccc; }
.report table.windows { border-collapse: collapse; width: 100%; }
.report table.windows th, .report table.windows td { padding: 1px 6px; text-align: left;
  white-space: nowrap; }
.report table.windows td.n { text-align: right; font-variant-numeric: tabular-nums; }
.report table.windows thead th:nth-child(n+3) { text-align: right; }
.report table.windows thead th { position: sticky; top: 0; background: #eee; cursor: pointer; }
.report table.windows tbody tr { cursor: pointer; }
.report table.windows tbody tr:hover { background: #f3f3f3; }
.report table.windows tbody tr[aria-selected="true"] { background: #dcebf7; }
.report #shown { margin: 0 8px; }
.report #current { margin: 6px 8px; font-weight: 600; }
@media print {
  .report header, .report #list, .report #shown, .report #current, #pop { display: none !important; }
  body { margin: 0; }
}
)css";

// The page's script: the pop-up of the marks, and for many windows the table.
constexpr std::string_view kScript = R"js(
(function () {
  'use strict';
  var pop = document.getElementById('pop');
  var figure = document.getElementById('figure');
  var pageSize = document.getElementById('page-size');
  var shown = null;
  var pinned = null;

  function make(tag, text) {
    var node = document.createElement(tag);
    if (text !== undefined) node.textContent = text;
    return node;
  }
  function row(table, label, value) {
    var tr = make('tr');
    tr.appendChild(make('th', label));
    tr.appendChild(make('td', value));
    table.appendChild(tr);
  }
  function groupedNumber(n) {
    var text = String(Math.abs(n)), out = '';
    while (text.length > 3) { out = ',' + text.slice(-3) + out; text = text.slice(0, -3); }
    return (n < 0 ? '-' : '') + text + out;
  }
  function place(x, y) {
    var width = pop.offsetWidth, height = pop.offsetHeight;
    var left = Math.min(x + 12, window.innerWidth - width - 4);
    var top = y + 12 + height > window.innerHeight ? y - height - 12 : y + 12;
    pop.style.left = Math.max(4, left) + 'px';
    pop.style.top = Math.max(4, top) + 'px';
  }
  function tell(node, x, y) {
    if (!shown) return;
    var mark = shown.marks[Number(node.getAttribute('data-mark'))];
    if (!mark) return;
    pop.textContent = '';
    pop.appendChild(make('h2', 'Base ' + groupedNumber(mark.p) + ', ' + mark.s + ' strand'));
    var table = make('table');
    table.className = 'mark';
    row(table, 'position', groupedNumber(mark.p));
    row(table, 'strand', mark.s);
    row(table, 'place', mark.l);
    row(table, 'symbol', mark.n + ' (' + mark.y + ')');
    if (shown.c) row(table, 'comment', shown.c);
    pop.appendChild(table);
    mark.o.forEach(function (entry) {
      var origin = shown.origins[entry[0]];
      var section = make('section');
      section.className = 'origin';
      section.setAttribute('data-kind', origin.k);
      section.appendChild(make('h3', origin.k + ': ' + origin.s + (origin.w ? ', ' + origin.w : '')));
      var notes = make('table');
      if (entry[1] !== mark.y) row(notes, 'asked for', entry[1] + ' (the cell keeps ' + mark.y + ')');
      origin.n.forEach(function (note) { row(notes, note[0], note[1]); });
      entry[2].forEach(function (note) { row(notes, note[0], note[1]); });
      section.appendChild(notes);
      pop.appendChild(section);
    });
    pop.hidden = false;
    place(x, y);
  }
  function hide() { pop.hidden = true; pinned = null; pop.className = ''; }
  function nodeAt(node) {
    var box = node.getBoundingClientRect();
    return [box.right, box.bottom];
  }
  function wire(svg) {
    svg.querySelectorAll('[data-mark]').forEach(function (node) {
      node.addEventListener('pointerenter', function (event) {
        if (event.pointerType !== 'touch' && !pinned) tell(node, event.clientX, event.clientY);
      });
      node.addEventListener('pointerleave', function (event) {
        if (event.pointerType !== 'touch' && !pinned) hide();
      });
      node.addEventListener('focus', function () {
        pinned = null;
        var at = nodeAt(node);
        tell(node, at[0], at[1]);
      });
      node.addEventListener('blur', function () { if (!pinned) hide(); });
      node.addEventListener('click', function (event) {
        event.stopPropagation();
        if (pinned === node) { hide(); return; }
        pinned = node;
        pop.className = 'pinned';
        var at = nodeAt(node);
        tell(node, event.clientX || at[0], event.clientY || at[1]);
      });
    });
  }
  document.addEventListener('click', function (event) {
    if (pinned && !pop.contains(event.target)) hide();
  });
  document.addEventListener('keydown', function (event) {
    if (event.key === 'Escape') hide();
  });
  function setPage(width, height) {
    pageSize.textContent = '@page { size: ' + width + 'mm ' + height + 'mm; margin: 0; }';
  }

  var single = document.getElementById('marks');
  if (single) {
    shown = JSON.parse(single.textContent);
    wire(figure.querySelector('svg'));
    return;
  }

  // Many windows: each row of the index is [name, record, first, last, [C, c, S, s, t, ^],
  // mean percent or null, group, slot, width mm, height mm].
  var index = JSON.parse(document.getElementById('windows-data').textContent);
  var groups = document.querySelectorAll('script.group');
  var decoded = {};
  var byName = new Map();
  index.forEach(function (entry, at) { if (!byName.has(entry[0])) byName.set(entry[0], at); });
  var filter = document.getElementById('filter');
  var body = document.querySelector('table.windows tbody');
  var count = document.getElementById('shown');
  var more = document.getElementById('more');
  var current = document.getElementById('current');
  var order = index.map(function (entry, at) { return at; });
  var limit = 200;
  var sortKey = -1, sortUp = true;
  var open = -1;

  function where(entry) {
    return (entry[1] ? entry[1] + ':' : '') + groupedNumber(entry[2]) + '-' + groupedNumber(entry[3]);
  }
  function cell(tr, text, numeric) {
    var td = make('td', text);
    if (numeric) td.className = 'n';
    tr.appendChild(td);
  }
  function render() {
    body.textContent = '';
    var end = Math.min(order.length, limit);
    for (var at = 0; at < end; ++at) {
      var number = order[at], entry = index[number];
      var tr = make('tr');
      tr.setAttribute('data-window', number);
      tr.setAttribute('aria-selected', number === open ? 'true' : 'false');
      cell(tr, entry[0]);
      cell(tr, where(entry));
      entry[4].forEach(function (marks) { cell(tr, String(marks), true); });
      cell(tr, entry[5] === null ? '' : entry[5].toFixed(1), true);
      body.appendChild(tr);
    }
    count.textContent = groupedNumber(order.length) + ' of ' + groupedNumber(index.length) +
      ' windows' + (order.length > end ? ', the first ' + groupedNumber(end) + ' listed' : '');
    more.hidden = order.length <= end;
  }
  function sortValue(entry, key) {
    if (key === 0) return entry[0].toLowerCase();
    if (key === 1) return [entry[1], entry[2]];
    if (key >= 2 && key <= 7) return entry[4][key - 2];
    return entry[5] === null ? -1 : entry[5];
  }
  function compare(a, b) {
    var x = sortValue(index[a], sortKey), y = sortValue(index[b], sortKey);
    var result;
    if (Array.isArray(x)) result = x[0] < y[0] ? -1 : x[0] > y[0] ? 1 : x[1] - y[1];
    else result = x < y ? -1 : x > y ? 1 : 0;
    return (sortUp ? result : -result) || a - b;
  }
  function refilter() {
    var wanted = filter.value.trim().toLowerCase();
    order = [];
    index.forEach(function (entry, at) {
      if (!wanted || entry[0].toLowerCase().indexOf(wanted) >= 0 ||
          where(entry).toLowerCase().indexOf(wanted) >= 0) order.push(at);
    });
    if (sortKey >= 0) order.sort(compare);
    render();
  }
  // A group is its windows' JSON deflated, in base64: inflated once, when one of its windows
  // is first opened (a promise of the group).
  function group(number) {
    if (!decoded[number]) {
      var text = atob(groups[number].textContent);
      var bytes = new Uint8Array(text.length);
      for (var at = 0; at < text.length; ++at) bytes[at] = text.charCodeAt(at);
      var inflated = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw'));
      decoded[number] = new Response(inflated).text().then(JSON.parse);
    }
    return decoded[number];
  }
  var asked = 0;
  function show(number, keepAddress) {
    var entry = index[number];
    if (!entry) return;
    var ask = ++asked;
    open = number;
    group(entry[6]).then(function (kept) {
      // Only the window asked for last is drawn.
      if (ask === asked) draw(number, entry, kept.w[entry[7]], kept.t, keepAddress);
    }, function () {
      if (ask === asked) current.textContent = entry[0] + ' \u2014 its figure cannot be read';
    });
  }
  function draw(number, entry, held, sharedLines, keepAddress) {
    var text = held[0].map(function (line) {
      return typeof line === 'number' ? sharedLines[line] : line;
    }).join('\n');
    var parsed = new DOMParser().parseFromString(text, 'image/svg+xml');
    if (parsed.getElementsByTagName('parsererror').length) return;
    hide();
    var svg = document.importNode(parsed.documentElement, true);
    figure.textContent = '';
    figure.appendChild(svg);
    shown = {marks: held[1], origins: held[2], c: held[3]};
    wire(svg);
    open = number;
    current.textContent = entry[0] + ' \u2014 ' + where(entry);
    setPage(entry[8], entry[9]);
    body.querySelectorAll('tr[aria-selected="true"]').forEach(function (tr) {
      tr.setAttribute('aria-selected', 'false');
    });
    var tr = body.querySelector('tr[data-window="' + number + '"]');
    if (tr) { tr.setAttribute('aria-selected', 'true'); tr.scrollIntoView({block: 'nearest'}); }
    if (!keepAddress) history.replaceState(null, '', '#' + encodeURIComponent(entry[0]));
  }
  function fromAddress() {
    var name;
    try { name = decodeURIComponent(location.hash.slice(1)); } catch (error) { return false; }
    if (!byName.has(name)) return false;
    show(byName.get(name), true);
    return true;
  }
  function step(by) {
    if (!order.length) return;
    var at = order.indexOf(open);
    at = at < 0 ? 0 : Math.max(0, Math.min(order.length - 1, at + by));
    if (at >= limit) { limit = at + 1; render(); }
    show(order[at]);
  }
  body.addEventListener('click', function (event) {
    var tr = event.target.closest('tr[data-window]');
    if (tr) show(Number(tr.getAttribute('data-window')));
  });
  document.querySelectorAll('table.windows thead th').forEach(function (th, key) {
    th.addEventListener('click', function () {
      if (sortKey === key) sortUp = !sortUp; else { sortKey = key; sortUp = true; }
      document.querySelectorAll('table.windows thead th').forEach(function (other) {
        other.removeAttribute('aria-sort');
      });
      th.setAttribute('aria-sort', sortUp ? 'ascending' : 'descending');
      refilter();
    });
  });
  filter.addEventListener('input', refilter);
  filter.addEventListener('keydown', function (event) {
    if (event.key === 'Enter' && order.length) { event.preventDefault(); show(order[0]); }
  });
  more.addEventListener('click', function () { limit += 1000; render(); });
  document.addEventListener('keydown', function (event) {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      step(event.key === 'ArrowDown' ? 1 : -1);
    }
  });
  window.addEventListener('hashchange', fromAddress);
  render();
  if (!fromAddress() && index.length) show(0, true);
})();
)js";

// A number as JSON, as short as it stays exact to six digits.
std::string jsonNumber(double value) {
    // Gives 87.5 for 87.5 and 83.3333 for 83.3333333. The value has to be finite, since JSON has
    // no form for nan or inf. The longest result of this format, with sign and exponent, is well
    // under 32 characters.
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// Adds the text with its quotes. Escaping does not repair bytes that are not UTF-8, which is why
// notes, origins and window names go through pageText before they come here.
void appendJsonString(std::string& out, std::string_view utf8) {
    out += scriptJsonString(utf8);
}

// The notes as JSON pairs of texts.
void appendNotes(std::string& out, const std::vector<MarkNote>& notes) {
    // No notes give an empty array, which the script walks without a special case; it reads a pair
    // as note[0] for the label and note[1] for the value.
    out += '[';
    for (std::size_t index = 0; index < notes.size(); ++index) {
        if (index > 0)
            out += ',';
        out += '[';
        appendJsonString(out, pageText(notes[index].label));
        out += ',';
        appendJsonString(out, pageText(notes[index].value));
        out += ']';
    }
    out += ']';
}

// The notes on one line for a mark's title, such as "depth 20, score 9". Notes labelled "text" are
// left out here, while appendNotes still hands them to the pop-up.
std::string notesTitle(const std::vector<MarkNote>& notes) {
    std::string text;
    for (const MarkNote& note : notes) {
        if (note.label == "text")
            continue;
        // The comma depends on the text so far and not on the note's number, so a skipped first
        // note leaves no comma at the front.
        text += (text.empty() ? "" : ", ") + pageText(note.label) + " " + pageText(note.value);
    }
    return text;
}

// The marks of the figure in the order of the reference: by base, the forward strand first,
// then by row.
std::vector<std::size_t> referenceOrder(const FigureLayout& layout) {
    // Holds indexes into layout.symbols, not copies. Symbols in a row below 1 are left out and so
    // get neither a data-mark nor an entry in the JSON.
    std::vector<std::size_t> order;
    for (std::size_t index = 0; index < layout.symbols.size(); ++index)
        if (layout.symbols[index].row >= 1)
            order.push_back(index);
    // Symbols at (column 5, row 6), (column 2, row 7) and (column 5, row 1) come out as 1, 2, 0.
    // The stable sort keeps symbols of the same cell in the layout's order, so the numbering is
    // the same from run to run.
    std::stable_sort(order.begin(), order.end(), [&layout](std::size_t a, std::size_t b) {
        const FigureSymbol& x = layout.symbols[a];
        const FigureSymbol& y = layout.symbols[b];
        if (x.column != y.column)
            return x.column < y.column;
        return x.row < y.row;
    });
    return order;
}

// The first text with the comment role, or an empty string if the layout has none; the script then
// leaves the comment row out of its pop-up.
std::string commentOf(const FigureLayout& layout) {
    for (const FigureText& text : layout.texts)
        if (text.role == FigureTextRole::Comment)
            return text.text;
    return std::string();
}

// A window's figure with its marks told: the SVG, and the JSON of its marks (their data, the
// origins they refer to, the comment) that the page's script reads.
struct ToldFigure {
    // Without an XML declaration, so that it can stand inside the HTML; marks in the rows of the
    // reference carry their rank as data-mark.
    std::string svg;
    // A finished JSON array in reference order: the element at place n belongs to the SVG node
    // whose data-mark is n.
    std::string marks;
    // A finished JSON array; the marks refer to an origin by its place in it.
    std::string origins;
    // Plain text, unlike the two arrays above: it must pass through scriptJsonString before it is
    // put into a page.
    std::string comment;
    // Marks by kind, in the order of kSymbolKinds, and the mean percent of the calls.
    std::array<long, kSymbolKinds.size()> kinds{};
    // Empty when no origin shown has a percent, which is different from a mean of 0.
    std::optional<double> meanPercent;
};

// Walks the marks once and fills the SVG extras and the JSON side by side, so that both use the
// same rank. The origins are written after that walk, when their numbers are settled, and
// figureSvg comes after it because it needs the finished titles and attributes.
ToldFigure tellFigure(const ReportWindow& window) {
    const FigureLayout& layout = window.layout;
    ToldFigure told;
    SvgMarkExtras extras;
    // The extras are indexed as layout.symbols is, not by rank, so they need a slot for symbols
    // that referenceOrder leaves out as well; those slots stay empty.
    extras.titles.resize(layout.symbols.size());
    extras.attributes.resize(layout.symbols.size());

    // The origins of the marks shown, each once, numbered as the page holds them.
    std::map<std::size_t, std::size_t> originNumbers;
    // Turns a page number back into the window's own origin index; originNumbers holds the same
    // pairs the other way round.
    std::vector<std::size_t> originsShown;
    std::string marks = "[";
    const std::vector<std::size_t> order = referenceOrder(layout);
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        const std::size_t index = order[rank];
        const FigureSymbol& symbol = layout.symbols[index];
        const SymbolKind* kind = symbolKindOf(symbol.shape.code);
        // A place in kinds is the place in kSymbolKinds. A code that is not in that table is
        // counted nowhere, though its mark is still told.
        for (std::size_t k = 0; k < kSymbolKinds.size(); ++k)
            if (static_cast<char>(kSymbolKinds[k].code) == symbol.shape.code)
                ++told.kinds[k];
        // The third mark in reference order gets data-mark 2 and tabindex 3. Data-mark counts from
        // 0 because the script indexes the marks array with it; tabindex counts from 1 because 0
        // would drop the mark out of the explicit order and leave it to its place in the document.
        extras.attributes[index] = {{"data-mark", std::to_string(rank)},
                                    {"tabindex", std::to_string(rank + 1)},
                                    {"role", "button"}};
        std::string title = markTitle(symbol);
        if (rank > 0)
            marks += ',';
        // The one-letter keys are the ones the script's tell function reads, so a change here
        // needs the same change there.
        marks += "{\"p\":" + std::to_string(symbol.position) + ",\"s\":";
        // Rows 1 to 4 are the forward strand and later rows the reverse; rows below 1 cannot occur
        // here, as referenceOrder has dropped them.
        appendJsonString(marks, symbol.row <= 4 ? "forward" : "reverse");
        marks += ",\"l\":";
        appendJsonString(marks, rowPlaceName(rowRole(symbol.row).place));
        marks += ",\"y\":";
        // The symbol the cell really shows. The script compares it with the symbol asked for in
        // the entries of "o" and adds a line where they differ.
        appendJsonString(marks, std::string(1, symbol.shape.code));
        marks += ",\"n\":";
        // A code without a known kind has a null pointer here and is told simply as "symbol".
        appendJsonString(marks, kind ? kind->name : "symbol");
        marks += ",\"o\":[";
        bool first = true;
        // Several placed marks may have the same cell, and all of them are listed, also those
        // whose symbol is not the one the cell kept. An origin index past the end is skipped
        // before it is used to index the origins.
        for (const PlacedMark& placed : window.origins.placed) {
            if (placed.row != symbol.row || placed.column != symbol.column ||
                placed.origin >= window.origins.origins.size())
                continue;
            // An origin gets the next free number at its first use and keeps it: origins met in
            // the order 7, 2, 7 get 0, 1, 0. When the key is already there, emplace changes
            // nothing and returns the number given earlier.
            auto [at, added] = originNumbers.emplace(placed.origin, originsShown.size());
            if (added)
                originsShown.push_back(placed.origin);
            if (!first)
                marks += ',';
            first = false;
            // An entry is [origin number, symbol asked for, notes of this placing]; the notes of
            // the origin itself stand once in the origins array.
            marks += '[' + std::to_string(at->second) + ',';
            appendJsonString(marks, pageText(std::string(1, placed.symbol)));
            marks += ',';
            appendNotes(marks, placed.notes);
            marks += ']';
            const MarkOrigin& origin = window.origins.origins[placed.origin];
            // The title tells the origins too, so that the SVG carries them without the script.
            title += "; " + pageText(origin.kind) + " " + pageText(origin.source) +
                     (origin.where.empty() ? "" : " " + pageText(origin.where));
            const std::string notes = notesTitle(origin.notes);
            const std::string own = notesTitle(placed.notes);
            // The colon appears when there is a note at all and the comma when both sides have
            // one: "depth 20" and "score 9" give ": depth 20, score 9", and either alone gives no
            // comma.
            if (!notes.empty() || !own.empty())
                title += ": " + notes + (notes.empty() || own.empty() ? "" : ", ") + own;
        }
        marks += "]}";
        extras.titles[index] = std::move(title);
    }
    marks += ']';
    told.marks = std::move(marks);

    std::string origins = "[";
    double percentSum = 0;
    long percentCount = 0;
    for (std::size_t number = 0; number < originsShown.size(); ++number) {
        const MarkOrigin& origin = window.origins.origins[originsShown[number]];
        // The mean is taken over origins, not marks: an origin with several marks in the window
        // counts once, and one without a percent counts in neither the sum nor the number. Origins
        // with 80 and 90 and a third without a percent give 85.
        if (origin.percent) {
            percentSum += *origin.percent;
            ++percentCount;
        }
        if (number > 0)
            origins += ',';
        origins += "{\"k\":";
        appendJsonString(origins, pageText(origin.kind));
        origins += ",\"s\":";
        appendJsonString(origins, pageText(origin.source));
        origins += ",\"w\":";
        appendJsonString(origins, pageText(origin.where));
        origins += ",\"n\":";
        appendNotes(origins, origin.notes);
        origins += '}';
    }
    origins += ']';
    told.origins = std::move(origins);
    if (percentCount > 0)
        told.meanPercent = percentSum / static_cast<double>(percentCount);
    told.comment = commentOf(layout);
    told.svg = figureSvg(layout, extras);
    // The page is the document: the SVG's own XML declaration has no place in it.
    if (told.svg.starts_with("<?xml")) {
        // The cut goes one past the line break, so the text begins directly with the line after
        // the declaration.
        const std::size_t end = told.svg.find('\n');
        told.svg.erase(0, end == std::string::npos ? told.svg.size() : end + 1);
    }
    return told;
}

// A print page exactly as large as the scaled figure: a width of 180 mm at scale 0.5 gives 90mm.
// The script's setPage writes the same rule for a window of a report, from the sizes in the index,
// so the two must stay alike.
std::string pageSize(const FigureLayout& layout) {
    return "@page { size: " + xmlNumber(layout.widthMm * layout.scale) + "mm " +
           xmlNumber(layout.heightMm * layout.scale) + "mm; margin: 0; }";
}

// The page up to its body's content.
std::string pageHead(const std::string& title, const std::string& size, bool report) {
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // A policy given in a meta element governs what comes after it, so it stands ahead of the
    // style and script elements.
    page += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + xmlEscaped(kContentPolicy) +
            "\">\n";
    page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    page += "<meta name=\"generator\" content=\"DUPLORA\">\n";
    page += "<title>" + xmlEscaped(title) + "</title>\n";
    page += "<style>" + std::string(kStyle) + "</style>\n";
    // The id lets the script replace the rule when another window of a report is drawn. The size
    // goes in unescaped, so it has to be CSS built from numbers, or empty.
    page += "<style id=\"page-size\">" + size + "</style>\n";
    page += "</head>\n<body";
    if (report)
        page += " class=\"report\"";
    page += ">\n";
    return page;
}

// Must be the last thing written: the script runs as soon as it is read and looks up the pop-up,
// the figure and the JSON elements by their ids at once. It is put in unescaped, so kScript must
// not hold a closing script tag.
std::string pageEnd() {
    return "<div id=\"pop\" role=\"tooltip\" aria-live=\"polite\" hidden></div>\n<script>" +
           std::string(kScript) + "</script>\n</body>\n</html>\n";
}

// The layout's own title goes first, then the window's name, then a fixed text, so that the page
// has a title even for a window without a name.
std::string titleOf(const ReportWindow& window) {
    for (const FigureText& text : window.layout.texts)
        if (text.role == FigureTextRole::Title)
            return text.text;
    return window.name.empty() ? std::string("DUPLORA figure") : pageText(window.name);
}

// TEXT deflated raw (no zlib or gzip wrapping), as the page's DecompressionStream
// ("deflate-raw") reads it back.
std::string deflatedRaw(std::string_view text) {
    // Zeroed because deflateInit2 reads the allocator fields, and null there selects zlib's own
    // allocation.
    z_stream stream{};
    // The negative window bits are what asks zlib for a raw stream. A failure to start, whatever
    // its cause, is reported as std::bad_alloc.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    std::string out;
    char buffer[1 << 16];
    std::size_t offset = 0;
    int flush = Z_NO_FLUSH;
    while (flush != Z_FINISH) {
        // zlib counts its input in 32 bits: a longer text goes in by parts.
        const std::size_t part = std::min<std::size_t>(text.size() - offset, std::size_t{1} << 30);
        // zlib's next_in may be declared without const, hence the cast; deflate reads the input
        // and does not write to it.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data() + offset));
        stream.avail_in = static_cast<uInt>(part);
        offset += part;
        // The part that reaches the end of the text is passed with Z_FINISH, which also ends the
        // outer loop. A text of 2.5 GiB goes in as 1, 1 and 0.5 GiB; an empty text takes one pass
        // that writes just the end of the stream.
        flush = offset == text.size() ? Z_FINISH : Z_NO_FLUSH;
        // A full buffer may mean that more output is waiting, so deflate is called again until it
        // leaves room. By then it has taken in the whole part, and next_in may move on to the
        // next.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

// Standard base64 with padding and no line breaks, the form that the script's atob reads back. It
// keeps the deflated bytes intact within the text of the page.
std::string base64(std::string_view bytes) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four digits for three bytes or a begun three: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t at = 0;
    for (; at + 3 <= bytes.size(); at += 3) {
        // Three bytes make 24 bits, read off as four digits of 6 bits from the top: "Man" is
        // 0x4D616E, which splits into 19, 22, 5, 46 and gives "TWFu". The casts to unsigned char
        // keep bytes from 0x80 up from turning negative and spilling into the higher bits.
        const unsigned value = static_cast<unsigned char>(bytes[at]) << 16 |
                               static_cast<unsigned char>(bytes[at + 1]) << 8 |
                               static_cast<unsigned char>(bytes[at + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            out += kDigits[(value >> shift) & 63];
    }
    // One byte left gives two digits and two signs of padding ("M" becomes "TQ=="), two bytes give
    // three digits and one ("Ma" becomes "TWE=").
    if (at < bytes.size()) {
        const bool two = at + 1 < bytes.size();
        const unsigned value = static_cast<unsigned char>(bytes[at]) << 16 |
                               (two ? static_cast<unsigned char>(bytes[at + 1]) << 8 : 0u);
        out += kDigits[(value >> 18) & 63];
        out += kDigits[(value >> 12) & 63];
        out += two ? kDigits[(value >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Splits without the line breaks, which the script puts back when it joins the lines. A break at
// the very end adds no empty line, while an empty line in the middle is kept, so the numbering of
// lines stays true to the text.
std::vector<std::string> svgLines(const std::string& svg) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < svg.size()) {
        std::size_t end = svg.find('\n', start);
        if (end == std::string::npos)
            end = svg.size();
        lines.emplace_back(svg, start, end - start);
        start = end + 1;
    }
    return lines;
}

}  // namespace

// Makes bytes from the data fit for the page: escapedText first, then the two noncharacters as
// visible backslash escapes. The replacement is plain ASCII and cannot match the search again, so
// the inner loop comes to an end.
std::string pageText(std::string_view bytes) {
    std::string text = escapedText(bytes);
    // XML has no place for the two noncharacters U+FFFE and U+FFFF.
    for (std::string_view odd :
         {std::string_view("\xEF\xBF\xBE"), std::string_view("\xEF\xBF\xBF")})
        for (std::size_t at; (at = text.find(odd)) != std::string::npos;)
            text.replace(at, odd.size(),
                         odd == "\xEF\xBF\xBE" ? "\\xEF\\xBF\\xBE" : "\\xEF\\xBF\\xBF");
    return text;
}

// A JSON string, quotes included, that can also stand inside a script element: with the angle
// brackets and the ampersand escaped, no text can close the element early, and JSON.parse gives
// back the original characters. Other UTF-8 passes through unchanged, so the input must already be
// valid.
std::string scriptJsonString(std::string_view utf8) {
    std::string out = "\"";
    for (std::size_t index = 0; index < utf8.size(); ++index) {
        const auto byte = static_cast<unsigned char>(utf8[index]);
        char escape[8];
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte < 0x20 || byte == '<' || byte == '>' || byte == '&') {
            std::snprintf(escape, sizeof escape, "\\u%04X", byte);
            out += escape;
        } else if (byte == 0xE2 && index + 2 < utf8.size() &&
                   static_cast<unsigned char>(utf8[index + 1]) == 0x80 &&
                   (static_cast<unsigned char>(utf8[index + 2]) == 0xA8 ||
                    static_cast<unsigned char>(utf8[index + 2]) == 0xA9)) {
            // U+2028 and U+2029 are line ends to older JavaScript and are three bytes long in
            // UTF-8. The loop itself steps over the first byte, so the index moves on by the other
            // two.
            out += static_cast<unsigned char>(utf8[index + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
            index += 2;
        } else {
            out += static_cast<char>(byte);
        }
    }
    out += '"';
    return out;
}

// One window as a complete page. The script knows this kind of page by the element with the id
// "marks"; when it finds that, it wires the figure and stops before the code for the table.
std::string figureHtml(const ReportWindow& window) {
    const ToldFigure told = tellFigure(window);
    std::string page = pageHead(titleOf(window), pageSize(window.layout), false);
    page += "<main id=\"figure\">\n" + told.svg + "</main>\n";
    // The marks and origins are JSON already and go in as they are; the comment is plain text and
    // is turned into a JSON string here.
    page += "<script type=\"application/json\" id=\"marks\">{\"marks\":" + told.marks +
            ",\"origins\":" + told.origins + ",\"c\":" + scriptJsonString(told.comment) +
            "}</script>\n";
    page += pageEnd();
    return page;
}

// Writes the start of the page at once, so the windows can follow without the whole page being
// held in memory. The write function is called again for a group and at the end, and has to append
// in the order of the calls.
FigureReport::FigureReport(std::function<void(std::string_view)> write, const std::string& title)
    : write_(std::move(write)) {
    // No print size yet: the script sets it whenever it draws a window.
    std::string page = pageHead(pageText(title), "", true);
    page += "<header>\n<label>Find a window <input id=\"filter\" type=\"search\" "
            "autocomplete=\"off\" spellcheck=\"false\" placeholder=\"name or place\"></label>\n"
            "<span id=\"shown\"></span>\n</header>\n";
    page += "<div id=\"list\">\n<table class=\"windows\">\n<thead><tr><th>name</th><th>place</th>";
    // The columns follow kSymbolKinds, as do the counts in the index rows. The script's sortValue
    // takes columns 2 to 7 as the counts and the next as the mean, so a change to the number of
    // kinds must be made there too.
    for (const SymbolKind& kind : kSymbolKinds)
        page += "<th title=\"" + xmlEscaped(kind.name) + "\">" +
                xmlEscaped(std::string(1, static_cast<char>(kind.code))) + "</th>";
    page += "<th title=\"mean percent modified of the calls\">mean %</th></tr></thead>\n"
            "<tbody></tbody>\n</table>\n<button id=\"more\" type=\"button\" hidden>List more"
            "</button>\n</div>\n";
    page += "<p id=\"current\"></p>\n<main id=\"figure\"></main>\n";
    write_(page);
    index_ = "[";
}

// Adds one row to the index and keeps the figure for the current group. The row is an array
// without keys, so its order must match the places the script reads, from entry[0] to entry[9].
void FigureReport::addWindow(const ReportWindow& window) {
    const ToldFigure told = tellFigure(window);
    if (windows_ > 0)
        index_ += ',';
    index_ += '[';
    appendJsonString(index_, pageText(window.name));
    index_ += ',';
    appendJsonString(index_, pageText(window.record));
    index_ += ',' + std::to_string(window.firstPosition) + ',' +
              std::to_string(window.lastPosition) + ",[";
    for (std::size_t k = 0; k < told.kinds.size(); ++k)
        index_ += (k > 0 ? "," : "") + std::to_string(told.kinds[k]);
    index_ += "],";
    // The script shows null as an empty cell and sorts it as -1, below a true mean of 0.
    index_ += told.meanPercent ? jsonNumber(*told.meanPercent) : "null";
    // Group and slot must be read before the window is stored below. groups_ is the number of
    // groups already written and so the place of this one among the page's group elements; with
    // groups of 64 the 70th window gets group 1, slot 5.
    index_ += ',' + std::to_string(groups_) + ',' + std::to_string(groupLines_.size()) + ',' +
              xmlNumber(window.layout.widthMm * window.layout.scale) + ',' +
              xmlNumber(window.layout.heightMm * window.layout.scale) + ']';
    groupLines_.push_back(svgLines(told.svg));
    // Three JSON values joined by commas, which the script finds as held[1], held[2] and held[3]
    // behind the lines. This vector and groupLines_ grow together, as one slot number serves both.
    groupMarks_.push_back(told.marks + "," + told.origins + "," + scriptJsonString(told.comment));
    ++windows_;
    // Comes after the row and the figure are stored, since writeGroup empties the group and raises
    // the group number.
    if (groupLines_.size() == kGroupWindows)
        writeGroup();
}

// Writes the collected windows as one JSON object: "t" holds the shared lines, and "w" holds for a
// slot its lines, marks, origins and comment.
void FigureReport::writeGroup() {
    // Lets finish call this without a check: after exactly 64 windows the group has already gone
    // out, and an empty one would serve no index row.
    if (groupLines_.empty())
        return;
    // The lines that more than one window of the group has, kept once.
    std::map<std::string_view, std::size_t> seen;
    for (const std::vector<std::string>& lines : groupLines_) {
        // The set counts a line once for a window, however often it stands there. A line found
        // three times in a single window counts 1 and is not shared.
        std::set<std::string_view> own(lines.begin(), lines.end());
        for (std::string_view line : own)
            ++seen[line];
    }
    // The keys here and in seen are views into the strings of groupLines_, so that vector must
    // stay untouched until the text is complete.
    std::map<std::string_view, std::size_t> shared;
    std::string text = "{\"t\":[";
    for (const auto& [line, windows] : seen) {
        if (windows < 2)
            continue;
        text += (shared.empty() ? "" : ",") + scriptJsonString(line);
        // The number is the size before the insertion: 0 for the first shared line, 1 for the
        // second. That is also the line's place in "t", as both grow in this same loop.
        shared.emplace(line, shared.size());
    }
    text += "],\"w\":[";
    for (std::size_t slot = 0; slot < groupLines_.size(); ++slot) {
        text += slot > 0 ? ",[[" : "[[";
        bool first = true;
        for (const std::string& line : groupLines_[slot]) {
            if (!first)
                text += ',';
            first = false;
            const auto found = shared.find(line);
            // A shared line is written as a bare number and any other as a string; the script
            // tells them apart by their type.
            text += found != shared.end() ? std::to_string(found->second) : scriptJsonString(line);
        }
        text += "]," + groupMarks_[slot] + "]";
    }
    text += "]}";
    // The group's JSON is kept deflated, in base64: the page inflates a group when one of its
    // windows is first opened.
    write_("<script type=\"text/plain\" class=\"group\">" + base64(deflatedRaw(text)) +
           "</script>\n");
    // Cleared after the text has been written, so that the next window starts again at slot 0, now
    // under the next group number.
    groupLines_.clear();
    groupMarks_.clear();
    ++groups_;
}

// Ends the page and is to be called once, after the last window. The remaining windows go out
// first, then the index, then the script, which needs both in place when it runs. With no windows
// the index is an empty array and the table stays empty.
void FigureReport::finish() {
    writeGroup();
    index_ += ']';
    write_("<script type=\"application/json\" id=\"windows-data\">" + index_ + "</script>\n" +
           pageEnd());
}

}  // namespace duplora
