// The fields of one object for the exports and the list.
#include "cli/object_fields.h"

#include <charconv>

#include "cli/output.h"
#include "store/object_sort.h"

namespace cli {

ObjectFields FieldsOf(const store::SpaceObject& object) {
  ObjectFields fields;
  fields.Number = object.Number;
  fields.Kind = std::string(store::KindCode(object.Kind));
  fields.X = object.X;
  fields.Y = object.Y;
  fields.Z = object.Z;
  // PlanetsOrStars holds either count, so the kind's flags decide whether it goes to Planets or
  // Stars. A field whose flag is off stays without a value, which callers can tell from a stored
  // 0.
  const store::KindFields carried = store::FieldsOfKind(object.Kind);
  if (carried.Planets) fields.Planets = object.PlanetsOrStars;
  if (carried.Moons) fields.Moons = object.Moons;
  if (carried.Stars) fields.Stars = object.PlanetsOrStars;
  if (carried.Name) fields.Name = Utf8(object.Name);
  return fields;
}

std::optional<Point> ReferencePointOf(const CommandLine& line) {
  if (!line.Has("--bezug")) return std::nullopt;
  return ParsePoint("--bezug", line.Value("--bezug"));
}

std::string ExactDistanceText(const store::SpaceObject& object, const Point& reference) {
  // As printf's "%.2f" writes it, without its cost.
  char text[64];
  // to_chars ignores the locale, so the decimal sign is a point everywhere: a distance of 5 gives
  // "5.00". It writes no terminating zero, so the string must be built up to the returned end
  // pointer.
  const auto end = std::to_chars(text, text + sizeof text,
                                 store::DistanceFrom(object, reference.X, reference.Y, reference.Z),
                                 std::chars_format::fixed, 2)
                       .ptr;
  return std::string(text, end);
}

}  // namespace cli
