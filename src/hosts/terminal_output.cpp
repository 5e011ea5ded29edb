// Part of the terminal host (being written).
