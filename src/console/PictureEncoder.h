#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/Terminal.h"

struct ChafaTermInfo;

namespace duplora {

// How a terminal is sent a picture: as an image in one of three graphics protocols, or in
// its own character cells (texts as characters, symbols as glyphs, lines as Unicode block
// and line symbols), which every terminal can show.
enum class PictureForm { Cells, Sixels, Kitty, Iterm2 };

// Whether the terminal has itself said that it draws sixels, which its environment may not
// show.
enum class SixelAnswer { None, DrawsSixels };

// The form for a terminal described by its environment ("NAME=value" entries: TERM,
// TERM_PROGRAM and the like) and by its answer to the device attributes request.
// DUPLORA_GRAPHICS=sixel, kitty, iterm2 or cells decides outright; otherwise (auto, the
// default) the terminal database decides, except that inside tmux or screen it is cells:
// they pass no images on, yet keep the outer terminal's variables.
PictureForm pictureFormFor(const std::vector<std::string>& environment,
                           SixelAnswer answer = SixelAnswer::None);

// Whether the terminal is to be asked if it draws sixels: an xterm, which draws them only
// when set up as a VT340 or the like, where nothing else has decided the form; never inside
// tmux or screen, which answer for themselves.
bool asksWhetherSixelsAreDrawn(const std::vector<std::string>& environment);

// Where the answer to the primary device attributes request (ESC [ c), "ESC [ ? 63 ; 1 ; 4 c"
// and the like, lies in what a terminal sent: the offset of its ESC and the offset just past
// its "c"; none while it is incomplete.
std::optional<std::pair<std::size_t, std::size_t>> primaryAttributesIn(std::string_view received);

// True when what a terminal sent holds its primary device attributes and they list
// attribute 4, sixel graphics.
bool answerListsSixels(const std::string& answer);

// The largest image in pixels that a terminal takes.
struct PixelLimit {
    int width = 0;
    int height = 0;
};

// The limit in a terminal's answer to the request for its largest sixel image
// (ESC [ ? 2 ; 4 ; 0 S), "ESC [ ? 2 ; 0 ; 1000 ; 1000 S" and the like; none when it gives no
// such answer. xterm cuts off what lies beyond it.
std::optional<PixelLimit> sixelLimitOf(const std::string& answer);

// The size of the terminal the picture goes to, in cells, and of one cell in pixels
// (0 when the terminal does not tell), with the largest image it takes (0 for no limit).
struct TerminalSize {
    int columns = 80;
    int rows = 25;
    int cellWidth = 0;
    int cellHeight = 0;
    PixelLimit imageLimit = {};
};

// Where the picture goes in the terminal, in cells counted from 0 at the top left.
struct PicturePlace {
    int column = 0;
    int row = 0;
    int columns = 0;
    int rows = 0;
};

// The cells the 640 by 350 screen takes in a terminal: as many as fit while the picture keeps
// the 4:3 look of the PC's display (its pixels are not square), centred. An image in a
// graphics protocol keeps the last row free, so that the terminal does not scroll it, and
// stays within the terminal's image limit.
PicturePlace picturePlaceFor(const TerminalSize& size, PictureForm form);

// Turns graphics pictures into the bytes that show them in one kind of terminal.
class PictureEncoder {
public:
    // For the terminal the environment describes, or one that has said it draws sixels.
    explicit PictureEncoder(const std::vector<std::string>& environment,
                            SixelAnswer answer = SixelAnswer::None);
    ~PictureEncoder();
    PictureEncoder(const PictureEncoder&) = delete;
    PictureEncoder& operator=(const PictureEncoder&) = delete;

    PictureForm form() const { return form_; }
    // The bytes that draw the picture, colours 0 to 15 of the PC palette, on a cleared
    // terminal of this size, cursor placement included; in the cells form, the picture's
    // pixels as coloured block symbols. Throws Error 5 when no picture can be made.
    std::string encode(const IndexedImage& picture, const TerminalSize& size) const;

private:
    PictureForm form_;
    bool halfBlocksOnly_;
    ChafaTermInfo* termInfo_;
};

}  // namespace duplora
