// The fields of one object as the exports and the list show them: the values as stored,
// and what the object's kind does not use left out.
#pragma once

#include <optional>
#include <string>

#include "cli/command_line.h"
#include "store/object_list.h"

namespace cli {

struct ObjectFields {
  int32_t Number = 0;
  std::string Kind;  // the kind code
  int32_t X = 0, Y = 0, Z = 0;
  std::optional<int> Planets;       // planetary systems
  std::optional<int> Moons;         // planetary systems
  std::optional<int> Stars;         // star systems
  std::optional<std::string> Name;  // planetary systems, UTF-8
};

ObjectFields FieldsOf(const store::SpaceObject& object);

// The point that --bezug names; nothing when it is not given.
std::optional<Point> ReferencePointOf(const CommandLine& line);
// The distance of an object from the reference point, as the browser works it out, in
// full with two decimals (the exports; the list shows the browser's column text).
std::string ExactDistanceText(const store::SpaceObject& object, const Point& reference);

}  // namespace cli
