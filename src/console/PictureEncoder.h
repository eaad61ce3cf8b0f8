#pragma once
#include <string>
#include <vector>

#include "console/Terminal.h"

struct ChafaTermInfo;

namespace duplora {

// How a terminal is sent a picture: as an image in one of three graphics protocols, or as
// coloured Unicode block symbols, which every terminal that shows UTF-8 can show.
enum class PictureForm { Symbols, Sixels, Kitty, Iterm2 };

// The form for a terminal described by its environment ("NAME=value" entries: TERM,
// TERM_PROGRAM and the like). Inside tmux or screen it is always symbols: they pass no
// images on, yet keep the outer terminal's variables.
PictureForm pictureFormFor(const std::vector<std::string>& environment);

// True when a terminal's answer to the primary device attributes request (ESC [ c),
// "ESC [ ? 63 ; 1 ; 4 c" and the like, lists attribute 4, sixel graphics.
bool answerListsSixels(const std::string& answer);

// The size of the terminal the picture goes to, in cells, and of one cell in pixels
// (0 when the terminal does not tell).
struct TerminalSize {
    int columns = 80;
    int rows = 25;
    int cellWidth = 0;
    int cellHeight = 0;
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
// graphics protocol keeps the last row free, so that the terminal does not scroll it.
PicturePlace picturePlaceFor(const TerminalSize& size, PictureForm form);

// Turns graphics pictures into the bytes that show them in one kind of terminal.
class PictureEncoder {
public:
    // For the terminal the environment describes; with sixelsReported, for one that has said
    // it draws sixels although its environment does not show it.
    explicit PictureEncoder(const std::vector<std::string>& environment,
                            bool sixelsReported = false);
    ~PictureEncoder();
    PictureEncoder(const PictureEncoder&) = delete;
    PictureEncoder& operator=(const PictureEncoder&) = delete;

    PictureForm form() const { return form_; }
    // The bytes that draw the picture, colours 0 to 15 of the PC palette, on a cleared
    // terminal of this size, cursor placement included. Throws Error 5 when no picture can
    // be made.
    std::string encode(const IndexedImage& picture, const TerminalSize& size) const;

private:
    PictureForm form_;
    bool halfBlocksOnly_;
    ChafaTermInfo* termInfo_;
};

}  // namespace duplora
