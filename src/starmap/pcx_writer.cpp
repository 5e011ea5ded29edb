// Part of the star map (being written).
