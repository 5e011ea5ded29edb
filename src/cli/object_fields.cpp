// The fields of one object for the exports and the list.
#include "cli/object_fields.h"

#include <cstdio>

#include "cli/output.h"
#include "toolkit/reference_point.h"

namespace cli {

ObjectFields FieldsOf(const store::SpaceObject& object) {
  ObjectFields fields;
  fields.Number = object.Number;
  fields.Kind = std::string(store::KindCode(object.Kind));
  fields.X = object.X;
  fields.Y = object.Y;
  fields.Z = object.Z;
  if (object.Kind == store::KindPS) {
    fields.Planets = object.PlanetsOrStars;
    fields.Moons = object.Moons;
    fields.Name = Utf8(object.Name);
  } else if (object.Kind == store::KindOP) {
    fields.Stars = object.PlanetsOrStars;
  }
  return fields;
}

bool TakeReferencePoint(const CommandLine& line) {
  if (!line.Has("--bezug")) return false;
  const Point point = ParsePoint("--bezug", line.Value("--bezug"));
  console::RefX = point.X;
  console::RefY = point.Y;
  console::RefZ = point.Z;
  return true;
}

std::string DistanceText(const store::SpaceObject& object) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", console::DistanceToReference(object));
  return text;
}

}  // namespace cli
