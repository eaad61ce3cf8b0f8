#pragma once

namespace duplora {

// The colours of a figure: black ink on white paper, or white on black as on the screen.
enum class FigureColours { Paper, Screen };

}  // namespace duplora
