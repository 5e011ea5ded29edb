// The star map as SVG: a recorder of the graphics library's drawing operations that
// writes them out as vectors as they are drawn (frame, cross, symbols, and the labels both
// as their strokes and as text), so that the vectors and the planes come from the same
// drawing, and the picture's memory does not grow with the objects it shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/output.h"
#include "platform/graph.h"

namespace cli {

// A picture of 640x480 in the colours the VGA shows when the first operation comes.
class SvgRecorder : public platform::DrawingRecorder {
 public:
  explicit SvgRecorder(OutputStream& out) : out_(out) {}
  // A clear before anything is drawn starts the picture; a later one paints it black.
  void Clear() override;
  void Line(int x1, int y1, int x2, int y2, uint8_t color) override;
  void Circle(int x, int y, int radius, uint8_t color) override;
  void Pixel(int x, int y, uint8_t color) override;
  void Text(int x, int y, std::string_view text, int height, uint8_t color) override;

  // Ends the picture; the output is then finished by its owner.
  void Finish();

 private:
  void Begin();
  void EndPath();
  void Square(int x, int y, uint8_t color);
  void Centre(int v);

  OutputStream& out_;
  bool begun_ = false;
  bool drawn_ = false;
  std::array<std::string, 16> colours_;
  // Lines that follow one another in one colour become one path; a line that starts where
  // the previous one ended continues it.
  bool inPath_ = false;
  uint8_t pathColour_ = 0;
  int endX_ = 0, endY_ = 0;
};

}  // namespace cli
