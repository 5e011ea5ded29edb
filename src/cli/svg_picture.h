// The star map as SVG: a recorder of the graphics library's drawing operations that
// writes them out as vectors (frame, cross, symbols, and the labels both as their strokes
// and as text), so that the vectors and the planes come from the same drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graph.h"

namespace cli {

class SvgRecorder : public platform::DrawingRecorder {
 public:
  void Clear() override { elements_.clear(); }
  void Line(int x1, int y1, int x2, int y2, uint8_t color) override;
  void Circle(int x, int y, int radius, uint8_t color) override;
  void Pixel(int x, int y, uint8_t color) override;
  void Text(int x, int y, std::string_view text, int height, uint8_t color) override;

  // The picture of 640x480 in the colours the VGA shows now.
  std::string Svg() const;

 private:
  struct Element {
    enum class Type { Line, Circle, Pixel, Text } What = Type::Line;
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // a circle's centre and radius in X1, Y1, X2
    uint8_t Color = 0;
    std::string Text;  // code page 437
  };
  std::vector<Element> elements_;
};

}  // namespace cli
