/*
 * Turns an indexed picture into the escape sequences and characters that show it in one terminal,
 * with chafa doing the image encoding. The environment, the user's variable and an optional answer
 * from the terminal settle a form once, in the constructor; encode then works out the place,
 * scales the pixels, has chafa print them and puts cursor moves around the result. The parsers of
 * terminal answers stand apart from the class: their results come back in as the SixelAnswer and
 * as the image limit in TerminalSize. The chafa terminal description made in the constructor is
 * shared by each encode, which takes both colour mode and sequences from it.
 */
#include "console/PictureEncoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include <chafa.h>

#include "core/Error.h"

namespace duplora {
namespace {

// The display the picture was made for is 4:3, whatever its 640 by 350 pixels.
constexpr int kAspectWidth = 4;
constexpr int kAspectHeight = 3;
// A cell size to assume when the terminal does not tell its own.
constexpr int kAssumedCellWidth = 8;
constexpr int kAssumedCellHeight = 16;
constexpr int kSymbolPixels = 8;

// The sixteen colours of the PC's graphics screen as RGB.
constexpr std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

struct TermInfoReleaser {
    void operator()(ChafaTermInfo* info) const { chafa_term_info_unref(info); }
};
using TermInfoHandle = std::unique_ptr<ChafaTermInfo, TermInfoReleaser>;

// Gives a view into the matching entry, so it lives no longer than the environment. Unset and set
// to nothing both come back empty, and the first of several entries wins. The check for '=' right
// after the name keeps TERM from matching "TERM_PROGRAM=x", and the size test keeps that index in
// range.
std::string_view valueOf(const std::vector<std::string>& environment, std::string_view name) {
    for (const std::string& entry : environment) {
        std::string_view text = entry;
        if (text.size() > name.size() && text.substr(0, name.size()) == name &&
            text[name.size()] == '=')
            return text.substr(name.size() + 1);
    }
    return {};
}

// TERM is tested besides TMUX and STY because it alone may tell, for instance in a session whose
// other variables were not carried along.
bool insideMultiplexer(const std::vector<std::string>& environment) {
    std::string_view term = valueOf(environment, "TERM");
    return !valueOf(environment, "TMUX").empty() || !valueOf(environment, "STY").empty() ||
           term.starts_with("screen") || term.starts_with("tmux") ||
           valueOf(environment, "TERM_PROGRAM") == "tmux";
}

// The variable with which users overrule what the program makes of their terminal.
constexpr std::string_view kGraphicsVariable = "DUPLORA_GRAPHICS";
struct GraphicsChoice {
    std::string_view value;
    PictureForm form;
    // A terminal the database knows to take this form, whose sequences are borrowed when the
    // user's own terminal is not known to.
    const char* modelTerminal;
};
constexpr GraphicsChoice kGraphicsChoices[] = {
    {"sixel", PictureForm::Sixels, "TERM=foot"},
    {"kitty", PictureForm::Kitty, "TERM=xterm-kitty"},
    {"iterm2", PictureForm::Iterm2, "TERM_PROGRAM=iTerm.app"},
    {"cells", PictureForm::Cells, nullptr},
};

// False for an empty value and for words outside the table, such as "auto", so these leave the
// decision to detection.
bool isChosenOutright(std::string_view chosen) {
    return std::any_of(std::begin(kGraphicsChoices), std::end(kGraphicsChoices),
                       [chosen](const GraphicsChoice& choice) { return choice.value == chosen; });
}

// Chafa wants the environment as a C array ended by a null pointer. The pointers lead into the
// caller's strings, which have to outlive the call; the result is a reference of its own, released
// by the handle.
TermInfoHandle detectTermInfo(const std::vector<std::string>& environment) {
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    return TermInfoHandle{chafa_term_db_detect(chafa_term_db_get_default(), envp.data())};
}

// The order is the preference: a terminal known to take several protocols gets Kitty before
// iTerm2, and sixels last.
PictureForm formOf(ChafaTermInfo* info) {
    if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
        return PictureForm::Kitty;
    if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE))
        return PictureForm::Iterm2;
    if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS))
        return PictureForm::Sixels;
    return PictureForm::Cells;
}

ChafaPixelMode pixelModeOf(PictureForm form) {
    switch (form) {
    case PictureForm::Sixels:
        return CHAFA_PIXEL_MODE_SIXELS;
    case PictureForm::Kitty:
        return CHAFA_PIXEL_MODE_KITTY;
    case PictureForm::Iterm2:
        return CHAFA_PIXEL_MODE_ITERM2;
    case PictureForm::Cells:
        break;
    }
    return CHAFA_PIXEL_MODE_SYMBOLS;
}

// Richest colour first, since terminals with direct colour usually have the smaller palettes too.
// The last resort uses just the default foreground and background, swapped by inverse video.
ChafaCanvasMode canvasModeOf(ChafaTermInfo* info) {
    if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT))
        return CHAFA_CANVAS_MODE_TRUECOLOR;
    if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256))
        return CHAFA_CANVAS_MODE_INDEXED_256;
    if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_16))
        return CHAFA_CANVAS_MODE_INDEXED_16;
    return CHAFA_CANVAS_MODE_FGBG_BGFG;
}

// Weighted luma times 1000, kept in integers: at most 255000 for white. Blue 0x0000AA gives 114 *
// 170 = 19380, brown 0xAA5500 gives 50830 + 49895 = 100725, so brown wins where the two meet in
// one shown pixel. The mask keeps the index within the palette.
int brightnessOf(std::uint8_t colour) {
    std::uint32_t rgb = kPalette[colour & 0x0F];
    return 299 * static_cast<int>(rgb >> 16) + 587 * static_cast<int>((rgb >> 8) & 0xFF) +
           114 * static_cast<int>(rgb & 0xFF);
}

// The picture at the pixel size it is shown at, as RGBA. Each pixel shown takes the brightest
// colour of the pixels it stands for, so that lines one pixel wide stay whole and bright when
// the picture is made smaller, instead of fading into the black around them.
std::vector<std::uint8_t> scaledRgbaOf(const IndexedImage& picture, int width, int height,
                                       int blockSize) {
    // Width and height count blocks, each written as blockSize by blockSize pixels of four bytes,
    // hence the square in the size reserved.
    std::vector<std::uint8_t> rgba;
    rgba.reserve(static_cast<std::size_t>(width) * height * 4 * blockSize * blockSize);
    for (int y = 0; y < height; ++y) {
        std::size_t rowStart = rgba.size();
        int top = y * picture.height / height;
        // At least one source row is taken even when the picture is enlarged. With 350 rows shown
        // as 400, y = 8 gives top 7 and an end of 3150 / 400 = 7, an empty range, which the max
        // turns into 7 to 8. Columns work the same way.
        int bottom = std::max(top + 1, (y + 1) * picture.height / height);
        for (int x = 0; x < width; ++x) {
            int left = x * picture.width / width;
            int right = std::max(left + 1, (x + 1) * picture.width / width);
            std::uint8_t brightest = 0;
            for (int sourceY = top; sourceY < bottom; ++sourceY) {
                const std::uint8_t* sourceRow =
                    picture.pixels.data() + static_cast<std::size_t>(sourceY) * picture.width;
                for (int sourceX = left; sourceX < right; ++sourceX) {
                    std::uint8_t colour = sourceRow[sourceX];
                    // Only a strictly brighter colour replaces the one held, so of equals the
                    // first stays, and an area of black alone stays at 0.
                    if (brightnessOf(colour) > brightnessOf(brightest))
                        brightest = colour;
                }
            }
            std::uint32_t rgb = kPalette[brightest & 0x0F];
            for (int copy = 0; copy < blockSize; ++copy) {
                rgba.push_back(static_cast<std::uint8_t>(rgb >> 16));
                rgba.push_back(static_cast<std::uint8_t>(rgb >> 8));
                rgba.push_back(static_cast<std::uint8_t>(rgb));
                rgba.push_back(0xFF);
            }
        }
        // So far the row is one pixel high; it is repeated until the blocks are as tall as they
        // are wide. With blockSize 1 nothing is added.
        std::size_t rowLength = rgba.size() - rowStart;
        for (int copy = 1; copy < blockSize; ++copy)
            rgba.insert(rgba.end(), rgba.begin() + rowStart, rgba.begin() + rowStart + rowLength);
    }
    return rgba;
}

// Column and row count from 0, as in PicturePlace; chafa adds the 1 that the terminal's own
// numbering needs. The buffer gets no terminating null, so the returned end marks the length.
std::string cursorTo(ChafaTermInfo* info, int column, int row) {
    gchar sequence[CHAFA_TERM_SEQ_LENGTH_MAX];
    gchar* end = chafa_term_info_emit_cursor_to_pos(info, sequence, column, row);
    return std::string(sequence, end);
}

std::string resetAttributes(ChafaTermInfo* info) {
    gchar sequence[CHAFA_TERM_SEQ_LENGTH_MAX];
    gchar* end = chafa_term_info_emit_reset_attributes(info, sequence);
    return std::string(sequence, end);
}

// Rounds halves up, for operands that are not negative: 2400 / 64 is 37.5 and gives 38.
int roundedQuotient(int numerator, int denominator) {
    return (numerator + denominator / 2) / denominator;
}

}  // namespace

// The first source with an opinion decides: the user's variable, then the multiplexer, then the
// database. The terminal's answer can only raise cells to sixels, so it overrules neither a chosen
// "cells" nor a better protocol the database found.
PictureForm pictureFormFor(const std::vector<std::string>& environment, SixelAnswer answer) {
    std::string_view chosen = valueOf(environment, kGraphicsVariable);
    for (const GraphicsChoice& choice : kGraphicsChoices)
        if (chosen == choice.value)
            return choice.form;
    if (insideMultiplexer(environment))
        return PictureForm::Cells;
    PictureForm form = formOf(detectTermInfo(environment).get());
    if (form == PictureForm::Cells && answer == SixelAnswer::DrawsSixels)
        return PictureForm::Sixels;
    return form;
}

// The form is worked out here without an answer, so cells means that the database found no image
// protocol. A chosen "cells" and a multiplexer give cells too, which is why both are ruled out
// separately.
bool asksWhetherSixelsAreDrawn(const std::vector<std::string>& environment) {
    return !valueOf(environment, "XTERM_VERSION").empty() &&
           !isChosenOutright(valueOf(environment, kGraphicsVariable)) &&
           !insideMultiplexer(environment) && pictureFormFor(environment) == PictureForm::Cells;
}

// Other replies may begin with the same ESC [ ?, such as the sixel limit ending in "S"; a run of
// digits and semicolons that ends in anything but "c" is passed over and the search goes on. For
// "ESC [ ? 63 ; 1 ; 4 c", sent without the spaces, the result is 0 and 10.
std::optional<std::pair<std::size_t, std::size_t>> primaryAttributesIn(std::string_view received) {
    for (std::size_t start = received.find("\x1b[?"); start != std::string_view::npos;
         start = received.find("\x1b[?", start + 1)) {
        std::size_t end = received.find_first_not_of("0123456789;", start + 3);
        if (end != std::string_view::npos && received[end] == 'c')
            return std::pair{start, end + 1};
    }
    return std::nullopt;
}

bool answerListsSixels(const std::string& answer) {
    auto found = primaryAttributesIn(answer);
    if (!found)
        return false;
    // Drops the three bytes of ESC [ ? in front and the final "c", four in all: offsets 0 and 10
    // leave the six characters "63;1;4". Whole parameters are compared below, so 64 or 14 does not
    // pass for 4.
    std::string_view parameters{answer.data() + found->first + 3, found->second - found->first - 4};
    while (!parameters.empty()) {
        std::size_t separator = parameters.find(';');
        if (parameters.substr(0, separator) == "4")
            return true;
        if (separator == std::string_view::npos)
            break;
        parameters.remove_prefix(separator + 1);
    }
    return false;
}

std::optional<PixelLimit> sixelLimitOf(const std::string& answer) {
    // The 2 names the sixel size and the 0 reports success, so a reply with an error status is not
    // matched and gives no limit.
    constexpr std::string_view kSuccess = "\x1b[?2;0;";
    std::size_t start = answer.find(kSuccess);
    if (start == std::string::npos)
        return std::nullopt;
    start += kSuccess.size();
    std::size_t end = answer.find('S', start);
    if (end == std::string::npos)
        return std::nullopt;
    std::string_view values{answer.data() + start, end - start};
    std::size_t separator = values.find(';');
    if (separator == std::string_view::npos)
        return std::nullopt;
    // Gives 0 for whatever is not a plain number, which the test below then rejects. Six digits at
    // most keep stoi from overflowing and throwing. A third value would leave a semicolon in the
    // second and so fail here as well.
    auto number = [](std::string_view digits) -> int {
        if (digits.empty() || digits.size() > 6 ||
            digits.find_first_not_of("0123456789") != std::string_view::npos)
            return 0;
        return std::stoi(std::string(digits));
    };
    PixelLimit limit{number(values.substr(0, separator)), number(values.substr(separator + 1))};
    if (limit.width < 1 || limit.height < 1)
        return std::nullopt;
    return limit;
}

PicturePlace picturePlaceFor(const TerminalSize& size, PictureForm form) {
    int cellWidth = size.cellWidth > 0 ? size.cellWidth : kAssumedCellWidth;
    int cellHeight = size.cellHeight > 0 ? size.cellHeight : kAssumedCellHeight;
    int usableRows = form == PictureForm::Cells ? size.rows : size.rows - 1;
    int rows = usableRows;
    int columns = size.columns;
    // Division rounds down to whole cells, so the image stays inside the limit: 1000 by 1000
    // pixels with cells of 8 by 16 allow 125 columns and 62 rows.
    if (form != PictureForm::Cells && size.imageLimit.width > 0 && size.imageLimit.height > 0) {
        columns = std::min(columns, size.imageLimit.width / cellWidth);
        rows = std::min(rows, size.imageLimit.height / cellHeight);
    }
    // The empty place, with 0 columns and rows, says that nothing fits; encode throws on it.
    if (rows < 1 || columns < 1)
        return {};
    PicturePlace place;
    // Compares the room's shape with 4:3 by cross-multiplying, without fractions. An 80 by 25
    // terminal with 8 by 16 cells has 24 rows for an image: 1920 exceeds 1536, so height is the
    // tighter side, and the width becomes 1536 / 24 = 64 columns, starting at column 8. The clamp
    // keeps rounding from leaving the room or reaching 0.
    if (columns * cellWidth * kAspectHeight <= rows * cellHeight * kAspectWidth) {
        place.columns = columns;
        place.rows = std::clamp(
            roundedQuotient(columns * cellWidth * kAspectHeight, cellHeight * kAspectWidth), 1,
            rows);
    } else {
        place.rows = rows;
        place.columns =
            std::clamp(roundedQuotient(rows * cellHeight * kAspectWidth, cellWidth * kAspectHeight),
                       1, columns);
    }
    place.column = (size.columns - place.columns) / 2;
    place.row = (usableRows - place.rows) / 2;
    return place;
}

// Takes the description out of its handle and keeps it as a raw pointer, owned until the
// destructor, since the header only declares the chafa type.
PictureEncoder::PictureEncoder(const std::vector<std::string>& environment, SixelAnswer answer)
    : form_(pictureFormFor(environment, answer)),
      halfBlocksOnly_(valueOf(environment, "TERM") == "linux"),
      termInfo_(detectTermInfo(environment).release()) {
    if (form_ == PictureForm::Cells || formOf(termInfo_) == form_)
        return;
    // The terminal takes this form although the database does not know it: borrow the
    // sequences of one it knows to.
    for (const GraphicsChoice& choice : kGraphicsChoices) {
        if (choice.form != form_ || choice.modelTerminal == nullptr)
            continue;
        // Supplementing fills in just the sequences that are absent, so the terminal's own ones
        // stay; the model can be released right after.
        TermInfoHandle model = detectTermInfo({choice.modelTerminal});
        chafa_term_info_supplement(termInfo_, model.get());
    }
}

PictureEncoder::~PictureEncoder() {
    chafa_term_info_unref(termInfo_);
}

// Reads the pixels alone, not the picture's cells. The checks come before anything of chafa's is
// created, so their throw has nothing to release.
std::string PictureEncoder::encode(const IndexedImage& picture, const TerminalSize& size) const {
    PicturePlace place = picturePlaceFor(size, form_);
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() < static_cast<std::size_t>(picture.width) * picture.height ||
        place.columns < 1 || place.rows < 1)
        throw Error(ErrorNumber::IllegalFunctionCall);

    // The same fallbacks as in picturePlaceFor, so that the canvas has the proportions the place
    // was computed with.
    int cellWidth = size.cellWidth > 0 ? size.cellWidth : kAssumedCellWidth;
    int cellHeight = size.cellHeight > 0 ? size.cellHeight : kAssumedCellHeight;
    // Symbols show a cell as two by two blocks: each block of 4 by 4 of the 8 by 8 pixels
    // chafa matches a cell against, so that every block comes out whole.
    bool symbols = form_ == PictureForm::Cells;
    // A place of 67 by 25 cells becomes 134 by 50 blocks, or 536 by 200 pixels, as symbols. As an
    // image, 64 by 24 cells of 8 by 16 become 512 by 384 pixels, one block each.
    int blockSize = symbols ? kSymbolPixels / 2 : 1;
    int blocksAcross = place.columns * (symbols ? 2 : cellWidth);
    int blocksDown = place.rows * (symbols ? 2 : cellHeight);
    int pixelWidth = blocksAcross * blockSize;
    int pixelHeight = blocksDown * blockSize;

    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, place.columns, place.rows);
    chafa_canvas_config_set_cell_geometry(config, cellWidth, cellHeight);
    chafa_canvas_config_set_pixel_mode(config, pixelModeOf(form_));
    chafa_canvas_config_set_canvas_mode(config, canvasModeOf(termInfo_));
    // Preprocessing and dithering are meant for photographs; here they would shift the flat
    // palette colours or speckle them.
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_fg_color(config, 0xFFFFFF);
    chafa_canvas_config_set_bg_color(config, 0x000000);
    if (form_ == PictureForm::Cells) {
        ChafaSymbolMap* symbols = chafa_symbol_map_new();
        // The Linux console's fonts have the half blocks of the PC but no quadrants.
        int tags = CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_SOLID | CHAFA_SYMBOL_TAG_SPACE;
        if (!halfBlocksOnly_)
            tags |= CHAFA_SYMBOL_TAG_QUAD;
        // Solid and space serve cells of a single colour. Wide and ambiguous symbols are taken out
        // after the adding, as one symbol can carry several tags.
        chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(tags));
        chafa_symbol_map_remove_by_tags(
            symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_BAD));
        chafa_canvas_config_set_symbol_map(config, symbols);
        chafa_symbol_map_unref(symbols);
    }
    ChafaCanvas* canvas = chafa_canvas_new(config);
    // The canvas keeps its own copy of the settings, so the configuration is released before the
    // null check, on both paths.
    chafa_canvas_config_unref(config);
    if (canvas == nullptr)
        throw Error(ErrorNumber::IllegalFunctionCall);

    std::vector<std::uint8_t> rgba = scaledRgbaOf(picture, blocksAcross, blocksDown, blockSize);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), pixelWidth,
                                 pixelHeight, pixelWidth * 4);
    GString* printed = chafa_canvas_print(canvas, termInfo_);
    chafa_canvas_unref(canvas);
    if (printed == nullptr)
        throw Error(ErrorNumber::IllegalFunctionCall);
    // A view into chafa's string, which therefore is freed only after the bytes have been put
    // together.
    std::string_view image{printed->str, printed->len};

    std::string bytes;
    if (form_ == PictureForm::Cells) {
        // One row of symbols at a time, each placed, so that no line feed scrolls and the
        // terminal's line-end translation does not matter.
        int row = place.row;
        while (!image.empty()) {
            std::size_t lineEnd = image.find('\n');
            bytes += cursorTo(termInfo_, place.column, row++);
            bytes += image.substr(0, lineEnd);
            if (lineEnd == std::string_view::npos)
                break;
            image.remove_prefix(lineEnd + 1);
        }
    } else {
        bytes += cursorTo(termInfo_, place.column, place.row);
        bytes += image;
    }
    // Keeps the picture's last colours from running on into whatever the terminal is sent next.
    bytes += resetAttributes(termInfo_);
    g_string_free(printed, TRUE);
    if (bytes.empty())
        throw Error(ErrorNumber::IllegalFunctionCall);
    return bytes;
}

}  // namespace duplora
