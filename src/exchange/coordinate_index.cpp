// An index over the coordinates for the imports (being written).
